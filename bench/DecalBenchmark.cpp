// The decal manager's render step over 8 full dynamic pools (16,000 vertices
// each) into a dynamic mesh that keeps what is locked, against a plain copy
// of the same bytes in chunks of the mesh's size in the same run: the ratio
// is the cost of the pool walk, the material set-up and the chunking.
#include "core/cluster/TClassDescription.h"
#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterHandle.h"
#include "engine/render/decals/TDecalManager.h"
#include "engine/render/meshes/TDynamicMeshData.h"
#include "engine/render/meshes/TDynamicMeshManager.h"
#include "engine/render/materials/TMaterial.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/renderers/TRenderer.h"
#include "engine/system/nodes/TNode.h"
#include "tests/support/FixedClusterArray.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int PoolCount = 8;
// Taken from the decal manager itself, so the baseline's chunks follow any change to its mesh
// size.
constexpr int MeshVertices = TDecalManager::MeshCapacity;

// Copies into a buffer of its capacity; a draw only starts it again.
class TCopyingMesh : public TDynamicMeshData
{
public:
    // Nothing loads this mesh, so it marks itself as loaded.
    TCopyingMesh() { state = StateLoaded; }
    void SetFormat(int vertexCapacity, int, const TVertexFormat*, TShader* shader) override
    {
        // Capacity is counted in decal vertices whatever format is passed, so only TDecalVertex
        // data fits the offsets used below.
        bytes.assign(static_cast<size_t>(vertexCapacity) * sizeof(TDecalVertex), 0);
        pShader = shader;
        written = 0;
    }
    // Successive locks append: with room for 100 vertices, a lock of 60 returns the start and a
    // lock of 40 returns vertex 60. There is no bounds check, so the locks between two resets must
    // not add up to more than the capacity.
    void* LockVertices(int count) override
    {
        void* at = bytes.data() + static_cast<size_t>(written) * sizeof(TDecalVertex);
        written += count;
        return at;
    }
    void Unlock() override {}
    void Reset() override { written = 0; }
    // Counts the vertices without reading them; a nonzero reset sends the next lock back to the
    // start of the buffer.
    void Draw(int vertexCount, int, int reset) override
    {
        drawn += vertexCount;
        if (reset)
            written = 0;
    }
    std::vector<uint8_t> bytes;
    int written = 0;
    int64_t drawn = 0;
};

// Every request gets the same member mesh, whatever the description, so the manager keeps
// ownership and must outlive its users.
class TCopyingMeshManager : public TDynamicMeshManager
{
public:
    TDynamicMeshData* CreateMeshData(const TDynamicMeshDescription*) override { return &mesh; }
    TCopyingMesh mesh;
};

TClassDescription& MaterialDescription()
{
    // The 902 must match the one in the handle made for the decal material. Being static, the same
    // description object serves both the array and the cluster.
    static TClassDescription description("TBenchMaterial", 902, sizeof(TMaterial), nullptr, 0, {});
    return description;
}

class TIdleRenderer : public TRenderer
{
};

void DecalRenderStep(benchmark::State& state)
{
    // The cluster, mesh manager and current renderer are swapped for the benchmark's own and put
    // back at the end, since other benchmarks in the process share these globals.
    TCluster* previousCluster = g_Cluster;
    g_Cluster = new TCluster();
    TFixedClusterArray<TMaterial, 1> materials{MaterialDescription()};
    g_Cluster->AddManager(&materials, &MaterialDescription());
    // Built after the material array is added, so that the table includes it.
    g_Cluster->__BuildTypeTable();
    // Binds the name to element 0 of the material array, before the decal manager's OnClusterLoad
    // runs.
    g_Cluster->AddUserId(TName("Decals_normal"), TClusterHandle::Make(902, 0));
    TCopyingMeshManager meshes;
    TDynamicMeshManager* previousMeshes = g_DynamicMeshManager;
    g_DynamicMeshManager = &meshes;
    TIdleRenderer renderer;
    // The render manager must already exist here, as it is used without a check.
    TRenderer* previousRenderer = g_RenderManager->pCurrentRenderer;
    g_RenderManager->pCurrentRenderer = &renderer;
    {
        // The inner scope destroys the decal manager and the nodes while the benchmark's globals
        // are still installed.
        auto decals = std::make_unique<TDecalManager>();
        decals->OnClusterLoad();
        decals->currentStep = 0;
        TDecalData data;
        TDecal decal;
        decal.pDecalData = &data;
        std::vector<TNode> nodes(PoolCount);
        std::vector<TDecalVertex> vertices(TDecalPool::Capacity);
        for (size_t i = 0; i < vertices.size(); ++i)
            vertices[i].position[0] = static_cast<float>(i);
        // Pools are looked up by node and decal, so eight nodes sharing one decal give eight
        // pools. They are filled before the loop, which keeps the writing out of the timing.
        for (TNode& node : nodes)
            decals->FindPool(&node, &decal)->Write(vertices.data(), TDecalPool::Capacity);
        for (auto _ : state)
        {
            decals->RenderManager();
            benchmark::DoNotOptimize(meshes.mesh.bytes.data());
        }
        // Uses the same formula as the baseline, so the two byte rates can be divided directly.
        state.SetBytesProcessed(state.iterations() * PoolCount * TDecalPool::Capacity *
                                static_cast<int64_t>(sizeof(TDecalVertex)));
    }
    g_RenderManager->pCurrentRenderer = previousRenderer;
    g_DynamicMeshManager = previousMeshes;
    delete g_Cluster;
    g_Cluster = previousCluster;
}
BENCHMARK(DecalRenderStep);

// The baseline: the same bytes copied in chunks of the mesh's size.
void PlainChunkCopy(benchmark::State& state)
{
    std::vector<std::vector<TDecalVertex>> pools(PoolCount, std::vector<TDecalVertex>(TDecalPool::Capacity));
    // A single destination is overwritten by each chunk, as the copying mesh's buffer is after a
    // reset.
    std::vector<TDecalVertex> mesh(MeshVertices);
    for (auto _ : state)
    {
        for (const auto& pool : pools)
        {
            for (int done = 0; done < TDecalPool::Capacity; done += MeshVertices)
            {
                // The last chunk takes what is left: a pool of 16,000 and a mesh of 6,000 would
                // give 6,000, 6,000 and 4,000.
                const int chunk = TDecalPool::Capacity - done < MeshVertices ? TDecalPool::Capacity - done : MeshVertices;
                memcpy(mesh.data(), pool.data() + done, static_cast<size_t>(chunk) * sizeof(TDecalVertex));
                benchmark::DoNotOptimize(mesh.data());
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * PoolCount * TDecalPool::Capacity *
                            static_cast<int64_t>(sizeof(TDecalVertex)));
}
BENCHMARK(PlainChunkCopy);

} // namespace
