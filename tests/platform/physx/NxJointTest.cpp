/*
 * Builds actors and joints in the fixture's scene, steps it, and compares the motion or reports
 * with values worked out by hand. Most tests follow one path: an actor is placed, Describe turns a
 * world anchor and axis into a descriptor, createJoint binds it, Run advances the simulation, and
 * the body's pose or velocity is read back. A null second actor ties the body to the world. The
 * errors in output and the breaks in breakNotify pile up within a test, so a test either clears
 * them before counting or counts the total.
 */
#include "JointFixture.h"

#include "platform/physx/NxJoint.h"
#include "platform/physx/TRefusals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Adds nothing to the fixture; it gives these tests their own suite name. GoogleTest constructs a
// new fixture object for each test.
class NxJointTest : public JointFixture
{
};

TEST_F(NxJointTest, DefaultsAndTypes)
{
    NxUtilLib* util = NxGetUtilLib();
    // Relies on the joint types being numbered from 0 without gaps: every number below the count
    // must have a default descriptor that carries that same number.
    for (int type = 0; type < NX_JOINT_COUNT; ++type)
    {
        const NxJointDesc* desc = util->NxGetDefaultJointDesc(NxJointType(type));
        ASSERT_NE(desc, nullptr);
        EXPECT_EQ(desc->type, type);
        // This is the largest finite float, so no finite load can exceed the default limits and a
        // joint does not break unless told to.
        EXPECT_EQ(desc->maxForce, 3.4028235e38f);
        EXPECT_EQ(desc->maxTorque, 3.4028235e38f);
        EXPECT_EQ(desc->localAxis[0], NxVec3(0, 0, 1));
        EXPECT_EQ(desc->localNormal[1], NxVec3(1, 0, 0));
        EXPECT_LE(util->NxGetJointDescSize(NxJointType(type)), NX_JOINT_DESC_MAX_BYTES);
    }
    // A number past the last type must give null, not an arbitrary descriptor.
    EXPECT_EQ(util->NxGetDefaultJointDesc(NxJointType(10)), nullptr);
    NxRevoluteJointDesc revolute;
    EXPECT_EQ(revolute.flags, 0u);
    EXPECT_EQ(revolute.motor.velTarget, NX_MAX_REAL);
    NxD6JointDesc d6;
    EXPECT_EQ(d6.xMotion, NX_D6JOINT_MOTION_FREE);
    EXPECT_EQ(d6.slerpDrive.forceLimit, NX_MAX_REAL);
    EXPECT_EQ(d6.driveOrientation, NxQuat(0, 0, 0, 1));
}

