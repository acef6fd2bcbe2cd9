#pragma once
// The scene the physics benchmarks share: a grid of unit boxes stacked above
// a ground box, and the same scene stepped in plain Bullet as the baseline
// the engine's figures are compared with.

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <btBulletDynamicsCommon.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// Calls place(x, y, z) for the centre of every box of a sideX x sideY x sideZ
// grid, 1.5 apart, the lowest layer at height 1.
template <class Function>
void ForEachBoxOfGrid(int sideX, int sideY, int sideZ, Function place)
{
    for (int x = 0; x < sideX; ++x)
        for (int y = 0; y < sideY; ++y)
            for (int z = 0; z < sideZ; ++z)
                place(float(x - sideX / 2) * 1.5f, 1.0f + float(y) * 1.5f, float(z - sideZ / 2) * 1.5f);
}

// Times `steps` plain Bullet steps of `step` seconds of the boxes that
// forEachBox places, falling on a 100 x 1 x 100 ground; building and
// tearing down the world is not timed.
// Bodies a scene adds beside the boxes: none.
inline std::vector<std::unique_ptr<btRigidBody>> NoMoreBodies(btDiscreteDynamicsWorld&)
{
    return {};
}

template <class ForEachBox, class AddMore = decltype(&NoMoreBodies)>
void StepPlainBulletBoxes(benchmark::State& state, ForEachBox forEachBox, float step, int steps,
                          AddMore addMore = &NoMoreBodies)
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
        forEachBox([&](float x, float y, float z) {
            boxes.push_back(std::make_unique<btRigidBody>(1, nullptr, &boxShape, inertia));
            boxes.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(x, y, z)));
            world.addRigidBody(boxes.back().get());
        });
        std::vector<std::unique_ptr<btRigidBody>> more = addMore(world);
        state.ResumeTiming();
        for (int i = 0; i < steps; ++i)
            world.stepSimulation(step, 0, step);
        state.PauseTiming();
        for (auto& box : boxes)
            world.removeRigidBody(box.get());
        for (auto& body : more)
            world.removeRigidBody(body.get());
        world.removeRigidBody(&ground);
        state.ResumeTiming();
    }
}
