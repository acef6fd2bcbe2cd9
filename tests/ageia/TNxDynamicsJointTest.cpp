/*
 * Builds joints of many kinds, runs frames and checks that bodies move only where the joint lets
 * them. Each test places bodies and a joint node, fills the joint's record through Descriptor or a
 * setter, and calls OnClusterLoad to build the joint. It then pushes the bodies with a velocity, a
 * motor, a drive or gravity. After the load, setters act on the built joint, and Saved reads back
 * its description. Limits are given in radians, while GetAngle answers in degrees.
 */
#include "ageia/TNxDynamicsJoint.h"

#include "JointFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

TEST_F(JointTest, ARevolutePendulumSwingsAboutTheNodesZWithinItsLimit)
{
    TNxDynamicsBody& weight = Weight(0, 4, 0);
    TNxDynamicsJoint& joint = MakeJoint(TDynamicsJoint::KindRevolute, 0, 5, 0, &weight);
    auto& desc = joint.Descriptor<NxRevoluteJointDesc>();
    desc.flags = NX_RJF_LIMIT_ENABLED;
    desc.limit.low.value = -0.5f;
    desc.limit.high.value = 0.5f;
    dynamics->OnClusterLoad();
    ASSERT_NE(joint.joint, nullptr);
    EXPECT_EQ(joint.GetState(), NX_JS_SIMULATING);
    // Fast enough to reach the limit of 0.5 radians, so the limit has to be what ends the swing.
    weight.SetLinearVelocity(TVector(6, 0, 0, 0));
    float largest = 0;
    for (int frame = 0; frame < 60; ++frame)
    {
        RunFrames(1);
        const TVector p = Position(weight);
        // The weight hangs one unit below the node, and the joint must hold that distance in each
        // frame.
        EXPECT_NEAR(Distance(p, TVector(0, 5, 0, 1)), 1.0f, 0.02f);
        EXPECT_NEAR(p.z, 0.0f, 1e-3f);
        // The angle is measured from straight down, so it is 0 at the start and grows towards +x.
        // The joint's own angle is compared after conversion to degrees.
        const float swing = std::atan2(p.x, 5.0f - p.y);
        EXPECT_NEAR(joint.GetAngle(), swing * 57.29578f, 0.5f);
        largest = std::max(largest, std::abs(swing));
    }
    // The lower bound shows that the weight got to the limit, the upper one that it hardly passed
    // it.
    EXPECT_GT(largest, 0.45f);
    EXPECT_LT(largest, 0.53f);
    const TVector anchor = joint.GetGlobalAnchor();
    EXPECT_NEAR(Distance(anchor, TVector(0, 5, 0, 1)), 0.0f, 0.02f);
    EXPECT_EQ(anchor.w, 1.0f);
    EXPECT_NEAR(joint.GetGlobalAxis().z, 1.0f, 1e-5f);
}

TEST_F(JointTest, ARevoluteMotorTurnsAWheel)
{
    TNxDynamicsBody& wheel = Weight(0, 5, 0);
    wheel.SetFlags(0x1);  // no gravity
    TNxDynamicsJoint& joint = MakeJoint(TDynamicsJoint::KindRevolute, 0, 5, 0, &wheel);
    auto& desc = joint.Descriptor<NxRevoluteJointDesc>();
    desc.flags = NX_RJF_MOTOR_ENABLED;
    desc.motor.maxForce = 10.0f;
    dynamics->OnClusterLoad();
    // Sets only the target speed. The -1 for the force keeps the 10 from the record, without which
    // the motor could not turn the wheel.
    joint.SetMotor(3.0f, -1, -1);
    RunFrames(30);
    EXPECT_NEAR(wheel.GetAngularVelocity().z, 3.0f, 0.05f);
    EXPECT_NEAR(joint.GetVelocity(), 3.0f, 0.05f);
    // In degrees, so a little over half a radian.
    EXPECT_GT(joint.GetAngle(), 30.0f);
}