TEST_F(NxJointTest, GlobalAnchorAndAxisAreTakenIntoEachActorsFrame)
{
    NxActor* box = Weight({1, 2, 3});
    NxMat33 turned;
    // The columns are where the box's own axes point in the world: its x along world y, its y
    // along world -x, a quarter turn about z. The turn must be set before Describe, which works
    // from the current pose.
    turned.setColumn(0, {0, 1, 0});
    turned.setColumn(1, {-1, 0, 0});
    turned.setColumn(2, {0, 0, 1});
    box->setGlobalOrientation(turned);
    auto desc = Describe<NxRevoluteJointDesc>(box, nullptr, {1, 3, 3}, {0, 1, 0});
    // The anchor lies (0, 1, 0) from the box's position (1, 2, 3). World y is the box's own x, so
    // the local anchor is (1, 0, 0), and the world y axis becomes local x likewise.
    EXPECT_NEAR(desc.localAnchor[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(desc.localAnchor[0].y, 0.0f, 1e-5f);
    // The null actor stands for the world, so its side keeps the global anchor and axis unchanged
    // and can be compared exactly.
    EXPECT_EQ(desc.localAnchor[1], NxVec3(1, 3, 3));
    EXPECT_NEAR(desc.localAxis[0].x, 1.0f, 1e-5f);
    EXPECT_EQ(desc.localAxis[1], NxVec3(0, 1, 0));
    EXPECT_NEAR(desc.localNormal[0].dot(desc.localAxis[0]), 0.0f, 1e-6f);
    EXPECT_TRUE(desc.isValid());
}

TEST_F(NxJointTest, RefusedDescriptorsGiveNullAndAnInvalidParameterReport)
{
    NxActor* box = Weight({0, 2, 0});
    NxActor* ground = Ground();
    struct TCase
    {
        const char* name;
        // Puts one fault into a descriptor that was sound until then, so a refusal can be pinned
        // on that fault. The lambdas capture nothing, which lets them convert to this plain
        // function pointer; the actors come in as arguments instead.
        void (*spoil)(NxDistanceJointDesc&, NxActor*, NxActor*);
    };
    const TCase cases[] = {
        {"no actor", [](NxDistanceJointDesc& d, NxActor*, NxActor*) { d.actor[0] = nullptr; }},
        {"static only", [](NxDistanceJointDesc& d, NxActor*, NxActor* g) { d.actor[0] = g; }},
        {"zero axis", [](NxDistanceJointDesc& d, NxActor*, NxActor*) { d.localAxis[0] = NxVec3(); }},
        {"min above max",
         [](NxDistanceJointDesc& d, NxActor*, NxActor*) {
             // Both flags are set so that both distances are in use, with the minimum of 2 above
             // the maximum of 1.
             d.flags = NX_DJF_MIN_DISTANCE_ENABLED | NX_DJF_MAX_DISTANCE_ENABLED;
             d.minDistance = 2, d.maxDistance = 1;
         }},
        {"type", [](NxDistanceJointDesc& d, NxActor*, NxActor*) { d.type = NxJointType(10); }},
    };
    for (const TCase& c : cases)
    {
        auto desc = Describe<NxDistanceJointDesc>(box, nullptr, {0, 3, 0}, {0, 0, 1});
        c.spoil(desc, box, ground);
        // Errors from the previous case would otherwise be counted, and each refusal must report
        // exactly one.
        output.errors.clear();
        EXPECT_EQ(scene->createJoint(desc), nullptr) << c.name;
        ASSERT_EQ(output.errors.size(), 1u) << c.name;
        EXPECT_EQ(output.errors[0].code, NXE_INVALID_PARAMETER) << c.name;
    }
    // This descriptor has no fault put into it; the null comes from the refusal armed here just
    // before the call.
    RefuseNextCreation(TRefusedCreation::Joint);
    EXPECT_EQ(scene->createJoint(Describe<NxFixedJointDesc>(box, nullptr, {0, 2, 0}, {0, 0, 1})), nullptr);
    // Covers all the attempts above: none of them may leave a joint behind in the scene.
    EXPECT_EQ(scene->getNbJoints(), 0u);
}

TEST_F(NxJointTest, AHingeSwingsWithinItsLimitAndReportsItsAngle)
{
    // Anchor one unit above the weight, axis z: the weight pushed sideways
    // swings about z and stops at the limit.
    NxActor* weight = Weight({0, 4, 0});
    auto desc = Describe<NxRevoluteJointDesc>(weight, nullptr, {0, 5, 0}, {0, 0, 1});
    desc.flags = NX_RJF_LIMIT_ENABLED;
    desc.limit.low.value = -0.5f;
    desc.limit.high.value = 0.5f;
    auto* joint = static_cast<NxRevoluteJoint*>(scene->createJoint(desc));
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->getType(), NX_JOINT_REVOLUTE);
    EXPECT_EQ(joint->getState(), NX_JS_SIMULATING);
    EXPECT_EQ(joint->is<NxD6Joint>(), nullptr);
    // Far more than the limit needs: rising to 0.5 radians lifts the weight 1 - cos(0.5), about
    // 0.12, for which a speed of about 1.6 is enough. The limit is what stops it, not gravity.
    weight->setLinearVelocity({8, 0, 0});
    float largest = 0;
    for (int frame = 0; frame < 60; ++frame)
    {
        Run(1.0f / 60.0f);
        const NxVec3 p = weight->getGlobalPosition();
        EXPECT_NEAR((p - NxVec3(0, 5, 0)).magnitude(), 1.0f, 0.02f);
        EXPECT_NEAR(p.z, 0.0f, 1e-3f);
        // The angle from hanging straight down, positive towards +x, which is also the positive
        // turn about z. At p = (0.479, 4.122) it is atan2(0.479, 0.878), about 0.5.
        const float swing = std::atan2(p.x, 5.0f - p.y);
        EXPECT_NEAR(joint->getAngle(), swing, 0.005f);
        largest = std::max(largest, std::abs(swing));
    }
    // The lower bound shows that the weight really reached the limit, the upper one that it went
    // past by no more than 0.03.
    EXPECT_GT(largest, 0.45f);
    EXPECT_LT(largest, 0.53f);
    EXPECT_NEAR(joint->getGlobalAnchor().y, 5.0f, 1e-3f);
}

TEST_F(NxJointTest, AMotorTurnsAWheelAtItsVelocity)
{
    NxActor* wheel = Box({0, 5, 0}, {0.5f, 0.5f, 0.1f}, true);
    // The anchor is the wheel's own position, so gravity has no lever arm and only the motor turns
    // it.
    auto desc = Describe<NxRevoluteJointDesc>(wheel, nullptr, {0, 5, 0}, {0, 0, 1});
    desc.flags = NX_RJF_MOTOR_ENABLED;
    desc.motor.velTarget = 2.0f;
    desc.motor.maxForce = 100.0f;
    auto* joint = static_cast<NxRevoluteJoint*>(scene->createJoint(desc));
    ASSERT_NE(joint, nullptr);
    Run(1.0f);
    EXPECT_NEAR(wheel->getAngularVelocity().z, 2.0f, 0.05f);
    EXPECT_NEAR(joint->getVelocity(), 2.0f, 0.05f);
    NxMotorDesc motor;
    // Reading the motor back first keeps its maxForce of 100; only the target velocity is then
    // changed, here to the opposite sense.
    EXPECT_TRUE(joint->getMotor(motor));
    motor.velTarget = -1.0f;
    joint->setMotor(motor);
    Run(1.0f);
    EXPECT_NEAR(wheel->getAngularVelocity().z, -1.0f, 0.05f);
}

TEST_F(NxJointTest, AFreeSpinningMotorDoesNotBrakeAFasterWheel)
{
    scene->setGravity({0, 0, 0});
    float x = 0;
    for (NxU32 freeSpin : {0u, 1u})
    {
        // The wheel of the first pass stays in the scene, so the second is placed 5 units further
        // along.
        x += 5.0f;
        NxActor* wheel = Box({x, 5, 0}, {0.5f, 0.5f, 0.1f}, true);
        auto desc = Describe<NxRevoluteJointDesc>(wheel, nullptr, {x, 5, 0}, {0, 0, 1});
        desc.flags = NX_RJF_MOTOR_ENABLED;
        desc.motor.velTarget = 1.0f;
        desc.motor.maxForce = 100.0f;
        desc.motor.freeSpin = freeSpin;
        ASSERT_NE(scene->createJoint(desc), nullptr);
        wheel->setAngularVelocity({0, 0, 5});
        Run(0.5f);
        const float spin = wheel->getAngularVelocity().z;
        // Starting from 5, a free-spinning motor must leave the wheel above 4, while an ordinary
        // one must brake it to its target of 1.
        EXPECT_TRUE(freeSpin ? spin > 4.0f : std::abs(spin - 1.0f) < 0.05f) << spin;
    }
}

TEST_F(NxJointTest, LimitPlanesStopAPrismaticSlider)
{
    // A slider along x through (0, 3, 0) pushed along x stops at x = 1.
    NxActor* slider = Weight({0, 3, 0});
    scene->setGravity({0, 0, 0});
    auto desc = Describe<NxPrismaticJointDesc>(slider, nullptr, {0, 3, 0}, {1, 0, 0});
    NxJoint* joint = scene->createJoint(desc);
    ASSERT_NE(joint, nullptr);
    // The point is taken on the slider, so it travels along and meets the planes; it starts at the
    // slider's own position.
    joint->setLimitPoint({0, 3, 0}, false);
    // Each normal points to the side the point may be on: -x at x = 1 and +x at x = -1 leave the
    // stretch between them.
    EXPECT_TRUE(joint->addLimitPlane({-1, 0, 0}, {1, 3, 0}));
    EXPECT_TRUE(joint->addLimitPlane({1, 0, 0}, {-1, 3, 0}));
    // Only the x part may survive: the joint must cancel the sideways velocity and the spin, which
    // the y, z and orientation checks below confirm.
    slider->setLinearVelocity({3, 1, 2});
    slider->setAngularVelocity({0, 4, 0});
    Run(2.0f);
    const NxVec3 p = slider->getGlobalPosition();
    EXPECT_NEAR(p.x, 1.0f, 0.02f);
    EXPECT_NEAR(p.y, 3.0f, 1e-3f);
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
    EXPECT_TRUE(slider->getGlobalOrientation().isIdentity() ||
                std::abs(slider->getGlobalOrientation()(0, 0) - 1.0f) < 1e-3f);
    // The iterator has to be rewound before the planes are read; they come back starting with the
    // first one added.
    joint->resetLimitPlaneIterator();
    NxVec3 normal;
    NxReal d = 0;
    ASSERT_TRUE(joint->hasMoreLimitPlanes());
    ASSERT_TRUE(joint->getNextLimitPlane(normal, d));
    EXPECT_EQ(normal, NxVec3(-1, 0, 0));
    // The plane's d is the normal's dot product with its point: (-1, 0, 0) with (1, 3, 0) gives
    // -1.
    EXPECT_NEAR(d, -1.0f, 1e-5f);
    joint->purgeLimitPlanes();
    EXPECT_FALSE(joint->hasMoreLimitPlanes());
}

TEST_F(NxJointTest, ADistanceJointKeepsItsRange)
{
    NxActor* weight = Weight({0, 3, 0});
    auto desc = Describe<NxDistanceJointDesc>(weight, nullptr, {0, 5, 0}, {0, 0, 1});
    // Describe puts both anchors at the same world point, a distance of 0. Here the world end
    // stays at (0, 5, 0) and the body end moves to the weight's origin, so the distance starts at
    // 2.
    desc.localAnchor[1] = NxVec3(0, 5, 0);
    desc.localAnchor[0] = NxVec3();
    desc.flags = NX_DJF_MAX_DISTANCE_ENABLED | NX_DJF_MIN_DISTANCE_ENABLED;
    desc.minDistance = 1.0f;
    desc.maxDistance = 2.5f;
    ASSERT_NE(scene->createJoint(desc), nullptr);
    Run(2.0f);
    // The weight falls from 2 below the anchor until the maximum of 2.5 holds it, at 5 - 2.5.
    EXPECT_NEAR(weight->getGlobalPosition().y, 2.5f, 0.03f);
    // Thrown up at the anchor, fast enough to cover 10 units in the half second if nothing held
    // it, so the minimum distance has to act.
    weight->setLinearVelocity({0, 20, 0});
    for (int frame = 0; frame < 30; ++frame)
    {
        Run(1.0f / 60.0f);
        const float distance = (weight->getGlobalPosition() - NxVec3(0, 5, 0)).magnitude();
        EXPECT_GT(distance, 0.97f);
        EXPECT_LT(distance, 2.53f);
    }
}

TEST_F(NxJointTest, PulleyBodiesMoveAgainstEachOtherByTheRatio)
{
    NxActor* light = Weight({-1, 2, 0});
    NxActor* heavy = Box({1, 2, 0}, {0.1f, 0.1f, 0.1f}, true, 250.0f * 3);
    auto desc = Describe<NxPulleyJointDesc>(light, heavy, {0, 0, 0}, {0, 0, 1});
    desc.localAnchor[0] = desc.localAnchor[1] = NxVec3();
    desc.pulley[0] = NxVec3(-1, 5, 0);
    desc.pulley[1] = NxVec3(1, 5, 0);
    desc.ratio = 2.0f;
    // The rope's length is the first body's distance to its pulley plus the ratio times the
    // second's. Both hang 3 below, so 3 + 2 x 3 = 9 starts it taut.
    desc.distance = 3.0f + 2.0f * 3.0f;
    desc.flags = NX_PJF_IS_RIGID;
    ASSERT_NE(scene->createJoint(desc), nullptr);
    Run(0.5f);
    const float dropHeavy = 2.0f - heavy->getGlobalPosition().y;
    const float riseLight = light->getGlobalPosition().y - 2.0f;
    EXPECT_GT(dropHeavy, 0.05f);
    // With the length fixed, the heavy body's drop counts twice: if it sinks 0.1, the light one
    // must rise 0.2. It is pulled up with twice the rope's tension, so it sinks only if it has
    // more than twice the light one's mass.
    EXPECT_NEAR(riseLight, 2.0f * dropHeavy, 0.03f);
}

TEST_F(NxJointTest, AJointBreaksPastItsForceAndIsReportedOnce)
{
    NxActor* weight = Weight({0, 4, 0});
    auto desc = Describe<NxSphericalJointDesc>(weight, nullptr, {0, 5, 0}, {0, 0, 1});
    desc.maxForce = 5.0f;  // below the weight's 9.8
    NxJoint* joint = scene->createJoint(desc);
    ASSERT_NE(joint, nullptr);
    // With the answer false, the broken joint stays in the scene and can still be asked for its
    // state; with true, further down, the scene drops it.
    breakNotify.answer = false;
    Run(0.5f);
    ASSERT_EQ(breakNotify.breaks.size(), 1u);
    EXPECT_EQ(breakNotify.breaks[0].first, joint);
    // The bound is a force times a time, 5 over 1/120 of a second or about 0.042, not the force
    // limit itself.
    EXPECT_GT(breakNotify.breaks[0].second, 5.0f / 120.0f);
    EXPECT_EQ(joint->getState(), NX_JS_BROKEN);
    EXPECT_EQ(scene->getNbJoints(), 1u);
    // Half a second of free fall is about 1.2, from 4 to about 2.8, so the weight was let go early
    // in the run.
    EXPECT_LT(weight->getGlobalPosition().y, 3.5f);

    NxActor* other = Weight({3, 4, 0});
    auto strong = Describe<NxFixedJointDesc>(other, nullptr, {3, 4, 0}, {0, 0, 1});
    strong.maxForce = 5.0f;
    ASSERT_NE(scene->createJoint(strong), nullptr);
    breakNotify.answer = true;
    Run(0.5f);
    // Two in total: the first joint, still in the scene and broken, was not reported again while
    // the second one broke.
    EXPECT_EQ(breakNotify.breaks.size(), 2u);
    // The one left is the first joint; the second was removed when it broke.
    EXPECT_EQ(scene->getNbJoints(), 1u);
}

TEST_F(NxJointTest, AFixedJointBreaksPastItsTorqueAboutTheAnchor)
{
    // A 1 kg weight held one unit beside the anchor: 9.8 about the anchor.
    struct TCase
    {
        NxReal maxTorque;
        bool breaks;
    };
    const TCase cases[] = {{12.0f, false}, {8.0f, true}};
    float z = 0;
    for (const TCase& c : cases)
    {
        z += 5.0f;
        NxActor* weight = Weight({1, 4, z});
        auto desc = Describe<NxFixedJointDesc>(weight, nullptr, {0, 4, z}, {0, 0, 1});
        // Above the weight's 9.8, so only the torque limit can decide: 12 holds the 9.8 about the
        // anchor, 8 does not.
        desc.maxForce = 20.0f;
        desc.maxTorque = c.maxTorque;
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);
        breakNotify.breaks.clear();
        Run(0.5f);
        EXPECT_EQ(breakNotify.breaks.size(), c.breaks ? 1u : 0u) << c.maxTorque;
    }
}

