/*
 * Checks what a joint record does when it is operated on. Most tests place bodies with Weight,
 * make a joint with MakeJoint and call OnClusterLoad, which builds the SDK joint from the record;
 * the operation under test follows. Results are read back from the record's descriptor through
 * Saved, from the SDK joint itself, or from where the bodies are after RunFrames. Calls made
 * before OnClusterLoad can only touch the record, and several tests use that to compare the
 * unbuilt with the built joint.
 */
#include "ageia/TNxDynamicsJoint.h"

#include "JointFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <functional>
#include <tuple>
#include <vector>

namespace {

// A matrix's translation.
std::vector<float> At(const TMatrix& m)
{
    // Row 3 of the matrix, elements 12 to 14, holds the translation; it is the row that SetRow(3,
    // ...) fills in a later test.
    return {m.m[12], m.m[13], m.m[14]};
}

// The record outlives its SDK joint: switching the node off releases the SDK joint, and switching
// it on builds another from the descriptor, motor included.
TEST_F(JointTest, ADisabledNodeHasNoSdkJointAndReleasingKeepsTheMotor)
{
    TNxDynamicsBody& wheel = Weight(0, 5, 0);
    TNxDynamicsJoint& joint = MakeJoint(TDynamicsJoint::KindRevolute, 0, 5, 0, &wheel);
    auto& desc = joint.Descriptor<NxRevoluteJointDesc>();
    // The motor is set up in the descriptor before the load, because the SDK joint is built from
    // it.
    desc.flags = NX_RJF_MOTOR_ENABLED;
    desc.motor.maxForce = 10.0f;
    desc.motor.freeSpin = 1;
    joint.pNode->Enable(TNode::Off, TNode::Own);
    dynamics->OnClusterLoad();
    EXPECT_EQ(joint.joint, nullptr);
    EXPECT_EQ(joint.GetState(), 0);
    EXPECT_EQ(joint.GetAngle(), 0.0f);

    joint.pNode->Enable(TNode::On, TNode::Own);
    ASSERT_NE(joint.joint, nullptr);
    EXPECT_EQ(dynamics->GetScene()->getNbJoints(), 1u);
    // Only the velocity target changes.
    joint.SetMotor(2.5f, -1, -1);
    NxMotorDesc motor;
    joint.joint->is<NxRevoluteJoint>()->getMotor(motor);
    EXPECT_EQ(motor.velTarget, 2.5f);
    EXPECT_EQ(motor.maxForce, 10.0f);
    EXPECT_EQ(motor.freeSpin, 1u);
    // Zero is a value here, not a request to keep the old one: free spin goes from 1 to 0, while
    // the -1 passed before left it at 1.
    joint.SetMotor(2.5f, 4.0f, 0);
    joint.joint->is<NxRevoluteJoint>()->getMotor(motor);
    EXPECT_EQ(motor.maxForce, 4.0f);
    EXPECT_EQ(motor.freeSpin, 0u);

    joint.pNode->Enable(TNode::Off, TNode::Own);
    EXPECT_EQ(joint.joint, nullptr);
    EXPECT_EQ(dynamics->GetScene()->getNbJoints(), 0u);
    // The test never wrote 2.5 into the descriptor, only passed it to SetMotor. Finding it here
    // shows that the target has reached the record by the time the SDK joint is gone, so the next
    // joint can start with it.
    EXPECT_EQ(desc.motor.velTarget, 2.5f);
    joint.pNode->Enable(TNode::On, TNode::Own);
    ASSERT_NE(joint.joint, nullptr);
    RunFrames(30);
    EXPECT_NEAR(wheel.GetAngularVelocity().z, 2.5f, 0.05f);
}

TEST_F(JointTest, SetSpringChangesTheSpringOfTheType)
{
    struct TCase
    {
        int kind;
        // The spring sits in a different descriptor type for each kind, and the spherical one
        // calls it jointSpring, so each case brings its own reader.
        std::function<NxSpringDesc(TNxDynamicsJoint&)> spring;
    };
    const TCase cases[] = {
        {TDynamicsJoint::KindRevolute, [](auto& j) { return Saved<NxRevoluteJointDesc>(j).spring; }},
        {TDynamicsJoint::KindSpherical, [](auto& j) { return Saved<NxSphericalJointDesc>(j).jointSpring; }},
        {TDynamicsJoint::KindDistance, [](auto& j) { return Saved<NxDistanceJointDesc>(j).spring; }},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // The kind number spreads the cases along x: the revolute joint, kind 8, hangs at x = 80,
        // so the weights do not touch each other.
        TNxDynamicsBody& weight = Weight(10.0f * c.kind, 4, 0);
        TNxDynamicsJoint& joint = MakeJoint(c.kind, 10.0f * c.kind, 5, 0, &weight);
        dynamics->OnClusterLoad();
        joint.SetSpring(3.0f, 0.5f, 0.25f, 0);
        NxSpringDesc spring = c.spring(joint);
        EXPECT_EQ(spring.spring, 3.0f);
        EXPECT_EQ(spring.damper, 0.5f);
        EXPECT_EQ(spring.targetValue, 0.25f);
        // -1 keeps the target.
        joint.SetSpring(6.0f, 1.0f, -1.0f, 0);
        spring = c.spring(joint);
        EXPECT_EQ(spring.spring, 6.0f);
        EXPECT_EQ(spring.damper, 1.0f);
        EXPECT_EQ(spring.targetValue, 0.25f);
        // A switched-off node has no SDK joint, so the next case loads without this one.
        joint.pNode->Enable(TNode::Off, TNode::Own);
    }
}

// One SetSpring call serves eleven members of the D6 descriptor. The selector picks the member,
// and the third value means a limit's value or a drive's force limit depending on which kind of
// member it is.
TEST_F(JointTest, SetSpringOnAD6JointChoosesTheMemberBySelector)
{
    TNxDynamicsBody& body = Weight(0, 4, 0);
    TNxDynamicsJoint& joint = MakeJoint(TDynamicsJoint::KindD6, 0, 5, 0, &body);
    dynamics->OnClusterLoad();
    struct TCase
    {
        // 0 to 4 pick the soft limits, 10 to 12 the linear drives and 20 to 22 the angular drives.
        // Selector 5, just past the limits, is tried after the loop.
        int selector;
        // spring, damping and the third value of the member.
        std::function<std::tuple<float, float, float>(const NxD6JointDesc&)> member;
    };
    auto limit = [](const NxJointLimitSoftDesc& l) { return std::tuple(l.spring, l.damping, l.value); };
    auto drive = [](const NxJointDriveDesc& d) { return std::tuple(d.spring, d.damping, d.forceLimit); };
    const TCase cases[] = {
        {0, [&](auto& d) { return limit(d.linearLimit); }},     {1, [&](auto& d) { return limit(d.swing1Limit); }},
        {2, [&](auto& d) { return limit(d.swing2Limit); }},     {3, [&](auto& d) { return limit(d.twistLimit.high); }},
        {4, [&](auto& d) { return limit(d.twistLimit.low); }},  {10, [&](auto& d) { return drive(d.xDrive); }},
        {11, [&](auto& d) { return drive(d.yDrive); }},         {12, [&](auto& d) { return drive(d.zDrive); }},
        {20, [&](auto& d) { return drive(d.twistDrive); }},     {21, [&](auto& d) { return drive(d.swingDrive); }},
        {22, [&](auto& d) { return drive(d.slerpDrive); }},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.selector);
        // The third value is read first because -1 must leave it as it was. For selector 10,
        // xDrive goes to (5, 2, before) and then to (7, 3, 0.75).
        const float before = std::get<2>(c.member(Saved<NxD6JointDesc>(joint)));
        joint.SetSpring(5.0f, 2.0f, -1.0f, c.selector);
        EXPECT_EQ(c.member(Saved<NxD6JointDesc>(joint)), std::tuple(5.0f, 2.0f, before));
        joint.SetSpring(7.0f, 3.0f, 0.75f, c.selector);
        EXPECT_EQ(c.member(Saved<NxD6JointDesc>(joint)), std::tuple(7.0f, 3.0f, 0.75f));
    }
    // Any other selector reloads the joint unchanged.
    const NxD6JointDesc before = Saved<NxD6JointDesc>(joint);
    joint.SetSpring(9.0f, 9.0f, 9.0f, 5);
    const NxD6JointDesc after = Saved<NxD6JointDesc>(joint);
    // Comparing whole descriptors byte by byte also catches a change in a member that the table
    // above does not read.
    EXPECT_EQ(memcmp(&before, &after, sizeof(before)), 0);
}

