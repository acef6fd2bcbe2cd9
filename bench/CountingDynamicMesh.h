#pragma once
// A dynamic mesh that only hands out memory and counts the vertices drawn
// from it, with the manager that hands it out: batches written through it
// cost their writer's work alone.
#include "engine/render/meshes/TDynamicMeshData.h"
#include "engine/render/meshes/TDynamicMeshManager.h"
#include "engine/render/materials/TShader.h"
#include "engine/render/meshes/TPosTexColorVertex.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

class TCountingMesh : public TDynamicMeshData
{
public:
    void SetFormat(int vertexCapacity, int, const TVertexFormat*, TShader* shader) override
    {
        storage.resize(static_cast<size_t>(vertexCapacity));
        pShader = shader;
    }
    void* LockVertices(int count) override
    {
        written = count;
        return storage.data();
    }
    void Unlock() override {}
    void Reset() override { written = 0; }
    void Draw(int vertexCount, int, int) override
    {
        drawn += vertexCount;
        benchmark::DoNotOptimize(storage.data());
    }
    std::vector<TPosTexColorVertex> storage;
    int written = 0;
    int64_t drawn = 0;
};

class TCountingMeshManager : public TDynamicMeshManager
{
public:
    TDynamicMeshData* CreateMeshData(const TDynamicMeshDescription*) override { return &mesh; }
    TCountingMesh mesh;
};

// A shader with nothing behind it, for draws that only count.
class TBenchShader : public TShader
{
};