TEST_F(NxJointTest, AStrongJointHoldsAndSavesIntoItsDescriptor)
{
    NxActor* weight = Weight({0, 4, 0});
    auto desc = Describe<NxFixedJointDesc>(weight, nullptr, {0, 4.5f, 0}, {0, 0, 1});
    desc.maxForce = 50.0f;
    NxJoint* joint = scene->createJoint(desc);
    ASSERT_NE(joint, nullptr);
    joint->userData = &desc;
    Run(1.0f);
    EXPECT_TRUE(breakNotify.breaks.empty());
    EXPECT_NEAR(weight->getGlobalPosition().y, 4.0f, 0.01f);
    NxFixedJointDesc saved;
    joint->saveToDesc(saved);
    EXPECT_EQ(saved.maxForce, 50.0f);
    EXPECT_EQ(saved.actor[0], weight);
    EXPECT_EQ(saved.userData, &desc);
    NxRevoluteJointDesc wrong;
    output.errors.clear();
    // A descriptor of another joint type must be refused with a single error.
    EXPECT_FALSE(joint->loadFromDesc(wrong));
    EXPECT_EQ(output.errors.size(), 1u);
    // Set only after the last Run: the held weight's 9.8 is above this force of 1, so a further
    // step could break the joint.
    joint->setBreakable(1.0f, 2.0f);
    NxReal force = 0, torque = 0;
    joint->getBreakable(force, torque);
    EXPECT_EQ(force, 1.0f);
    EXPECT_EQ(torque, 2.0f);
}