// A slider along the node's z on a kinematic base stops at the limits,
// whether they were set on the record or on the built joint.
TEST_F(JointTest, APrismaticBodySlidesAlongTheAxisAndStopsAtItsLimits)
{
    for (bool built : {false, true})
    {
        SCOPED_TRACE(built ? "built" : "record");
        // The first round's bodies are still in the scene, so the second is built 10 units along
        // x: built counts as 0 or 1 in the product.
        TNxDynamicsBody& base = Weight(10.0f * built, 3, -1);
        // A kinematic base isn't pushed back by the slider, so world positions can be compared
        // directly.
        base.SetDynamic(0);
        TNxDynamicsBody& slider = Weight(10.0f * built, 3, 0);
        TNxDynamicsJoint& joint = MakeJoint(TDynamicsJoint::KindPrismatic, 10.0f * built, 3, 0, &base, &slider);
        if (!built)
            joint.SetLimits(-0.5f, 1.0f);
        dynamics->OnClusterLoad();
        ASSERT_NE(joint.joint, nullptr);
        if (built)
            joint.SetLimits(-0.5f, 1.0f);
        // The x and y parts must be taken up by the joint. Only the 3 along z may carry the
        // slider, until it stops at 1.
        slider.SetLinearVelocity(TVector(1, 2, 3, 0));
        RunFrames(90);
        TVector p = Position(slider);
        EXPECT_NEAR(p.x, 10.0f * built, 1e-3f);
        EXPECT_NEAR(p.y, 3.0f, 1e-3f);
        EXPECT_NEAR(p.z, 1.0f, 0.03f);
        // Sent back from the upper limit, it has to cross 1.5 units to the lower one at -0.5.
        slider.SetLinearVelocity(TVector(0, 0, -3, 0));
        RunFrames(90);
        p = Position(slider);
        EXPECT_NEAR(p.z, -0.5f, 0.03f);
    }
}

TEST_F(JointTest, JointsOfTheFreerKindsKeepTheirConstraints)
{
    struct TCase
    {
        const char* name;
        int kind;
        // The anchor's world point on the body, relative to the joint node,
        // checked each frame.
        std::function<void(const TVector&)> check;
    };
    // Each check names the axes its kind holds: both across the line, the one out of the plane, or
    // all three.
    const TCase cases[] = {
        {"cylindrical", TDynamicsJoint::KindCylindrical,
         [](const TVector& a) { EXPECT_NEAR(std::hypot(a.x, a.y), 0.0f, 0.02f); }},
        {"point on line", TDynamicsJoint::KindPointOnLine,
         [](const TVector& a) { EXPECT_NEAR(std::hypot(a.x, a.y), 0.0f, 0.02f); }},
        {"point in plane", TDynamicsJoint::KindPointInPlane, [](const TVector& a) { EXPECT_NEAR(a.z, 0.0f, 0.02f); }},
        {"spherical", TDynamicsJoint::KindSpherical,
         [](const TVector& a) { EXPECT_NEAR(Distance(a, TVector(0, 0, 0, 1)), 0.0f, 0.02f); }},
    };
    float x = 0;
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        x += 10.0f;
        TNxDynamicsBody& weight = Weight(x, 4, 0);
        TNxDynamicsJoint& joint = MakeJoint(c.kind, x, 5, 0, &weight);
        dynamics->OnClusterLoad();
        ASSERT_NE(joint.joint, nullptr);
        // The push has parts along x and z, so each kind is pushed against what it holds as well
        // as along what it frees.
        weight.SetLinearVelocity(TVector(2, 0, 1.5f, 0));
        const TVector start = Position(weight);
        for (int frame = 0; frame < 40; ++frame)
        {
            RunFrames(1);
            TVector anchor = joint.GetGlobalAnchor();
            // Made relative to the joint node at (x, 5, 0). z needs no change.
            anchor.x -= x, anchor.y -= 5.0f;
            c.check(anchor);
        }
        // Guards against a joint that passes the checks merely because nothing moves.
        EXPECT_GT(Distance(Position(weight), start), 0.3f);
        // Angle and velocity answer 0 for these kinds, even while the body is moving.
        EXPECT_EQ(joint.GetAngle(), 0.0f);
        EXPECT_EQ(joint.GetVelocity(), 0.0f);
        joint.pNode->Enable(TNode::Off, TNode::Own);
    }
}

