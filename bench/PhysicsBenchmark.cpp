// 1,000 boxes falling on a ground box for one second of game time (60
// frames of two 1/120 s steps) through the SDK stand-in, against the same
// scene in plain Bullet with the same broadphase, solver and step: the ratio
// is the cost of the SDK's filtering, material callback, dominance rows,
// force bookkeeping and sleep tracking. Then 20 boxes falling among a forest
// at rest against the 20 alone (FallingBoxes below), and the same two scenes
// in plain Bullet, whose own steps walk the bodies at rest.
#include "platform/physx/NxPhysicsSDK.h"

#include "BoxStack.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int Side = 10;  // 10 x 10 x 10 boxes
constexpr float Step = 1.0f / 120.0f;

template <class Function>
void ForEachBox(Function place)
{
    ForEachBoxOfGrid(Side, Side, Side, place);
}

// Times one second of game time (60 frames of two steps) of the scene that
// build(scene) fills above a ground box of the half size; making and
// releasing the SDK is not timed.
template <class Build>
void StepOneSecond(benchmark::State& state, float groundHalf, Build build)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION);
        NxSceneDesc sceneDesc;
        sceneDesc.gravity = {0, -9.8f, 0};
        NxScene* scene = sdk->createScene(sceneDesc);
        scene->setTiming(Step, 8, NX_TIMESTEP_FIXED);
        NxBoxShapeDesc groundShape;
        groundShape.dimensions = {groundHalf, 0.5f, groundHalf};
        NxActorDesc ground;
        ground.globalPose.t = {0, -0.5f, 0};
        ground.shapes.pushBack(&groundShape);
        scene->createActor(ground);
        build(*scene);
        state.ResumeTiming();
        for (int frame = 0; frame < 60; ++frame)
        {
            scene->simulate(2 * Step);
            scene->flushStream();
            scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
        }
        state.PauseTiming();
        sdk->release();
        state.ResumeTiming();
    }
}

// A dynamic unit box at the point.
void AddBox(NxScene& scene, float x, float y, float z)
{
    NxBoxShapeDesc boxShape;
    boxShape.dimensions = {0.5f, 0.5f, 0.5f};
    NxBodyDesc body;
    NxActorDesc box;
    box.globalPose.t = {x, y, z};
    box.body = &body;
    box.density = 1;
    box.shapes.pushBack(&boxShape);
    scene.createActor(box);
}

void SteppingThroughTheStandIn(benchmark::State& state)
{
    StepOneSecond(state, 50, [](NxScene& scene) {
        ForEachBox([&](float x, float y, float z) { AddBox(scene, x, y, z); });
    });
}
BENCHMARK(SteppingThroughTheStandIn)->Unit(benchmark::kMillisecond);

void SteppingPlainBullet(benchmark::State& state)
{
    StepPlainBulletBoxes(state, [](auto place) { ForEachBox(place); }, Step, 120);
}
BENCHMARK(SteppingPlainBullet)->Unit(benchmark::kMillisecond);

// A level's forest at rest: 2,400 standing trees, kinematic boxes asleep as
// the levels keep them, round 20 boxes falling on the ground in a clearing,
// against the 20 boxes alone: the ratio is what bodies at rest cost a step.
void FallingBoxes(benchmark::State& state, bool forest)
{
    StepOneSecond(state, 120, [forest](NxScene& scene) {
        NxBoxShapeDesc trunkShape;
        trunkShape.dimensions = {0.3f, 5, 0.3f};
        NxBodyDesc standing;
        standing.flags |= NX_BF_KINEMATIC;
        standing.wakeUpCounter = 0;
        for (int x = -25; forest && x < 25; ++x)
            for (int z = -25; z < 25; ++z)
            {
                if (std::abs(x) < 5 && std::abs(z) < 5)
                    continue;
                NxActorDesc tree;
                tree.globalPose.t = {float(x) * 4, 5, float(z) * 4};
                tree.body = &standing;
                tree.density = 1;
                tree.shapes.pushBack(&trunkShape);
                scene.createActor(tree);
            }
        ForEachBoxOfGrid(5, 1, 4, [&](float x, float y, float z) { AddBox(scene, x, y, z); });
    });
}
BENCHMARK_CAPTURE(FallingBoxes, Alone, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FallingBoxes, AmongRestingTrees, true)->Unit(benchmark::kMillisecond);

// The same forest in plain Bullet, its trees kinematic bodies asleep whose
// bounds a step does not measure, as the stand-in keeps them: what Bullet
// itself pays a step for bodies at rest, which its steps walk too.
void PlainBulletFallingBoxes(benchmark::State& state, bool forest)
{
    StepPlainBulletBoxes(
        state, [](auto place) { ForEachBoxOfGrid(5, 1, 4, place); }, Step, 120, [forest](btDiscreteDynamicsWorld& world) {
            world.setForceUpdateAllAabbs(false);
            static btBoxShape trunk(btVector3(0.3f, 5, 0.3f));
            std::vector<std::unique_ptr<btRigidBody>> trees;
            for (int x = -25; forest && x < 25; ++x)
                for (int z = -25; z < 25; ++z)
                {
                    if (std::abs(x) < 5 && std::abs(z) < 5)
                        continue;
                    trees.push_back(std::make_unique<btRigidBody>(0, nullptr, &trunk));
                    btRigidBody& tree = *trees.back();
                    tree.setCollisionFlags(tree.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
                    tree.setWorldTransform(
                        btTransform(btQuaternion::getIdentity(), btVector3(float(x) * 4, 5, float(z) * 4)));
                    world.addRigidBody(&tree);
                    tree.forceActivationState(ISLAND_SLEEPING);
                }
            return trees;
        });
}
BENCHMARK_CAPTURE(PlainBulletFallingBoxes, Alone, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PlainBulletFallingBoxes, AmongRestingTrees, true)->Unit(benchmark::kMillisecond);

}  // namespace
