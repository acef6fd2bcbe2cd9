/*
 * Obtains a dynamic mesh from the global manager and sets its buffers and primitive kind. Creation
 * can answer null, while formatting dereferences its mesh, so a null result must not be passed on.
 */
#include "engine/render/meshes/DynamicBatch.h"

#include "engine/render/meshes/TDynamicMeshManager.h"

TDynamicMeshData* CreateDynamicBatch(const char* name)
{
    if (!g_DynamicMeshManager)
        return nullptr;
    TDynamicMeshData* mesh = g_DynamicMeshManager->CreateMeshData(nullptr);
    if (mesh && name)
        mesh->name = TName(name, 1);
    return mesh;
}

void FormatDynamicBatch(TDynamicMeshData* mesh, int vertexCapacity, int indexCapacity, const TVertexFormat* format,
                        TShader* shader, int primitiveKind)
{
    mesh->SetFormat(vertexCapacity, indexCapacity, format, shader);
    mesh->primitiveKind = primitiveKind;
}
