/*
 * Makes and draws one mesh of randomly placed quads that every rain layer shares. Build creates
 * the mesh record on its first call, sizes it, locks both buffers and has them filled; only then
 * does the filled flag let Draw work. Delete clears that flag but keeps the record, so a later
 * Build can use it again.
 */
#include "qgame/weather/TWeatherDropMesh.h"

#include "core/math/TRandom.h"
#include "engine/render/meshes/DynamicBatch.h"
#include "engine/render/meshes/TDynamicMeshData.h"
#include "engine/render/meshes/TDynamicMeshManager.h"

namespace {

// Indices are 16 bits wide, which limits a mesh to 65536 / 4 = 16384 quads; the largest count here
// needs 40000 vertices.
constexpr int DropCounts[TWeatherDropMesh::DetailLevels] = {2000, 3500, 5000, 7500, 8500, 10000};

// The corners of a quad and the two triangles over them.
constexpr int16_t CornerU[4] = {0, 0, 1, 1};
constexpr int16_t CornerV[4] = {1, 0, 0, 1};
constexpr uint16_t QuadIndices[6] = {0, 1, 2, 2, 3, 0};

} // namespace

int TWeatherDropMesh::DropCount(int detailLevel)
{
    if (detailLevel < 0)
        detailLevel = 0;
    if (detailLevel >= DetailLevels)
        detailLevel = DetailLevels - 1;
    return DropCounts[detailLevel];
}

bool TWeatherDropMesh::IsReady() const
{
    return mesh && filled && mesh->IsCreated();
}

bool TWeatherDropMesh::Build(int newQuads, float boxSize)
{
    // Cleared before any step that can fail, so a mesh left half built is not drawn.
    filled = false;
    if (!mesh)
    {
        mesh = CreateDynamicBatch("DynamicWeather");
        if (!mesh)
            return false;
        const TVertexElement elements[] = {
            {TName("__Pos", 1), TVertexElement::UsagePosition, TVertexElement::TypeFloat3, 0},
            {TName("__TexCoord", 1), TVertexElement::UsageTexCoord, TVertexElement::TypeShort2, 0},
        };
        // The format is a member set once with the record, and later builds pass the same one
        // again.
        TVertexFormat::Set(&format, 2, elements);
    }
    quads = newQuads;
    FormatDynamicBatch(mesh, 4 * quads, 6 * quads, &format, nullptr);
    mesh->Reset();
    auto* indices = static_cast<uint16_t*>(mesh->LockIndices(6 * quads));
    // Vertices are locked only after the indices, so this one null test covers a failure of either
    // lock.
    auto* vertices = indices ? static_cast<TWeatherDropVertex*>(mesh->LockVertices(4 * quads)) : nullptr;
    if (!vertices)
    {
        mesh->Unlock();
        mesh->Reset();
        return false;
    }
    _Fill(vertices, indices, boxSize);
    mesh->Unlock();
    filled = true;
    return true;
}

void TWeatherDropMesh::_Fill(TWeatherDropVertex* vertices, uint16_t* indices, float boxSize) const
{
    for (int k = 0; k < quads; ++k)
    {
        // Takes three values from the shared random generator for each quad, so every build
        // scatters the drops anew and moves that generator on.
        const float x = boxSize + g_Random.GetFloat() * boxSize;
        const float y = boxSize + g_Random.GetFloat() * boxSize;
        const float z = boxSize + g_Random.GetFloat() * boxSize;
        for (int corner = 0; corner < 4; ++corner)
            vertices[4 * k + corner] = {x, y, z, CornerU[corner], CornerV[corner]};
        // Quad 2 starts at vertex 8, so its indices are 8, 9, 10, 10, 11, 8.
        for (int i = 0; i < 6; ++i)
            indices[6 * k + i] = static_cast<uint16_t>(4 * k + QuadIndices[i]);
    }
}

void TWeatherDropMesh::Delete()
{
    filled = false;
    if (mesh && g_DynamicMeshManager)
        g_DynamicMeshManager->DeleteMeshData(mesh);
}

void TWeatherDropMesh::Draw(TShader* shader)
{
    if (!IsReady())
        return;
    // The shader is set on the shared mesh at each draw, replacing the one from the draw before.
    mesh->pShader = shader;
    mesh->pMaterial = nullptr;
    mesh->Draw(0, 0, 0);
}