TEST_F(JointTest, AD6BodyIsDrivenToTheGivenOffset)
{
    TNxDynamicsBody& body = Weight(0, 3, 0);
    body.SetFlags(0x1);
    TNxDynamicsJoint& joint = MakeJoint(TDynamicsJoint::KindD6, 0, 3, 0, &body);
    auto& desc = joint.Descriptor<NxD6JointDesc>();
    // With all rotation locked the body can't turn, so the offset in its own axes can be compared
    // with world positions.
    desc.twistMotion = desc.swing1Motion = desc.swing2Motion = NX_D6JOINT_MOTION_LOCKED;
    for (NxJointDriveDesc* drive : {&desc.xDrive, &desc.yDrive, &desc.zDrive})
        drive->driveType = NX_D6JOINT_DRIVE_POSITION;
    dynamics->OnClusterLoad();
    // A position drive pulls through its spring, so each of the three gets one before the target
    // is set.
    for (int selector : {10, 11, 12})
        joint.SetSpring(200.0f, 20.0f, -1.0f, selector);
    joint.SetDrivePosition(TVector(0.5f, -0.25f, 0.3f, 1));
    // The target is stored with its sign turned: (0.5, -0.25, 0.3) becomes (-0.5, 0.25, -0.3).
    EXPECT_EQ(Saved<NxD6JointDesc>(joint).drivePosition, NxVec3(-0.5f, 0.25f, -0.3f));
    RunFrames(180);
    // The world's frame is driven to -v in the body's: the body goes to v.
    const TVector p = Position(body);
    EXPECT_NEAR(p.x, 0.5f, 0.02f);
    EXPECT_NEAR(p.y, 2.75f, 0.02f);
    EXPECT_NEAR(p.z, 0.3f, 0.02f);
}

TEST_F(JointTest, ADistanceJointStaysBetweenItsMinimumAndMaximum)
{
    TNxDynamicsBody& weight = Weight(0, 3.5f, 0);
    TNxDynamicsJoint& joint = MakeJoint(TDynamicsJoint::KindDistance, 0, 5, 0, &weight);
    joint.Descriptor<NxDistanceJointDesc>().flags = NX_DJF_MIN_DISTANCE_ENABLED | NX_DJF_MAX_DISTANCE_ENABLED;
    // Before the load the limits go to the record, the low one as the minimum and the high one as
    // the maximum distance.
    joint.SetLimits(1.0f, 2.0f);
    EXPECT_EQ(joint.Descriptor<NxDistanceJointDesc>().minDistance, 1.0f);
    EXPECT_EQ(joint.Descriptor<NxDistanceJointDesc>().maxDistance, 2.0f);
    dynamics->OnClusterLoad();
    // The anchors: the node's position on both sides; the weight's anchor is
    // 1.5 above its centre.
    for (int frame = 0; frame < 60; ++frame)
    {
        RunFrames(1);
        EXPECT_LT(Distance(joint.GetGlobalAnchor(), TVector(0, 5, 0, 1)), 2.03f);
    }
    // At full length the weight's anchor hangs at 5 - 2 = 3 and its centre 1.5 lower, at 1.5.
    EXPECT_NEAR(Position(weight).y, 3.5f - 2.0f, 0.05f);
    // Now set on the built joint. The shorter maximum pulls the weight up: 5 - 1 - 1.5 = 2.5.
    joint.SetLimits(0.5f, 1.0f);
    EXPECT_EQ(Saved<NxDistanceJointDesc>(joint).maxDistance, 1.0f);
    RunFrames(60);
    EXPECT_NEAR(Position(weight).y, 2.5f, 0.05f);
}

