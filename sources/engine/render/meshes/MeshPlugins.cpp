// The shader-parameter plug-ins of meshes: the texture matrix and the mesh
// settings of the mesh being drawn.
#include "engine/render/SceneLinkAnchor.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/render/materials/TShaderParameter.h"
#include "engine/render/materials/TShaderParameterPlugin.h"

namespace {

class TTextureMatrix : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject* object, TShader* shader, TShaderParameter* parameter, TMaterial* material,
                      void* context) override
    {
        (void)object, (void)shader, (void)material, (void)context;
        parameter->SetMatrix(&TMesh::GetTextureMatrixValue());
    }
};

// Writes nothing while no mesh is being drawn.
class TObjectMeshSettings : public TShaderParameterPlugin
{
public:
    void SetParameter(TRenderObject* object, TShader* shader, TShaderParameter* parameter, TMaterial* material,
                      void* context) override
    {
        (void)object, (void)shader, (void)material, (void)context;
        const TMeshSettings* settings = g_MeshManager ? g_MeshManager->pCurrentSettings : nullptr;
        if (settings)
            parameter->SetVectorArray(6, &settings->vectors[0].x);
    }
};

QUELLARY_PLUGIN(TTextureMatrix, TShaderParameterPlugin);
QUELLARY_PLUGIN(TObjectMeshSettings, TShaderParameterPlugin);

} // namespace

int __MeshLinkAnchor()
{
    // The plug-ins and the mesh variable register themselves.
    return 0;
}
