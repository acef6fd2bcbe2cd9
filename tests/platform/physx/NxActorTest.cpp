/*
 * Checks rigid body actors in a small physics scene: mass and inertia, force modes, body flags,
 * poses that are set or moved, and descriptor values. The tests build boxes from half extents and
 * a density, advance the scene with Run, and compare the result with values worked out by hand.
 * Sleep events and SDK errors are read from the fixture's recorders, which a test clears or counts
 * itself.
 */
#include "PhysicsFixture.h"

#include <algorithm>

namespace {

using NxActorTest = PhysicsFixture;

TEST_F(NxActorTest, MassAndInertiaComeFromTheShapes)
{
    NxActor* box = Box({0, 0, 0}, {0.5f, 1, 1.5f}, true, 2);
    // Half extents 0.5, 1 and 1.5 make a 1 x 2 x 3 box of volume 6, which at density 2 has mass
    // 12.
    EXPECT_FLOAT_EQ(box->getMass(), 12);
    NxVec3 inertia = box->getMassSpaceInertiaTensor();
    // Compares the sum, so the order of the axes does not matter. A side pair b, c gives m / 12 *
    // (b² + c²), here 13, 10 and 5, together 28.
    EXPECT_NEAR(inertia.x + inertia.y + inertia.z, 12.0f / 12 * (2 * (1 + 4 + 9)), 1e-3f);
    EXPECT_TRUE(box->getCMassLocalPose().t.isZero());
}

TEST_F(NxActorTest, ForceModesChangeTheVelocityAsTheirKindSays)
{
    struct Case
    {
        NxForceMode mode;
        float atOnce;  // velocity right after the call
        float after;   // after one simulate of two steps
    };
    // Mass 2, force 4, one simulate of 1/60 s.
    const float time = 2 * Step;
    // Force and impulse are divided by the mass of 2, while velocity change and acceleration
    // ignore it. A force of 4 for 1/60 s thus adds 2/60, an impulse of 4 adds 2 at once, and the
    // smooth modes reach the same total only through the simulate.
    const Case cases[] = {
        {NX_FORCE, 0, 2 * time},
        {NX_IMPULSE, 2, 2},
        {NX_VELOCITY_CHANGE, 4, 4},
        {NX_SMOOTH_IMPULSE, 0, 2},
        {NX_SMOOTH_VELOCITY_CHANGE, 0, 4},
        {NX_ACCELERATION, 0, 4 * time},
    };
    for (const Case& c : cases)
    {
        NxActor* box = Box({0, 10, 0}, {0.5f, 0.5f, 0.5f}, true, 2);
        box->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
        box->addForce({4, 0, 0}, c.mode);
        EXPECT_NEAR(box->getLinearVelocity().x, c.atOnce, 1e-5f) << "mode " << c.mode;
        Run(1.0f / 60);
        EXPECT_NEAR(box->getLinearVelocity().x, c.after, 1e-5f) << "mode " << c.mode;
        // Nothing is added before this second simulate, so a force still in effect would raise the
        // velocity further.
        Run(1.0f / 60);
        EXPECT_NEAR(box->getLinearVelocity().x, c.after, 1e-5f) << "forces last one simulate: mode " << c.mode;
        // The next case puts its box in the same place, where the two would collide.
        scene->releaseActor(*box);
    }
}

TEST_F(NxActorTest, ForceAtAPositionAlsoTurns)
{
    NxActor* box = Box({0, 10, 0}, {0.5f, 0.5f, 0.5f}, true, 1);
    box->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    // The impulse acts 0.5 to the side of the centre, giving an angular impulse of 0.5 about z.
    // Divided by the inertia of 1/6 that is 3 radians per second.
    box->addForceAtPos({0, 1, 0}, {0.5f, 10, 0}, NX_IMPULSE);
    // Inertia of a unit cube of mass 1 is 1/6 on every axis.
    EXPECT_NEAR(box->getAngularVelocity().z, 0.5f * 6, 1e-4f);
    EXPECT_NEAR(box->getLinearVelocity().y, 1, 1e-5f);
    // The centre's velocity of 1 plus the turning speed 3 times the arm of 0.5 gives 2.5.
    EXPECT_NEAR(box->getPointVelocity({0.5f, 10, 0}).y, 1 + 3 * 0.5f, 1e-4f);
    EXPECT_NEAR(box->getLinearMomentum().y, 1, 1e-5f);
    // 0.5 from moving and 0.75 from turning.
    EXPECT_NEAR(box->computeKineticEnergy(), 0.5f * 1 + 0.5f * (1.0f / 6) * 9, 1e-4f);
}

TEST_F(NxActorTest, FrozenAxesAndDisabledGravityHold)
{
    NxActor* frozen = Box({0, 10, 0}, {0.5f, 0.5f, 0.5f}, true);
    frozen->raiseBodyFlag(NX_BF_FROZEN_POS_Y);
    frozen->raiseBodyFlag(NX_BF_FROZEN_ROT_Z);
    frozen->setLinearVelocity({1, 0, 0});
    frozen->addTorque({0, 0, 5}, NX_VELOCITY_CHANGE);
    // Unlike the torque about z, this one is about a free axis and must take effect. Its 5 stays
    // below the default limit of 7.
    frozen->addTorque({5, 0, 0}, NX_VELOCITY_CHANGE);
    NxActor* floating = Box({5, 10, 0}, {0.5f, 0.5f, 0.5f}, true);
    floating->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    Run(0.5f);
    // Compared exactly, since a frozen axis must not drift at all although gravity acts on this
    // box.
    EXPECT_EQ(frozen->getGlobalPosition().y, 10);
    EXPECT_NEAR(frozen->getGlobalPosition().x, 0.5f, 1e-3f);
    EXPECT_EQ(frozen->getAngularVelocity().z, 0);
    // The default angular damping of 0.05 over half a second takes away about 2.5 percent, leaving
    // roughly 4.875.
    EXPECT_NEAR(frozen->getAngularVelocity().x, 5 * (1 - 0.05f * Step * 60), 0.05f);
    EXPECT_EQ(floating->getGlobalPosition().y, 10);

    floating->clearBodyFlag(NX_BF_DISABLE_GRAVITY);
    Run(0.5f);
    EXPECT_LT(floating->getGlobalPosition().y, 9);
}

TEST_F(NxActorTest, MoveGlobalPosePushesARestingBox)
{
    Ground();
    NxActor* resting = Box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, true);
    Run(2);
    // The box must be asleep first, or the wake event looked for at the end would prove nothing.
    ASSERT_TRUE(resting->isSleeping());

