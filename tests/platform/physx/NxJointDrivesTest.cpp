#include "JointFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Springs, drives and the linear limit that joints simulate on rows of
// their own.
class NxJointDrivesTest : public JointFixture
{
};

}  // namespace

TEST_F(NxJointDrivesTest, AD6PositionDrivePushesNoHarderThanItsForceLimit)
{
    // A stiff drive holds a 1 kg weight up at the anchor; below the weight's
    // 9.8 N the drive gives way and the weight falls with what is left.
    struct TCase
    {
        NxReal forceLimit;
        NxReal fall;
    };
    const float seconds = 1.0f;
    for (const TCase& c : {TCase{NX_MAX_REAL, 0.0f}, TCase{20.0f, 0.0f},
                           TCase{5.0f, 0.5f * (9.8f - 5.0f) * seconds * seconds}})
    {
        SCOPED_TRACE(c.forceLimit);
        NxActor* body = Weight({0, 3, 0});
        auto desc = Describe<NxD6JointDesc>(body, nullptr, {0, 3, 0}, {1, 0, 0});
        desc.xMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
        desc.twistMotion = desc.swing1Motion = desc.swing2Motion = NX_D6JOINT_MOTION_LOCKED;
        desc.yDrive.driveType = NX_D6JOINT_DRIVE_POSITION;
        desc.yDrive.spring = 5000.0f;
        desc.yDrive.damping = 100.0f;
        desc.yDrive.forceLimit = c.forceLimit;
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);
        Run(seconds);
        EXPECT_NEAR(3.0f - body->getGlobalPosition().y, c.fall, 0.05f);
        scene->releaseJoint(*joint);
        scene->releaseActor(*body);
    }
}

TEST_F(NxJointDrivesTest, AD6VelocityTargetMovesTheBodyAlikeWithOrWithoutAPositionDrive)
{
    // A damping-only position drive chases the velocity target as the
    // velocity drive does: the body moves along the axis at that velocity.
    scene->setGravity({0, 0, 0});
    const NxVec3 velocity(1.5f, 0, 0);
    for (NxU32 type : {NxU32(NX_D6JOINT_DRIVE_VELOCITY), NxU32(NX_D6JOINT_DRIVE_VELOCITY | NX_D6JOINT_DRIVE_POSITION)})
    {
        SCOPED_TRACE(type);
        NxActor* body = Weight({0, 3, 0});
        auto desc = Describe<NxD6JointDesc>(body, nullptr, {0, 3, 0}, {1, 0, 0});
        desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
        desc.twistMotion = desc.swing1Motion = desc.swing2Motion = NX_D6JOINT_MOTION_LOCKED;
        desc.xDrive.driveType = type;
        desc.xDrive.damping = 50.0f;
        desc.xDrive.forceLimit = 100.0f;
        desc.driveLinearVelocity = velocity;
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);
        Run(1.0f);
        EXPECT_NEAR(body->getLinearVelocity().x, velocity.x, 0.02f);
        scene->releaseJoint(*joint);
        scene->releaseActor(*body);
    }
}

TEST_F(NxJointDrivesTest, AD6LinearLimitOverTwoAxesIsARadius)
{
    // A box free to move in y and z within the limit is sent off from the
    // anchor in a direction; it stops where it is the radius away.
    scene->setGravity({0, 0, 0});
    const NxReal radius = 0.5f;
    const NxReal diagonal = std::sqrt(0.5f);
    for (const NxVec3& direction : {NxVec3(0, 1, 0), NxVec3(0, diagonal, diagonal), NxVec3(0, 0.6f, -0.8f)})
    {
        SCOPED_TRACE(testing::Message() << direction.y << " " << direction.z);
        NxActor* body = Weight({0, 3, 0});
        auto desc = Describe<NxD6JointDesc>(body, nullptr, {0, 3, 0}, {1, 0, 0});
        desc.xMotion = NX_D6JOINT_MOTION_LOCKED;
        desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LIMITED;
        desc.twistMotion = desc.swing1Motion = desc.swing2Motion = NX_D6JOINT_MOTION_LOCKED;
        desc.linearLimit.value = radius;
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);
        body->setLinearVelocity(direction * 2.0f);
        Run(1.0f);
        const NxVec3 offset = body->getGlobalPosition() - NxVec3(0, 3, 0);
        EXPECT_NEAR(offset.y, direction.y * radius, 0.01f);
        EXPECT_NEAR(offset.z, direction.z * radius, 0.01f);
        EXPECT_NEAR(offset.x, 0.0f, 1e-3f);
        scene->releaseJoint(*joint);
        scene->releaseActor(*body);
    }
}

