// Queueing 2,000 imposters and drawing the batch into a recording dynamic
// vertex buffer, against a plain copy of 2,000 packed quads (96 bytes each)
// in the same run: the ratio is the cost of packing each quad.
#include "core/math/TMatrix.h"
#include "engine/render/imposters/ImposterQuad.h"
#include "engine/render/meshes/TDynamicMeshData.h"
#include "engine/render/meshes/TDynamicMeshManager.h"
#include "engine/render/imposters/TImposterManager.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/render/scene/TRenderScene.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/render/materials/TShader.h"
#include "engine/system/nodes/TNode.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// Times a full queue of imposters going through Render and DrawImposters, and apart from that a
// memcpy of equally many packed quads. TImposterScene points three global managers at its own
// members, so the batch locks its vertices in TRecordingBuffer's plain memory. An iteration sets
// the pending shader, renders every imposter and then draws the batch. Both benchmarks report
// imposters or quads as items, so their rates can be divided directly.
constexpr int ImposterCount = TImposterManager::MaxQueuedQuads;

// Keeps the locked bytes in memory and counts its draws.
class TRecordingBuffer : public TDynamicMeshData
{
public:
    void SetFormat(int vertexCapacity, int indexCapacity, const TVertexFormat* format, TShader* shader) override
    {
        (void)indexCapacity, (void)format;
        // Sized by TImposterVertex whatever format is passed, so the buffer suits imposter
        // vertices alone.
        bytes.assign(static_cast<size_t>(vertexCapacity) * sizeof(TImposterVertex), 0);
        pShader = shader;
    }
    // Successive locks append: after a lock of 4 vertices the next one starts at vertex 4. The
    // capacity given to SetFormat must cover all locks made between two rewinds.
    void* LockVertices(int count) override
    {
        uint8_t* at = bytes.data() + static_cast<size_t>(written) * sizeof(TImposterVertex);
        written += count;
        return at;
    }
    void Reset() override { written = 0; }
    void Draw(int vertexCount, int indexCount, int reset) override
    {
        (void)indexCount;
        drawn += vertexCount;
        // A nonzero reset rewinds to the start, so the next lock reuses the same memory instead of
        // moving on towards the end of bytes.
        if (reset)
            written = 0;
    }

    std::vector<uint8_t> bytes;
    int written = 0;
    // A running total that neither Reset nor SetFormat clears, hence 64 bits wide.
    int64_t drawn = 0;
};

class TRecordingManager : public TDynamicMeshManager
{
public:
    // Each request gets the same member buffer, which the manager owns; callers must not free it.
    TDynamicMeshData* CreateMeshData(const TDynamicMeshDescription* description) override
    {
        (void)description;
        return &buffer;
    }
    TRecordingBuffer buffer;
};

class TBenchShader : public TShader
{
};

// Holds all that one run needs and puts the global managers back when it goes. The imposters point
// at the nodes and are declared after them, so they are destroyed first.
struct TImposterScene
{
    TImposterScene() : nodes(new TNode[ImposterCount]), imposters(new TImposter[ImposterCount])
    {
        // Each global is saved before it is replaced; the destructor depends on these copies.
        previousManager = g_ImposterManager;
        manager = std::make_unique<TImposterManager>();
        g_ImposterManager = manager.get();
        previousDynamic = g_DynamicMeshManager;
        g_DynamicMeshManager = &dynamic;
        previousScenes = g_RenderSceneManager;
        g_RenderSceneManager = &scenes;

        normal.name = TName(NameHash("Normal"));
        normal.flags = TRenderQueue::FlagSceneDraw | TRenderQueue::FlagNotify;
        scene.renderQueueCount = 1;
        scene.aRenderQueue[0] = &normal;
        // The managers are lent single members as arrays of one, so both arrays must be taken back
        // before the members die.
        scenes.SetArray(TRenderScene::TypeId, &scene, 1);
        manager->SetArray(TImposterData::TypeId, &data, 1);
        manager->OnClusterLoad();

        // The fixed seed gives the same placement on each run, which keeps results comparable.
        std::mt19937 generator(1);
        std::uniform_real_distribution<float> offset(-500.0f, 500.0f);
        std::uniform_real_distribution<float> turn(-180.0f, 180.0f);
        for (int i = 0; i < ImposterCount; ++i)
        {
            TMatrix world(1.0f);
            world.SetRotationY(turn(generator));
            // Row 3 is the translation; it is set after the rotation.
            world.SetRow(3, TVector(offset(generator), offset(generator), offset(generator), 1.0f));
            // Told at once, and with no objects to tell.
            nodes[i].flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
            nodes[i].SetLocalTransform(world, TName());
            // Placed by hand: attaching through the node needs a started
            // manager system.
            imposters[i].pNode = &nodes[i];
            imposters[i].pImposterData = &data;
            imposters[i].fade = 1.0f;
        }
    }
    ~TImposterScene()
    {
        // The destructor body runs before the members are destroyed, so scene and data are still
        // alive while the managers let go of them.
        manager->SetArray(TImposterData::TypeId, nullptr, 0);
        scenes.SetArray(TRenderScene::TypeId, nullptr, 0);
        g_RenderSceneManager = previousScenes;
        g_DynamicMeshManager = previousDynamic;
        g_ImposterManager = previousManager;
    }

    std::unique_ptr<TNode[]> nodes;
    std::unique_ptr<TImposter[]> imposters;
    std::unique_ptr<TImposterManager> manager;
    TRecordingManager dynamic;
    TRenderSceneManager scenes;
    TRenderQueue normal;
    TRenderScene scene;
    TImposterData data;
    TBenchShader shader;
    TImposterManager* previousManager = nullptr;
    TDynamicMeshManager* previousDynamic = nullptr;
    TRenderSceneManager* previousScenes = nullptr;
};

void BM_QueueAndDrawImposters(benchmark::State& state)
{
    // Built outside the timed loop, so placing the imposters costs nothing in the result.
    TImposterScene scene;
    for (auto _ : state)
    {
        scene.manager->SetPendingShader(&scene.shader, 0);
        for (int i = 0; i < ImposterCount; ++i)
            scene.imposters[i].Render(&scene.shader);
        scene.manager->DrawImposters(&scene.shader, 0);
    }
    benchmark::DoNotOptimize(scene.dynamic.buffer.drawn);
    state.SetItemsProcessed(state.iterations() * ImposterCount);
}

void BM_CopyPackedQuads(benchmark::State& state)
{
    std::vector<TImposterQuad> source(ImposterCount);
    std::vector<TImposterQuad> target(ImposterCount);
    // Gives the quads differing contents; the index stays far below the 32,767 an int16_t can
    // hold.
    for (int i = 0; i < ImposterCount; ++i)
        source[i].vertices[0].position[0] = static_cast<int16_t>(i);
    for (auto _ : state)
    {
        memcpy(target.data(), source.data(), source.size() * sizeof(TImposterQuad));
        // Makes the compiler assume memory is read here; otherwise it could merge the identical
        // copies of successive iterations.
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(target.data());
    state.SetItemsProcessed(state.iterations() * ImposterCount);
}

BENCHMARK(BM_QueueAndDrawImposters);
BENCHMARK(BM_CopyPackedQuads);

} // namespace

BENCHMARK_MAIN();