    NxBoxShapeDesc shape;
    shape.dimensions = {0.5f, 0.5f, 0.5f};
    NxBodyDesc body;
    // A kinematic actor goes where it is told and pushes others without being pushed back.
    body.flags |= NX_BF_KINEMATIC;
    NxActorDesc desc;
    desc.globalPose.t = {-1.5f, 0.5f, 0};
    desc.body = &body;
    desc.density = 1;
    desc.shapes.pushBack(&shape);
    NxActor* pusher = scene->createActor(desc);
    ASSERT_NE(pusher, nullptr);
    // Drops the events from settling, so that a wake found later comes from the push.
    notify.events.clear();
    for (int frame = 1; frame <= 60; ++frame)
    {
        // One target for each simulate, 0.02 further every time. Sixty of them lead from -1.5 to
        // -0.3.
        pusher->moveGlobalPosition({-1.5f + frame * 0.02f, 0.5f, 0});
        Run(1.0f / 60);
    }
    EXPECT_NEAR(pusher->getGlobalPosition().x, -0.3f, 1e-4f);
    // The pusher's right face ends at 0.2, so a box that was not pushed would overlap it. The
    // bound is loose and only asks that the box has moved.
    EXPECT_GT(resting->getGlobalPosition().x, 0.15f);
    EXPECT_NE(std::find(notify.events.begin(), notify.events.end(), SleepEvent{"wake", resting}),
              notify.events.end());
}