TEST_F(NxJointTest, AD6PositionDriveMovesTheBodyToTheTarget)
{
    scene->setGravity({0, 0, 0});
    NxActor* body = Weight({0, 3, 0});
    auto desc = Describe<NxD6JointDesc>(body, nullptr, {0, 3, 0}, {1, 0, 0});
    // With the turning locked, the body's frame stays in line with the world's, so the offsets
    // below can be read straight off the world axes.
    desc.twistMotion = desc.swing1Motion = desc.swing2Motion = NX_D6JOINT_MOTION_LOCKED;
    for (NxJointDriveDesc* drive : {&desc.xDrive, &desc.yDrive, &desc.zDrive})
        drive->driveType = NX_D6JOINT_DRIVE_POSITION, drive->spring = 200.0f, drive->damping = 20.0f;
    auto* joint = static_cast<NxD6Joint*>(scene->createJoint(desc));
    ASSERT_NE(joint, nullptr);
    // The world's frame is driven to (-0.5, 0.25, 0) in the body's: the
    // body goes to the opposite offset from the anchor.
    joint->setDrivePosition({-0.5f, 0.25f, 0});
    // For 1 kg, a spring of 200 and damping of 20 make the swing die out at about 10 per second,
    // so three seconds are ample to settle.
    Run(3.0f);
    const NxVec3 p = body->getGlobalPosition();
    EXPECT_NEAR(p.x, 0.5f, 0.02f);
    EXPECT_NEAR(p.y, 2.75f, 0.02f);
    EXPECT_NEAR(p.z, 0.0f, 0.02f);
}

