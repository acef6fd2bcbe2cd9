/*
 * Checks that shapes and actors keep the values they are given and that later changes act on the
 * simulation. A test builds an actor in the fixture's scene, changes or reads it through its shape
 * pointers, and steps the scene with Run where motion matters. Resting heights then tell whether a
 * new size or offset reached the solver. Refused calls are read back from the error list that the
 * fixture's output stream fills.
 */
#include "PhysicsFixture.h"

#include <cmath>

namespace {

using NxShapeTest = PhysicsFixture;

TEST_F(NxShapeTest, SizeAndPoseSettersReachTheSimulation)
{
    Ground();
    NxActor* box = Box({0, 1, 0}, {0.5f, 0.5f, 0.5f}, true);
    NxBoxShape* shape = box->getShapes()[0]->isBox();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(box->getShapes()[0]->isSphere(), nullptr);
    // Dimensions are half extents: the bottom moves from 1 - 0.5 = 0.5 down to 1 - 1 = 0, right on
    // the ground, so the box should stay at y 1. With the old size still in the solver it would
    // drop to 0.5.
    shape->setDimensions({0.5f, 1, 0.5f});
    EXPECT_EQ(shape->getDimensions(), NxVec3(0.5f, 1, 0.5f));
    Run(2);
    EXPECT_NEAR(box->getGlobalPosition().y, 1, 0.02f);

    NxMat34 raised;
    raised.t = {0, 0.5f, 0};
    // The shape's centre now sits 0.5 above the actor's origin and its half height is 1, so the
    // origin has to settle at 1 - 0.5 = 0.5.
    shape->setLocalPose(raised);
    EXPECT_NEAR(shape->getGlobalPose().t.y, box->getGlobalPosition().y + 0.5f, 1e-5f);
    // After two seconds at rest the body may be asleep, and would then not fall to its new height.
    box->wakeUp();
    Run(2);
    EXPECT_NEAR(box->getGlobalPosition().y, 0.5f, 0.03f) << "the shape hangs above the actor's origin";
}

// A kinematic actor moved, and its shape set to the pose it moves to (the
// node's hooks do both): after the step the shape lies where it was set,
// on the actor as before.
TEST_F(NxShapeTest, AShapeSetToAKinematicActorsTargetKeepsItsPlaceOnTheActor)
{
    NxActor* arm = Box({0, 5, 0}, {0.5f, 0.5f, 0.5f}, true);
    arm->raiseBodyFlag(NX_BF_KINEMATIC);
    NxMat34 target;
    target.M.id();
    const float c = std::cos(0.3f), sn = std::sin(0.3f);
    target.M.m[0][0] = c;
    target.M.m[0][2] = sn;
    target.M.m[2][0] = -sn;
    target.M.m[2][2] = c;
    target.t = {2, 5, 1};
    arm->moveGlobalPose(target);
    // The actor still stands at {0, 5, 0} here, so this pose amounts to an offset of {2, 0, 1}.
    // Were that offset kept through the move, the shape would end near x 4.2 and z 1.36 instead of
    // 2 and 1.
    arm->getShapes()[0]->setGlobalPose(target);
    Run(1.0f / 60.0f);
    const NxMat34 shapePose = arm->getShapes()[0]->getGlobalPose();
    EXPECT_NEAR(shapePose.t.x, 2.0f, 1e-4f);
    EXPECT_NEAR(shapePose.t.z, 1.0f, 1e-4f);
    const NxMat34 local = arm->getShapes()[0]->getLocalPose();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(local.M.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f) << i << j;
    EXPECT_NEAR(local.t.magnitude(), 0.0f, 1e-5f);
}

TEST_F(NxShapeTest, DescriptionValuesAreKept)
{
    NxSphereShapeDesc desc;
    desc.radius = 0.25f;
    desc.group = 5;
    desc.groupsMask = {1, 2, 3, 4};
    desc.materialIndex = 2;
    // Differs from the 0.01 the fixture sets on the SDK, so the default cannot pass for the
    // described value.
    desc.skinWidth = 0.05f;
    desc.shapeFlags |= NX_SF_DISABLE_RAYCASTING;
    int tag = 0;
    desc.userData = &tag;
    NxBodyDesc body;
    NxActorDesc actorDesc;
    actorDesc.body = &body;
    actorDesc.shapes.pushBack(&desc);
    actorDesc.userData = &body;
    NxActor* actor = scene->createActor(actorDesc);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->userData, &body);
    NxShape* shape = actor->getShapes()[0];
    EXPECT_EQ(shape->userData, &tag);
    EXPECT_EQ(shape->getGroup(), 5);
    EXPECT_EQ(shape->getGroupsMask().bits3, 4u);
    EXPECT_EQ(shape->getMaterial(), 2);
    EXPECT_EQ(shape->getSkinWidth(), 0.05f);
    EXPECT_TRUE(shape->getFlag(NX_SF_DISABLE_RAYCASTING));
    // 0.25 cubed is 1/64, which makes the volume, and at density 1 the mass, about 0.0654.
    EXPECT_NEAR(shape->getMass(), 4.0f / 3 * 3.14159265f / 64, 1e-5f) << "density 1";
    EXPECT_EQ(shape->isSphere()->getRadius(), 0.25f);
    EXPECT_EQ(&shape->getActor(), actor);
}

TEST_F(NxShapeTest, TheCentreOfMassFollowsTheShapes)
{
    NxBoxShapeDesc left, right;
    left.dimensions = right.dimensions = {0.5f, 0.5f, 0.5f};
    left.localPose.t = {-1, 0, 0};
    right.localPose.t = {1, 0, 0};
    // Both boxes have volume 1, so the masses are 1 and 3 and their common centre lies at (-1 * 1
    // + 1 * 3) / 4 = 0.5.
    right.density = 3;
    NxBodyDesc body;
    NxActorDesc desc;
    desc.globalPose.t = {0, 5, 0};
    desc.body = &body;
    desc.shapes.pushBack(&left);
    desc.shapes.pushBack(&right);
    NxActor* actor = scene->createActor(desc);
    ASSERT_NE(actor, nullptr);
    EXPECT_FLOAT_EQ(actor->getMass(), 4);
    EXPECT_NEAR(actor->getCMassLocalPose().t.x, 0.5f, 1e-5f);
    EXPECT_NEAR(actor->getCMassGlobalPosition().x, 0.5f, 1e-5f);
    EXPECT_NEAR(actor->getGlobalPosition().y, 5, 1e-5f);

    actor->setCMassOffsetLocalPosition({0, 0, 0});
    EXPECT_NEAR(actor->getGlobalPosition().x, 0, 1e-5f) << "moving the centre of mass keeps the actor's pose";
    EXPECT_NEAR(actor->getShapes()[1]->getGlobalPose().t.x, 1, 1e-5f);
}

TEST_F(NxShapeTest, StaticActorsRefuseBodyCalls)
{
    NxActor* ground = Ground();
    EXPECT_FALSE(ground->isDynamic());
    ground->addForce({1, 0, 0});
    ground->setLinearVelocity({1, 0, 0});
    // An assertion, because the lines below index the list.
    ASSERT_EQ(output.errors.size(), 2u);
    EXPECT_EQ(output.errors[0].code, NXE_INVALID_OPERATION);
    EXPECT_EQ(output.errors[0].message, "addForce: the actor is static");
    EXPECT_EQ(output.errors[1].message, "setLinearVelocity: the actor is static");
    EXPECT_EQ(ground->getLinearVelocity(), NxVec3());
    EXPECT_FALSE(ground->isSleeping());
}

}  // namespace