TEST_F(NxActorTest, ABodyAtRestOrAStaticActorMovedByItsPoseIsMetAtItsNewPlace)
{
    // Steps measure the bounds of moving bodies only: a pose set on one at
    // rest moves its bounds at once.
    Ground();
    NxActor* asleep = Box({0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}, true);
    NxActor* fixed = Box({0, 0.5f, 3}, {0.5f, 0.5f, 0.5f}, false);
    Run(2);
    ASSERT_TRUE(asleep->isSleeping());
    asleep->setGlobalPosition({10, 0.5f, 0});
    // Asleep again in its new place, so no step measures its bounds before the small box arrives.
    asleep->putToSleep();
    fixed->setGlobalPosition({10, 0.5f, 3});
    NxActor* onAsleep = Box({10, 2.5f, 0}, {0.25f, 0.25f, 0.25f}, true);
    NxActor* onFixed = Box({10, 2.5f, 3}, {0.25f, 0.25f, 0.25f}, true);
    Run(1.5f);
    // The large box's top is at 1 and the small one's half extent is 0.25, so it rests at 1.25.
    // Had it met nothing, it would have come to rest on the ground at 0.25.
    EXPECT_NEAR(onAsleep->getGlobalPosition().y, 1.25f, 0.05f);
    EXPECT_NEAR(onFixed->getGlobalPosition().y, 1.25f, 0.05f);
}

TEST_F(NxActorTest, MoveGlobalPoseNeedsAKinematicActor)
{
    NxActor* box = Box({0, 0, 0}, {1, 1, 1}, true);
    box->moveGlobalPosition({1, 0, 0});
    // The call returns nothing, so the refusal shows only as an error in the fixture's output.
    ASSERT_EQ(output.errors.size(), 1u);
    EXPECT_EQ(output.errors[0].code, NXE_INVALID_OPERATION);
    EXPECT_EQ(output.errors[0].message, "moveGlobalPose: the actor is not kinematic");
}

TEST_F(NxActorTest, BodyDescriptionValuesReachTheActor)
{
    NxBoxShapeDesc shape;
    shape.dimensions = {0.5f, 0.5f, 0.5f};
    NxBodyDesc body;
    // Mass and inertia are given outright and no density is set, so the values must arrive
    // unchanged and not be worked out from the shape.
    body.mass = 3;
    body.massSpaceInertia = {1, 2, 3};
    body.linearVelocity = {1, 0, 0};
    body.linearDamping = 0.5f;
    body.sleepEnergyThreshold = 0.25f;
    NxActorDesc desc;
    desc.body = &body;
    desc.shapes.pushBack(&shape);
    NxActor* actor = scene->createActor(desc);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->getMass(), 3);
    EXPECT_EQ(actor->getMassSpaceInertiaTensor(), NxVec3(1, 2, 3));
    EXPECT_EQ(actor->getLinearVelocity(), NxVec3(1, 0, 0));
    EXPECT_EQ(actor->getLinearDamping(), 0.5f);
    // The descriptor leaves this limit alone, so the actor reports the SDK's value and not the -1.
    EXPECT_EQ(actor->getMaxAngularVelocity(), 7) << "-1 is the SDK default";
    EXPECT_EQ(actor->getSleepEnergyThreshold(), 0.25f);
    // A second box without settings of its own shows the defaults for the threshold and the
    // damping.
    NxActor* defaults = Box({5, 0, 0}, {1, 1, 1}, true);
    EXPECT_EQ(defaults->getSleepEnergyThreshold(), 0.005f);
    EXPECT_EQ(defaults->getAngularDamping(), 0.05f);
}

}  // namespace