TEST_F(NxJointTest, ALimitPlaneWithRestitutionBouncesThePointBack)
{
    scene->setGravity({0, 0, 0});
    NxActor* slider = Weight({0, 3, 0});
    NxJoint* joint = scene->createJoint(Describe<NxPrismaticJointDesc>(slider, nullptr, {0, 3, 0}, {1, 0, 0}));
    ASSERT_NE(joint, nullptr);
    joint->setLimitPoint({0, 3, 0}, false);
    ASSERT_TRUE(joint->addLimitPlane({-1, 0, 0}, {0.5f, 3, 0}, 1.0f));
    slider->setLinearVelocity({2, 0, 0});
    // At speed 2 the point reaches the plane at 0.5 after a quarter of a second. Restitution 1
    // sends it back at full speed for the other quarter, to about its start.
    Run(0.5f);
    EXPECT_NEAR(slider->getLinearVelocity().x, -2.0f, 0.2f);
    EXPECT_LT(slider->getGlobalPosition().x, 0.5f);
}

TEST_F(NxJointTest, AD6SlerpDriveTurnsTheBodyToTheDriveOrientation)
{
    scene->setGravity({0, 0, 0});
    NxActor* body = Weight({0, 3, 0});
    auto desc = Describe<NxD6JointDesc>(body, nullptr, {0, 3, 0}, {1, 0, 0});
    desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
    desc.flags = NX_D6JOINT_SLERP_DRIVE;
    desc.slerpDrive.driveType = NX_D6JOINT_DRIVE_POSITION;
    desc.slerpDrive.spring = 5.0f;
    desc.slerpDrive.damping = 0.5f;
    auto* joint = static_cast<NxD6Joint*>(scene->createJoint(desc));
    ASSERT_NE(joint, nullptr);
    // A quarter turn about the joint's z axis (the world's z): the world's
    // frame turns by it against the body's, the body by its opposite.
    const float h = 0.7853982f / 2;
    // A quaternion holds half the angle: the turn of 0.7853982 radians goes in as the sine and
    // cosine of 0.3927.
    joint->setDriveOrientation(NxQuat(0, 0, std::sin(h), std::cos(h)));
    Run(4.0f);
    const NxMat33 m = body->getGlobalOrientation();
    EXPECT_NEAR(std::atan2(m(1, 0), m(0, 0)), -0.7853982f, 0.02f);
    EXPECT_NEAR(body->getGlobalPosition().x, 0.0f, 1e-3f);
}

