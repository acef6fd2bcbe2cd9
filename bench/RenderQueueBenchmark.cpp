// Drawing a render queue of 2,048 visible objects sorted nearest first,
// against the same queue drawn in list order in the same run: the ratio is
// the cost of collecting the distances and sorting.
#include "core/math/TMatrix.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/render/scene/TRenderObject.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/system/nodes/TNode.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int ObjectCount = 2048;

// Counts its draws.
class TCountingObject : public TRenderObject
{
public:
    TCountingObject() : TRenderObject(TName("TCountingObject", 0)) {}
    void Render(TShader* shader) override
    {
        (void)shader;
        ++draws;
    }
    void RenderInstanced() override {}
    const TBox* GetBoundingBox() override { return nullptr; }

    int64_t draws = 0;
};

// Nothing is queued for instancing here.
class TIdleMeshManager : public TMeshManager
{
public:
    void FlushInstancing() override {}
};

int EveryObject(TRenderObject* object, void* data)
{
    (void)object, (void)data;
    return 1;
}

struct TQueueScene
{
    explicit TQueueScene(uint32_t flags) : nodes(new TNode[ObjectCount]), objects(new TCountingObject[ObjectCount])
    {
        queue.flags = flags;
        std::mt19937 generator(1);
        std::uniform_real_distribution<float> offset(-500.0f, 500.0f);
        for (int i = 0; i < ObjectCount; ++i)
        {
            TMatrix world(1.0f);
            world.SetRow(3, TVector(offset(generator), offset(generator), offset(generator), 1.0f));
            // Told at once, and with no objects to tell.
            nodes[i].flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
            nodes[i].SetLocalTransform(world, TName());
            // Placed by hand: attaching through the node needs a started
            // manager system.
            objects[i].pNode = &nodes[i];
            objects[i].SetRenderQueue(&queue);
        }
        previousMeshes = g_MeshManager;
        g_MeshManager = &meshes;
    }
    ~TQueueScene()
    {
        g_MeshManager = previousMeshes;
        for (int i = 0; i < ObjectCount; ++i)
            objects[i].SetRenderQueue(nullptr);
    }

    TRenderQueue queue;
    std::unique_ptr<TNode[]> nodes;
    std::unique_ptr<TCountingObject[]> objects;
    TIdleMeshManager meshes;
    TMeshManager* previousMeshes = nullptr;
};

void DrawQueue(benchmark::State& state, uint32_t flags)
{
    TQueueScene scene(flags);
    for (auto _ : state)
    {
        g_RenderSceneManager->DrawQueue(&scene.queue, nullptr, EveryObject, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * ObjectCount);
    if (scene.objects[0].draws != static_cast<int64_t>(state.iterations()))
        state.SkipWithError("an object was not drawn once per pass");
}

// Baseline: the queue in list order.
void BM_DrawQueueUnsorted(benchmark::State& state)
{
    DrawQueue(state, TRenderQueue::FlagSceneDraw);
}
BENCHMARK(BM_DrawQueueUnsorted);

void BM_DrawQueueSorted(benchmark::State& state)
{
    DrawQueue(state, TRenderQueue::FlagSceneDraw | TRenderQueue::FlagSorted);
}
BENCHMARK(BM_DrawQueueSorted);

} // namespace
