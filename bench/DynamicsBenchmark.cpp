// 500 boxes settling on a ground box for one second of game time through
// the dynamics manager (60 frames of the threaded step and the update that
// copies the poses into the scene nodes), against the same scene stepped in
// plain Bullet: the ratio is the cost of the SDK stand-in, the awake list and
// the node write-back.
#include "ageia/TNxDynamicsManager.h"
#include "core/system/TNameManager.h"
#include "core/system/TrackedMemory.h"
#include "engine/system/TManagerManager.h"
#include "engine/system/TNode.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <btBulletDynamicsCommon.h>

#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <vector>

namespace {

constexpr int SideX = 10, SideY = 5, SideZ = 10;
constexpr float Frame = 1.0f / 60.0f;
constexpr float Step = 1.0f / 120.0f;

template <class Function>
void ForEachBox(Function place)
{
    for (int x = 0; x < SideX; ++x)
        for (int y = 0; y < SideY; ++y)
            for (int z = 0; z < SideZ; ++z)
                place(float(x - SideX / 2) * 1.5f, 1.0f + float(y) * 1.5f, float(z - SideZ / 2) * 1.5f);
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
    if (!g_NameManager)
        g_NameManager = TrackedNew<TNameManager>();
    TManagerManager system;
    TManagerManager* previousSystem = g_ManagerManager;
    g_ManagerManager = &system;
    system.CreateSystem(TName("Bench"));
    system.Initialize();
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
    g_ManagerManager = previousSystem;
}
BENCHMARK(ManagerFrames)->Unit(benchmark::kMillisecond);

void PlainBulletSteps(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        btDefaultCollisionConfiguration configuration;
        btCollisionDispatcher dispatcher(&configuration);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
        world.setGravity(btVector3(0, -9.8f, 0));
        btBoxShape groundShape(btVector3(50, 0.5f, 50));
        btRigidBody ground(0, nullptr, &groundShape);
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addRigidBody(&ground);
        btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
        btVector3 inertia;
        boxShape.calculateLocalInertia(1, inertia);
        std::vector<std::unique_ptr<btRigidBody>> boxes;
        ForEachBox([&](float x, float y, float z) {
            boxes.push_back(std::make_unique<btRigidBody>(1, nullptr, &boxShape, inertia));
            boxes.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(x, y, z)));
            world.addRigidBody(boxes.back().get());
        });
        state.ResumeTiming();
        for (int step = 0; step < 120; ++step)
            world.stepSimulation(Step, 0, Step);
        state.PauseTiming();
        for (auto& box : boxes)
            world.removeRigidBody(box.get());
        world.removeRigidBody(&ground);
        state.ResumeTiming();
    }
}
BENCHMARK(PlainBulletSteps)->Unit(benchmark::kMillisecond);

} // namespace
