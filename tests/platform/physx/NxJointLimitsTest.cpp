#include "JointFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The soft springs, damping and restitution of a D6 joint's limits.
class NxJointLimitsTest : public JointFixture
{
protected:
    // How a body sent against a limit moves: how far it gets past the limit
    // and its speed back once the limit has let go of it.
    struct TPath
    {
        NxReal overshoot = 0;
        NxReal returnSpeed = 0;
    };

    // The box moves (or twists) at unit speed from the anchor towards a
    // limit 0.5 away and runs until it is well clear of it again.
    TPath Follow(NxActor* body, bool twist, NxReal direction)
    {
        const auto value = [&] {
            const NxMat33 turn = body->getGlobalOrientation();
            return twist ? std::atan2(turn(2, 1), turn(1, 1)) : body->getGlobalPosition().x;
        };
        const auto speed = [&] { return twist ? body->getAngularVelocity().x : body->getLinearVelocity().x; };
        if (twist)
            body->setAngularVelocity({direction, 0, 0});
        else
            body->setLinearVelocity({direction, 0, 0});
        TPath path;
        for (int frame = 0; frame < 78; ++frame)
        {
            Run(1.0f / 60.0f);
            path.overshoot = std::max(path.overshoot, direction * value() - Limit);
        }
        path.returnSpeed = -direction * speed();
        return path;
    }

    static constexpr NxReal Limit = 0.5f;
};

}  // namespace

TEST_F(NxJointLimitsTest, ASoftLimitSpringsBackAndAHardOneStopsOrBounces)
{
    // The spring turns the body back within a fifth of a second (its
    // natural frequency is 5 per second against the body's mass or
    // inertia); an undamped one gives back the whole approach speed, a
    // critically damped one little of it, a hard
    // limit stops it at the limit and its restitution sends it back.
    scene->setGravity({0, 0, 0});
    const NxReal frequency = 5.0f;
    const struct
    {
        bool twist;
        NxReal direction;
        NxReal dampingRatio;  // of the critical damping
        NxReal spring;        // 0: hard; otherwise at the frequency
        NxReal restitution;
    } cases[] = {
        {false, 1, 0, 1, 0}, {false, -1, 1, 1, 0}, {false, 1, 0, 0, 0},   {false, -1, 0, 0, 0.5f}, {true, 1, 0, 1, 0},
        {true, -1, 0, 1, 0}, {true, -1, 1, 1, 0},  {true, 1, 0, 0, 0.5f}, {true, -1, 0, 0, 0.8f},  {true, 1, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "twist " << c.twist << " direction " << c.direction << " damping "
                                        << c.dampingRatio << " spring " << c.spring << " restitution "
                                        << c.restitution);
        NxActor* body = Weight({0, 3, 0});
        // Slow turns neither fade nor fall asleep here.
        body->setAngularDamping(0);
        body->setSleepAngularVelocity(0);
        body->setSleepLinearVelocity(0);
        body->setSleepEnergyThreshold(0);
        const NxReal mass = c.twist ? body->getMassSpaceInertiaTensor().x : body->getMass();
        auto desc = Describe<NxD6JointDesc>(body, nullptr, {0, 3, 0}, {1, 0, 0});
        desc.xMotion = c.twist ? NX_D6JOINT_MOTION_LOCKED : NX_D6JOINT_MOTION_LIMITED;
        desc.twistMotion = c.twist ? NX_D6JOINT_MOTION_LIMITED : NX_D6JOINT_MOTION_LOCKED;
        desc.yMotion = desc.zMotion = desc.swing1Motion = desc.swing2Motion = NX_D6JOINT_MOTION_LOCKED;
        NxJointLimitSoftDesc limit;
        limit.spring = c.spring * mass * frequency * frequency;
        limit.damping = c.dampingRatio * 2 * mass * frequency;
        limit.restitution = c.restitution;
        limit.value = Limit;
        desc.linearLimit = limit;
        // Only the side the body is sent to is soft or bounces.
        NxJointLimitSoftDesc& side = c.direction > 0 ? desc.twistLimit.high : desc.twistLimit.low;
        side = limit;
        desc.twistLimit.low.value = -Limit;
        desc.twistLimit.high.value = Limit;
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);

        const TPath path = Follow(body, c.twist, c.direction);
        if (c.spring == 0)
        {
            EXPECT_LT(path.overshoot, 0.02f);
            EXPECT_NEAR(path.returnSpeed, c.restitution, 0.05f);
        }
        else if (c.dampingRatio == 0)
        {
            // Past the limit the body swings out by speed / frequency.
            EXPECT_NEAR(path.overshoot, 1 / frequency, 0.2f / frequency);
            EXPECT_NEAR(path.returnSpeed, 1.0f, 0.2f);
        }
        else
        {
            // Critically damped it reaches speed / (frequency x e) past and
            // creeps back (the damper never pulls it out).
            EXPECT_NEAR(path.overshoot, 1 / (frequency * std::exp(1.0f)), 0.2f / (frequency * std::exp(1.0f)));
            EXPECT_GE(path.returnSpeed, 0.0f);
            EXPECT_LT(path.returnSpeed, 0.2f);
        }
        scene->releaseJoint(*joint);
        scene->releaseActor(*body);
    }
}

TEST_F(NxJointLimitsTest, ALinearLimitOverTwoAxesBouncesAndSpringsAlongTheRadius)
{
    // Sent off at unit speed from the anchor, the box comes back along its
    // way: at restitution x its speed from a hard radius, at about its
    // speed from a soft one after swinging out past it.
    scene->setGravity({0, 0, 0});
    const NxVec3 direction(0, 0.6f, -0.8f);
    const struct
    {
        NxReal spring, restitution;
    } cases[] = {{0, 0.5f}, {25, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "spring " << c.spring << " restitution " << c.restitution);
        NxActor* body = Weight({0, 3, 0});
        auto desc = Describe<NxD6JointDesc>(body, nullptr, {0, 3, 0}, {1, 0, 0});
        desc.xMotion = NX_D6JOINT_MOTION_LOCKED;
        desc.yMotion = desc.zMotion = NX_D6JOINT_MOTION_LIMITED;
        desc.twistMotion = desc.swing1Motion = desc.swing2Motion = NX_D6JOINT_MOTION_LOCKED;
        desc.linearLimit.value = Limit;
        desc.linearLimit.spring = c.spring;
        desc.linearLimit.restitution = c.restitution;
        NxJoint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);
        body->setLinearVelocity(direction);
        NxReal farthest = 0;
        for (int frame = 0; frame < 78; ++frame)
        {
            Run(1.0f / 60.0f);
            farthest = std::max(farthest, (body->getGlobalPosition() - NxVec3(0, 3, 0)).magnitude());
        }
        const NxVec3 back = body->getLinearVelocity();
        const NxReal expected = c.spring > 0 ? 1.0f : c.restitution;
        EXPECT_NEAR((back + direction * expected).magnitude(), 0.0f, 0.2f * expected);
        if (c.spring > 0)
            EXPECT_NEAR(farthest, Limit + 1 / std::sqrt(c.spring), 0.2f / std::sqrt(c.spring));
        else
            EXPECT_LT(farthest, Limit + 0.02f);
        scene->releaseJoint(*joint);
        scene->releaseActor(*body);
    }
}
