// 1,000 boxes falling on a ground box for one second of game time (60
// frames of two 1/120 s steps) through the SDK stand-in, against the same
// scene in plain Bullet with the same broadphase, solver and step: the ratio
// is the cost of the SDK's filtering, material callback, dominance rows,
// force bookkeeping and sleep tracking.
#include "platform/physx/NxPhysicsSDK.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <btBulletDynamicsCommon.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int Side = 10;  // 10 x 10 x 10 boxes
constexpr float Step = 1.0f / 120.0f;

template <class Function>
void ForEachBox(Function place)
{
    for (int x = 0; x < Side; ++x)
        for (int y = 0; y < Side; ++y)
            for (int z = 0; z < Side; ++z)
                place(float(x - Side / 2) * 1.5f, 1.0f + float(y) * 1.5f, float(z - Side / 2) * 1.5f);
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
BENCHMARK(SteppingPlainBullet)->Unit(benchmark::kMillisecond);

}  // namespace