TEST_F(NxJointTest, ASphericalJointSpringLetsTheWeightSagByItsStiffness)
{
    NxActor* weight = Weight({0, 4, 0});
    auto desc = Describe<NxSphericalJointDesc>(weight, nullptr, {0, 4, 0}, {0, 0, 1});
    desc.flags = NX_SJF_JOINT_SPRING_ENABLED;
    desc.jointSpring.spring = 98.0f;
    desc.jointSpring.damper = 5.0f;
    ASSERT_NE(scene->createJoint(desc), nullptr);
    Run(3.0f);
    // 1 kg pulls 9.8 against 98 per unit: a sag of 0.1.
    EXPECT_NEAR(weight->getGlobalPosition().y, 3.9f, 0.01f);
}

TEST_F(NxJointTest, ReleasingAnActorUnbindsItsJoints)
{
    NxActor* weight = Weight({0, 4, 0});
    NxJoint* joint = scene->createJoint(Describe<NxSphericalJointDesc>(weight, nullptr, {0, 5, 0}, {0, 0, 1}));
    ASSERT_NE(joint, nullptr);
    scene->releaseActor(*weight);
    // The joint outlives its actor: its pointer stays usable, stepping the scene with it must
    // work, and it still has to be released by hand before the count reaches 0.
    EXPECT_EQ(joint->getState(), NX_JS_UNBOUND);
    Run(0.1f);
    scene->releaseJoint(*joint);
    EXPECT_EQ(scene->getNbJoints(), 0u);
}

}  // namespace
