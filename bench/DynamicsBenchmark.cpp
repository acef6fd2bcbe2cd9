// 500 boxes settling on a ground box for one second of game time through
// the dynamics manager (60 frames of the threaded step and the update that
// copies the poses into the scene nodes), against the same scene stepped in
// plain Bullet: the ratio is the cost of the SDK stand-in, the awake list and
// the node write-back.
#include "ageia/TNxDynamicsManager.h"
#include "engine/system/nodes/TNode.h"

#include "BenchManagerSystem.h"
#include "BoxStack.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>

namespace {

constexpr int SideX = 10, SideY = 5, SideZ = 10;
constexpr float Frame = 1.0f / 60.0f;
constexpr float Step = 1.0f / 120.0f;

template <class Function>
void ForEachBox(Function place)
{
    ForEachBoxOfGrid(SideX, SideY, SideZ, place);
}

TNode& MakeNode(std::deque<TNode>& nodes, float x, float y, float z)
{
    TNode& node = nodes.emplace_back();
    TMatrix matrix(1.0f);
    matrix.SetRow(3, TVector(x, y, z, 1.0f));
    node.SetLocalTransform(matrix, TName());
    return node;
}

void AddBox(TDynamicsManager& manager, TNode& node, const TVector& half)
{
    TDynamicsBody* body = manager.CreateBody(&node);
    TDynamicsGeometry* box = body->__CreateGeometry(&node, TDynamicsGeometry::KindBox);
    box->SetSize(half);
    box->SetGroupsMask(1);
    box->SetMass(1.0f);
}

void ManagerFrames(benchmark::State& state)
{
    const TBenchManagerSystem system;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::deque<TNode> nodes;
        auto manager = std::make_unique<TNxDynamicsManager>();
        g_DynamicsManager = manager.get();
        manager->InitializeManager();
        manager->SetGravity(TVector(0, -9.8f, 0, 0));
        TNode& groundNode = MakeNode(nodes, 0, -0.5f, 0);
        AddBox(*manager, groundNode, TVector(50, 0.5f, 50, 1));
        manager->GetBody(0)->SetDynamic(0);
        ForEachBox([&](float x, float y, float z) { AddBox(*manager, MakeNode(nodes, x, y, z), TVector(0.5f, 0.5f, 0.5f, 1)); });
        manager->OnClusterLoad();
        state.ResumeTiming();
        for (int frame = 0; frame < 60; ++frame)
        {
            manager->ThreadUpdateManager(Frame);
            manager->UpdateManager(Frame);
        }
        state.PauseTiming();
        manager.reset();
        g_DynamicsManager = nullptr;
        state.ResumeTiming();
    }
}
BENCHMARK(ManagerFrames)->Unit(benchmark::kMillisecond);

void PlainBulletSteps(benchmark::State& state)
{
    StepPlainBulletBoxes(state, [](auto place) { ForEachBox(place); }, Step, 120);
}
BENCHMARK(PlainBulletSteps)->Unit(benchmark::kMillisecond);

} // namespace