TEST_F(JointTest, TheDriveOperationsReachTheD6Joint)
{
    TNxDynamicsBody& body = Weight(0, 4, 0);
    TNxDynamicsJoint& joint = MakeJoint(TDynamicsJoint::KindD6, 0, 5, 0, &body);
    dynamics->OnClusterLoad();
    // The first three components are the axis and the fourth is the angle in degrees. The axis has
    // length 2 on purpose: 90 degrees gives a half angle of 0.7853982, and z must be its sine,
    // about 0.707, not twice that, so the axis has to be normalized.
    joint.SetDriveOrientation(TVector(0, 0, 2, 90));
    const NxQuat q = Saved<NxD6JointDesc>(joint).driveOrientation;
    EXPECT_NEAR(q.z, std::sin(0.7853982f), 1e-6f);
    EXPECT_NEAR(q.w, std::cos(0.7853982f), 1e-6f);
    EXPECT_EQ(q.x, 0.0f);
    // The fourth component is dropped: (1, 2, 3, 1) arrives as (1, 2, 3).
    joint.SetDriveLinearVelocity(TVector(1, 2, 3, 1));
    joint.SetDriveAngularVelocity(TVector(4, 5, 6, 1));
    EXPECT_EQ(Saved<NxD6JointDesc>(joint).driveLinearVelocity, NxVec3(1, 2, 3));
    EXPECT_EQ(Saved<NxD6JointDesc>(joint).driveAngularVelocity, NxVec3(4, 5, 6));
}

