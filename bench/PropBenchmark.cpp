// The prop manager's threaded ranking over 20,000 props in 10 pools, every
// prop queued on its pool's update list. With a still camera each frame
// recomputes a slice of 5,000 keys and runs one bubble pass per list; with
// a camera that jumps every frame each frame recomputes all keys and
// merge-sorts every list. The ratio of the two is the price of a jump.
#include "core/math/TMatrix.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/props/TPropManager.h"
#include "engine/system/nodes/TNode.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int PropCount = 20000;
constexpr int PoolCount = 10;

TMatrix At(float x, float y, float z)
{
    TMatrix matrix(1.0f);
    matrix.SetRow(3, TVector(x, y, z, 1.0f));
    return matrix;
}

struct TPropScene
{
    TPropScene() : nodes(PropCount + 1), props(PropCount), pools(PoolCount)
    {
        previousCameras = g_CameraManager;
        g_CameraManager = &cameras;
        previousProps = g_PropManager;
        g_PropManager = &manager;

        // Plain nodes: their objects hear of moves at once, without a node
        // manager's moved list.
        for (TNode& node : nodes)
            node.flags &= ~TNode::FlagDeferred;
        std::mt19937 random(7);
        std::uniform_real_distribution<float> place(-500.0f, 500.0f);
        for (TPropDataPool& pool : pools)
        {
            pool.bounds.AddPoint(TVector(-1.0f, -1.0f, -1.0f));
            pool.bounds.AddPoint(TVector(1.0f, 1.0f, 1.0f));
            pool.bounds.Update();
        }
        for (int i = 0; i < PropCount; ++i)
        {
            nodes[i + 1].SetLocalTransform(At(place(random), 0.0f, place(random)), TName());
            props[i].pNode = &nodes[i + 1];
            props[i].pPropDataPool = &pools[i % PoolCount];
        }
        manager.SetArray(TPropDataPool::TypeId, pools.data(), PoolCount);
        manager.SetArray(TProp::TypeId, props.data(), PropCount);
        camera.pNode = &nodes[0];
        Move(0.0f);
        cameras.SetMainCamera(&camera);
        manager.ThreadUpdateManager(0.0f);
        for (TProp& prop : props)
            prop.__Queue();
    }
    ~TPropScene()
    {
        cameras.SetMainCamera(nullptr);
        manager.SetArray(TProp::TypeId, nullptr, 0);
        manager.SetArray(TPropDataPool::TypeId, nullptr, 0);
        g_PropManager = previousProps;
        g_CameraManager = previousCameras;
    }
    void Move(float x)
    {
        nodes[0].SetLocalTransform(At(x, 0.0f, 0.0f), TName());
        camera.projection = TCamera::Perspective(90.0f, 90.0f, 1.0f, 2000.0f);
        camera.UpdateMatrices();
    }

    std::vector<TNode> nodes;
    std::vector<TProp> props;
    std::vector<TPropDataPool> pools;
    TCameraManager cameras;
    TCamera camera;
    TPropManager manager;
    TCameraManager* previousCameras = nullptr;
    TPropManager* previousProps = nullptr;
};

void BM_PropRankingStillCamera(benchmark::State& state)
{
    TPropScene scene;
    for (auto _ : state)
    {
        scene.manager.ThreadUpdateManager(1.0f / 60.0f);
        benchmark::DoNotOptimize(scene.pools[0].lPropUpdate.pFirst);
    }
    state.SetItemsProcessed(state.iterations() * TPropManager::SliceSize);
}
BENCHMARK(BM_PropRankingStillCamera);

void BM_PropRankingCameraJumps(benchmark::State& state)
{
    TPropScene scene;
    float x = 0.0f;
    for (auto _ : state)
    {
        x = x > 0.0f ? -20.0f : 20.0f;
        scene.Move(x);
        scene.manager.ThreadUpdateManager(1.0f / 60.0f);
        benchmark::DoNotOptimize(scene.pools[0].lPropUpdate.pFirst);
    }
    state.SetItemsProcessed(state.iterations() * PropCount);
}
BENCHMARK(BM_PropRankingCameraJumps);

} // namespace

BENCHMARK_MAIN();