TEST_F(JointTest, PulleyBodiesMoveAgainstEachOtherByTheRatio)
{
    TNxDynamicsBody& light = Weight(-1, 2, 0);
    TNxDynamicsBody& heavy = Weight(1, 2, 0);
    heavy.SetMass(3.0f);
    TNxDynamicsJoint& joint = MakeJoint(TDynamicsJoint::KindPulley, 0, 2, 0, &light, &heavy);
    auto& desc = joint.Descriptor<NxPulleyJointDesc>();
    desc.pulley[0] = NxVec3(-1, 5, 0);
    desc.pulley[1] = NxVec3(1, 5, 0);
    desc.ratio = 2.0f;
    // The joint keeps the first rope plus the ratio times the second constant. Both ropes run from
    // y = 5 to y = 2, so this is 3 + 2 * 3 = 9.
    desc.distance = 3.0f + 2.0f * 3.0f;
    desc.flags = NX_PJF_IS_RIGID;
    dynamics->OnClusterLoad();
    ASSERT_NE(joint.joint, nullptr);
    // The ropes hang from the bodies' centres.
    auto saved = Saved<NxPulleyJointDesc>(joint);
    // The length of 9 was worked out from the centres, so both anchors are moved there in the
    // built joint before any frame runs.
    saved.localAnchor[0] = saved.localAnchor[1] = NxVec3();
    ASSERT_TRUE(joint.joint->loadFromDesc(saved));
    RunFrames(30);
    const float dropHeavy = 2.0f - Position(heavy).y;
    const float riseLight = Position(light).y - 2.0f;
    EXPECT_GT(dropHeavy, 0.05f);
    // When the heavy body drops by d its rope grows by d, which counts double, so the light one's
    // rope must shorten by 2d.
    EXPECT_NEAR(riseLight, 2.0f * dropHeavy, 0.03f);

    // The pulley's motor, through its descriptor.
    joint.SetMotor(1.0f, 50.0f, 0);
    EXPECT_EQ(Saved<NxPulleyJointDesc>(joint).motor.velTarget, 1.0f);
    EXPECT_EQ(Saved<NxPulleyJointDesc>(joint).motor.maxForce, 50.0f);
}

TEST_F(JointTest, AFixedJointIsBuiltAtTheCurrentPosesOtherKindsAtTheAttachedOnes)
{
    for (int kind : {TDynamicsJoint::KindFixed, TDynamicsJoint::KindSpherical})
    {
        SCOPED_TRACE(kind);
        // The kind's number also serves as the spacing, which keeps the two cases apart in the
        // scene.
        TNxDynamicsBody& weight = Weight(20.0f * kind, 4, 0);
        TNxDynamicsJoint& joint = MakeJoint(kind, 20.0f * kind, 5, 0, &weight);
        // The body moves after it was attached.
        weight.pNode->SetLocalTransform(Translation(20.0f * kind + 1, 4, 0), TName());
        dynamics->OnClusterLoad();
        ASSERT_NE(joint.joint, nullptr);
        // The body stays where it is.
        EXPECT_NEAR(Position(weight).x, 20.0f * kind + 1, 1e-5f);
        // The anchor is read from the joint's record once the joint is released.
        joint._ReleaseJoint();
        const NxVec3 local = joint.Descriptor<NxJointDesc>().localAnchor[0];
        if (kind == TDynamicsJoint::KindFixed)
            EXPECT_NEAR(local.x, -1.0f, 1e-5f);
        else
            EXPECT_NEAR(local.x, 0.0f, 1e-5f);
        // The move was along x only, so in both cases the anchor is 5 - 4 = 1 above the centre.
        EXPECT_NEAR(local.y, 1.0f, 1e-5f);
    }
}

} // namespace