TEST_F(JointTest, SetLimitsOnAnUnbuiltPrismaticJointLeavesExactlyTwoPlanes)
{
    TNxDynamicsBody& body = Weight(0, 4, 0);
    TNxDynamicsJoint& joint = MakeJoint(TDynamicsJoint::KindPrismatic, 0, 5, 0, &body);
    // Starting from three planes shows that SetLimits replaces the list instead of adding to it.
    joint.limitPlaneCount = 3;
    joint.limitPlanes[2].restitution = 0.5f;
    joint.SetLimits(-2.0f, 3.0f);
    EXPECT_EQ(joint.limitPlaneCount, 2);
    // Without an SDK joint the planes are kept in the joint's own frame. Each normal points into
    // the permitted range along z: the low plane at -2 faces +z and the high plane at 3 faces -z.
    const float point[4] = {0, 0, 0, 1};
    EXPECT_TRUE(std::equal(point, point + 4, joint.limitPoint));
    const TJointLimitPlane& low = joint.limitPlanes[0];
    const TJointLimitPlane& high = joint.limitPlanes[1];
    EXPECT_EQ(std::vector<float>(low.normal, low.normal + 3), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(std::vector<float>(low.point, low.point + 3), (std::vector<float>{0, 0, -2}));
    EXPECT_EQ(std::vector<float>(high.normal, high.normal + 3), (std::vector<float>{0, 0, -1}));
    EXPECT_EQ(std::vector<float>(high.point, high.point + 3), (std::vector<float>{0, 0, 3}));
    EXPECT_EQ(low.restitution, 0.0f);
    EXPECT_EQ(high.restitution, 0.0f);

    // Built: the planes at low and high along the axis, through the anchor
    // moved up by less than 0.01.
    dynamics->OnClusterLoad();
    joint.SetLimits(-1.0f, 1.5f);
    NxVec3 point3;
    ASSERT_TRUE(joint.joint->getLimitPoint(point3));
    EXPECT_NEAR(point3.x, 0.0f, 1e-5f);
    EXPECT_GE(point3.y, 5.0f - 1e-5f);
    EXPECT_LT(point3.y, 5.01f);
    // The SDK joint walks its planes with an iterator of its own, so it is reset before the first
    // read. The final hasMoreLimitPlanes check shows that the planes of the first SetLimits call
    // are gone.
    joint.joint->resetLimitPlaneIterator();
    NxVec3 normal;
    NxReal d = 0;
    ASSERT_TRUE(joint.joint->getNextLimitPlane(normal, d));
    EXPECT_NEAR(normal.z, 1.0f, 1e-5f);
    // The distance is the normal times a point of the plane: 1 * -1 = -1 for the low plane, and -1
    // * 1.5 = -1.5 for the high one.
    EXPECT_NEAR(d, -1.0f, 1e-5f);
    ASSERT_TRUE(joint.joint->getNextLimitPlane(normal, d));
    EXPECT_NEAR(normal.z, -1.0f, 1e-5f);
    EXPECT_NEAR(d, -1.5f, 1e-5f);
    EXPECT_FALSE(joint.joint->hasMoreLimitPlanes());
}

// A frame is stored as a pose minus the node's pose. With the node at (1, 1, 1), body A at (1, 2,
// 3) gives (0, 1, 2), and the explicit pose (2, 2, 2) gives (1, 1, 1). AttachBodyB takes the pose
// of the body itself, so (4, 5, 6) gives (3, 4, 5). SetLocalFrameA stores its matrix without
// subtracting anything.
TEST_F(JointTest, BodiesAndFramesAreTakenRelativeToTheNode)
{
    TNxDynamicsBody& a = Weight(1, 2, 3);
    TNxDynamicsBody& b = Weight(4, 5, 6);
    TNxDynamicsJoint& joint = MakeJoint(TDynamicsJoint::KindSpherical, 1, 1, 1, &a);
    EXPECT_EQ(joint.GetBodyA(), &a);
    EXPECT_EQ(At(joint.localFrameA), (std::vector<float>{0, 1, 2}));
    joint.SetBodyB(&b, Translation(2, 2, 2));
    EXPECT_EQ(joint.GetBodyB(), &b);
    EXPECT_EQ(At(joint.localFrameB), (std::vector<float>{1, 1, 1}));
    joint.AttachBodyB(&b);
    EXPECT_EQ(At(joint.localFrameB), (std::vector<float>{3, 4, 5}));
    joint.SetLocalFrameA(Translation(7, 7, 7));
    EXPECT_EQ(At(joint.localFrameA), (std::vector<float>{7, 7, 7}));

    // Without node the joint's matrix is the identity.
    auto* nodeless = static_cast<TNxDynamicsJoint*>(dynamics->CreateJoint(nullptr, TDynamicsJoint::KindFixed));
    nodeless->SetBodyA(&a);
    EXPECT_EQ(At(nodeless->localFrameA), (std::vector<float>{1, 2, 3}));
    nodeless->SetBodyB(&b, Translation(2, 2, 2));
    EXPECT_EQ(At(nodeless->localFrameB), (std::vector<float>{2, 2, 2}));
    dynamics->OnClusterLoad();
    // Never enabled: no SDK joint.
    EXPECT_EQ(nodeless->joint, nullptr);
    // Calling OnEnable directly does not build the joint either, while the load did build the one
    // that has a node.
    nodeless->OnEnable(1);
    EXPECT_EQ(nodeless->joint, nullptr);
    EXPECT_NE(joint.joint, nullptr);
}

TEST_F(JointTest, BreakableLimitsPassToTheSdkJoint)
{
    TNxDynamicsBody& weight = Weight(0, 4, 0);
    TNxDynamicsJoint& joint = MakeJoint(TDynamicsJoint::KindSpherical, 0, 5, 0, &weight);
    // The -1 values are markers: GetBreakable on an unbuilt joint must leave its arguments alone.
    float force = -1, torque = -1;
    EXPECT_FALSE(joint.IsBreakable());
    joint.GetBreakable(force, torque);
    EXPECT_EQ(force, -1.0f);
    dynamics->OnClusterLoad();
    joint.GetBreakable(force, torque);
    EXPECT_EQ(force, 3.4028235e38f);
    EXPECT_EQ(torque, 3.4028235e38f);
    // One nonzero limit is enough to count as breakable; 100 and 0 do, 0 and 0 do not.
    joint.SetBreakable(100.0f, 0.0f);
    EXPECT_TRUE(joint.IsBreakable());
    joint.SetBreakable(0.0f, 0.0f);
    EXPECT_FALSE(joint.IsBreakable());
}

TEST_F(JointTest, AJointToTheWorldFollowsItsNode)
{
    TNxDynamicsBody& weight = Weight(0, 4, 0);
    TNxDynamicsJoint& joint = MakeJoint(TDynamicsJoint::KindRevolute, 0, 5, 0, &weight);
    dynamics->OnClusterLoad();
    TMatrix turned(1.0f);
    // The new pose turns the node about z and lifts it from y = 5 to y = 6. The joint's axis is z,
    // so the turn leaves it in place and the anchor's height is what tells whether the joint
    // moved.
    turned.SetRotationZ(90.0f);
    turned.SetRow(3, TVector(0, 6, 0, 1));
    // Poses written by the manager's update do not move joints.
    g_DynamicsUpdating = 1;
    joint.pNode->SetLocalTransform(turned, TName());
    // The flag has to be cleared before the second call, or the same transform would be ignored
    // again.
    g_DynamicsUpdating = 0;
    EXPECT_NEAR(joint.GetGlobalAnchor().y, 5.0f, 1e-4f);
    joint.pNode->SetLocalTransform(turned, TName());
    EXPECT_NEAR(joint.GetGlobalAnchor().y, 6.0f, 1e-4f);
    const TVector axis = joint.GetGlobalAxis();
    EXPECT_NEAR(std::abs(axis.z), 1.0f, 1e-4f);
    // The anchor moved away from the body, which keeps hanging from it.
    RunFrames(60);
    // The weight was built 1 below the anchor at y = 5. It now stays 2 below, from y = 4 to y = 6,
    // so moving the node does not pull the body up to its former distance.
    EXPECT_NEAR(Distance(Position(weight), TVector(0, 6, 0, 1)), 2.0f, 0.03f);
}

TEST_F(JointTest, AFixedJointIsRebuiltWhenBodyBsNodeMoves)
{
    TNxDynamicsBody& base = Weight(0, 5, 0);
    // The base is not dynamic, so it carries the hanging body and must not move in the whole test.
    base.SetDynamic(0);
    TNxDynamicsBody& hanging = Weight(0, 4, 0);
    TNxDynamicsJoint& joint = MakeJoint(TDynamicsJoint::KindFixed, 0, 4.5f, 0, &base, &hanging);
    dynamics->OnClusterLoad();
    ASSERT_NE(joint.joint, nullptr);
    RunFrames(30);
    EXPECT_NEAR(Position(hanging).y, 4.0f, 0.01f);
    // Attaching body B again reloads the joint from its own state.
    NxJoint* before = joint.joint;
    joint.AttachBodyB(&hanging);
    // The same pointer shows that the SDK joint was reloaded in place and not replaced.
    EXPECT_EQ(joint.joint, before);
    EXPECT_EQ(joint.joint->getState(), NX_JS_SIMULATING);
    // Moving body B's node builds the joint again at the new pose.
    hanging.pNode->SetLocalTransform(Translation(1, 4, 0), TName());
    ASSERT_NE(joint.joint, nullptr);
    EXPECT_TRUE(joint.pNode->IsEnabled());
    // A count of 1 shows that the former SDK joint was released when the new one was built.
    EXPECT_EQ(dynamics->GetScene()->getNbJoints(), 1u);
    RunFrames(30);
    // The joint holds the pose it was rebuilt at; one built for the former pose would pull the
    // body back towards x = 0.
    EXPECT_NEAR(Position(hanging).x, 1.0f, 0.01f);
    EXPECT_NEAR(Position(hanging).y, 4.0f, 0.01f);
    EXPECT_NEAR(Position(base).x, 0.0f, 1e-5f);
}

} // namespace
