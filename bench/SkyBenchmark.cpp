// A frame of the sky's sprites (512 ambient clouds, 512 rain clouds, 512 sky
// elements and 128 stars, six vertices each) written through the sprite
// batch into a dynamic mesh that keeps what is locked, against a plain copy
// of the same vertex bytes into one buffer in the same run: the ratio is the
// cost of transforming positions and directions and of the batching.
#include "core/math/TMatrix.h"
#include "engine/render/meshes/TDynamicMeshData.h"
#include "engine/render/meshes/TDynamicMeshManager.h"
#include "qgame/atmosphere/TAtmosphereVertexPool.h"
#include "qgame/atmosphere/TSkyBatch.h"
#include "qgame/atmosphere/TSkyElement.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int SpriteCount = 512 * 3 + 128;
constexpr int SpriteVertices = 6;

class TKeepingSkyMesh : public TDynamicMeshData
{
public:
    TKeepingSkyMesh() { state = StateLoaded; }
    void SetFormat(int vertexCapacity, int, const TVertexFormat*, TShader* shader) override
    {
        vertices.assign(static_cast<size_t>(vertexCapacity), TSkyVertex{});
        pShader = shader;
    }
    void* LockVertices(int) override { return vertices.data(); }
    void Unlock() override {}
    void Reset() override {}
    void Draw(int vertexCount, int, int) override { drawn += vertexCount; }
    std::vector<TSkyVertex> vertices;
    int64_t drawn = 0;
};

class TKeepingSkyMeshManager : public TDynamicMeshManager
{
public:
    TDynamicMeshData* CreateMeshData(const TDynamicMeshDescription*) override { return &mesh; }
    TKeepingSkyMesh mesh;
};

// One six-vertex template over a pool of six vertices.
struct TBenchSkyPool
{
    TBenchSkyPool()
    {
        vertices.resize(SpriteVertices);
        for (int i = 0; i < SpriteVertices; ++i)
        {
            vertices[i].position[0] = static_cast<float>(i);
            vertices[i].direction[2] = 0x3C00;
        }
        pool.pVertices = vertices.data();
        pool.vertexCount = SpriteVertices;
        pool.pTemplates = &sprite;
        pool.templateCount = 1;
    }
    ~TBenchSkyPool() { pool.__ResetRuntime(); }
    std::vector<TSkyVertex> vertices;
    TSkyElementTemplate sprite{0, SpriteVertices};
    TAtmosphereVertexPool pool;
};

void SkySpriteFrame(benchmark::State& state)
{
    TKeepingSkyMeshManager meshes;
    TDynamicMeshManager* previous = g_DynamicMeshManager;
    g_DynamicMeshManager = &meshes;
    {
        TBenchSkyPool pool;
        std::vector<TSkyElement> elements(SpriteCount);
        for (int i = 0; i < SpriteCount; ++i)
        {
            elements[i].placement.SetRotationY(static_cast<float>(i));
            elements[i].placement.SetRow(3, TVector(static_cast<float>(i), 300.0f, 10.0f, 1.0f));
        }
        TSkyBatch batch;
        batch.SetUp();
        auto* shader = reinterpret_cast<TShader*>(&pool);
        for (auto _ : state)
        {
            batch.SetShader(shader);
            for (const TSkyElement& element : elements)
                batch.WriteSprite(&pool.pool, element, element.placement);
            batch.Flush();
            benchmark::DoNotOptimize(meshes.mesh.vertices.data());
        }
        state.SetItemsProcessed(state.iterations() * SpriteCount);
    }
    g_DynamicMeshManager = previous;
}
BENCHMARK(SkySpriteFrame);

// The baseline: the same vertex bytes copied into one buffer.
void SkyPlainCopy(benchmark::State& state)
{
    TBenchSkyPool pool;
    std::vector<TSkyVertex> buffer(static_cast<size_t>(SpriteCount) * SpriteVertices);
    for (auto _ : state)
    {
        for (int i = 0; i < SpriteCount; ++i)
            memcpy(&buffer[static_cast<size_t>(i) * SpriteVertices], pool.vertices.data(),
                   sizeof(TSkyVertex) * SpriteVertices);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(state.iterations() * SpriteCount);
}
BENCHMARK(SkyPlainCopy);

} // namespace