TEST_F(NxJointDrivesTest, SphericalTwistAndSwingSpringsTurnTheBodyBackToTheirTarget)
{
    // A box on a ball joint at its centre, the joint axis the world's x, is
    // set turning about x (a twist) or about z (a swing); a spring turns it
    // to its target, without one it keeps turning.
    scene->setGravity({0, 0, 0});
    struct TCase
    {
        NxU32 flags;
        NxReal target;
        NxVec3 spin;
    };
    for (const TCase& c : {TCase{NX_SJF_TWIST_SPRING_ENABLED, 0.0f, {2, 0, 0}},
                           TCase{NX_SJF_TWIST_SPRING_ENABLED, 0.5f, {0, 0, 0}},
                           TCase{NX_SJF_SWING_SPRING_ENABLED, 0.0f, {0, 0, 2}},
                           TCase{0, 0.0f, {2, 0, 0}}})
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " target " << c.target);
        NxActor* body = Weight({0, 3, 0});
        auto desc = Describe<NxSphericalJointDesc>(body, nullptr, {0, 3, 0}, {1, 0, 0});
        desc.flags = c.flags;
        for (NxSpringDesc* spring : {&desc.twistSpring, &desc.swingSpring})
            spring->spring = 1.0f, spring->damper = 0.1f, spring->targetValue = c.target;
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);
        body->setAngularVelocity(c.spin);
        Run(3.0f);
        const NxMat33 m = body->getGlobalOrientation();
        if (c.flags == 0)
        {
            // Only the body's angular damping slows it.
            EXPECT_GT(body->getAngularVelocity().x, c.spin.x * 0.5f);
        }
        else
        {
            EXPECT_NEAR(body->getAngularVelocity().magnitude(), 0.0f, 0.02f);
            EXPECT_NEAR(std::atan2(m(2, 1), m(1, 1)), c.flags == NX_SJF_TWIST_SPRING_ENABLED ? c.target : 0, 0.01f);
            EXPECT_NEAR(std::atan2(m(1, 0), m(0, 0)), 0.0f, 0.01f);
        }
        EXPECT_NEAR((body->getGlobalPosition() - NxVec3(0, 3, 0)).magnitude(), 0.0f, 1e-3f);
        scene->releaseJoint(*joint);
        scene->releaseActor(*body);
    }
}

TEST_F(NxJointDrivesTest, AD6JointHeldUpByItsDriveBreaksPastItsForce)
{
    // The drive alone carries the 1 kg weight's 9.8 N.
    breakNotify.answer = false;
    for (const NxReal maxForce : {5.0f, 20.0f})
    {
        SCOPED_TRACE(maxForce);
        NxActor* weight = Weight({0, 3, 0});
        auto desc = Describe<NxD6JointDesc>(weight, nullptr, {0, 3, 0}, {1, 0, 0});
        desc.xMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
        desc.twistMotion = desc.swing1Motion = desc.swing2Motion = NX_D6JOINT_MOTION_LOCKED;
        desc.yDrive.driveType = NX_D6JOINT_DRIVE_POSITION;
        desc.yDrive.spring = 5000.0f;
        desc.yDrive.damping = 100.0f;
        desc.maxForce = maxForce;
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);
        Run(0.5f);
        EXPECT_EQ(joint->getState(), maxForce < 9.8f ? NX_JS_BROKEN : NX_JS_SIMULATING);
        scene->releaseJoint(*joint);
        scene->releaseActor(*weight);
    }
}

TEST_F(NxJointDrivesTest, AD6SlerpDriveTurnsTheBodyAboutOneAxisToItsTarget)
{
    // Two radians about a diagonal: the cube turns about that axis all the
    // way (its inertia is the same about every axis) and ends at the
    // target's opposite, the world's frame being turned by it against the
    // body's.
    scene->setGravity({0, 0, 0});
    NxActor* body = Weight({0, 3, 0});
    auto desc = Describe<NxD6JointDesc>(body, nullptr, {0, 3, 0}, {1, 0, 0});
    desc.xMotion = desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LOCKED;
    desc.flags = NX_D6JOINT_SLERP_DRIVE;
    desc.slerpDrive.driveType = NX_D6JOINT_DRIVE_POSITION;
    desc.slerpDrive.spring = 5.0f;
    desc.slerpDrive.damping = 0.5f;
    const NxReal angle = 2.0f;
    const NxVec3 axis = NxVec3(1, 1, 1) * (1 / std::sqrt(3.0f));
    const NxReal s = std::sin(angle / 2);
    desc.driveOrientation = NxQuat(axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2));
    ASSERT_NE(scene->createJoint(desc), nullptr);
    NxReal widest = 0;  // the largest share of the spin off the axis
    for (int frame = 0; frame < 240; ++frame)
    {
        Run(1.0f / 60.0f);
        const NxVec3 spin = body->getAngularVelocity();
        if (spin.magnitude() > 0.05f)
            widest = std::max(widest, (spin - axis * spin.dot(axis)).magnitude() / spin.magnitude());
    }
    EXPECT_LT(widest, 0.02f);
    // Turned by -angle about the axis: any vector across it turns so.
    const NxVec3 across = NxVec3(1, -1, 0) * (1 / std::sqrt(2.0f));
    const NxVec3 turned = body->getGlobalOrientation() * across;
    EXPECT_NEAR(turned.dot(axis), 0.0f, 0.01f);
    EXPECT_NEAR(turned.dot(across), std::cos(angle), 0.01f);
    EXPECT_NEAR(turned.dot(axis.cross(across)), -std::sin(angle), 0.01f);
}
