// 1,000 boxes falling on a ground box for one second of game time (60
// frames of two 1/120 s steps) through the SDK stand-in, against the same
// scene in plain Bullet with the same broadphase, solver and step: the ratio
// is the cost of the SDK's filtering, material callback, dominance rows,
// force bookkeeping and sleep tracking.
#include "platform/physx/NxPhysicsSDK.h"

#include "BoxStack.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int Side = 10;  // 10 x 10 x 10 boxes
constexpr float Step = 1.0f / 120.0f;

template <class Function>
void ForEachBox(Function place)
{
    ForEachBoxOfGrid(Side, Side, Side, place);
}

void SteppingThroughTheStandIn(benchmark::State& state)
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
        groundShape.dimensions = {50, 0.5f, 50};
        NxActorDesc ground;
        ground.globalPose.t = {0, -0.5f, 0};
        ground.shapes.pushBack(&groundShape);
        scene->createActor(ground);
        NxBoxShapeDesc boxShape;
        boxShape.dimensions = {0.5f, 0.5f, 0.5f};
        NxBodyDesc body;
        ForEachBox([&](float x, float y, float z) {
            NxActorDesc box;
            box.globalPose.t = {x, y, z};
            box.body = &body;
            box.density = 1;
            box.shapes.pushBack(&boxShape);
            scene->createActor(box);
        });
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
BENCHMARK(SteppingThroughTheStandIn)->Unit(benchmark::kMillisecond);

void SteppingPlainBullet(benchmark::State& state)
{
    StepPlainBulletBoxes(state, [](auto place) { ForEachBox(place); }, Step, 120);
}
BENCHMARK(SteppingPlainBullet)->Unit(benchmark::kMillisecond);

}  // namespace
