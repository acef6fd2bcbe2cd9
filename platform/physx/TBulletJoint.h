/*
 * Puts the SDK's joint interfaces in front of a shared core that holds the descriptor and the
 * Bullet constraints. The template answers what is common to the joint types, and the final
 * classes add the calls of one type. Setters of motors, limits, springs, drives and flags write
 * into the core's descriptor and then have the core rebuild its constraints from it, so the
 * descriptor is the one place where settings live. Getters of those settings read the same
 * descriptor, while angles and velocities are computed by the core.
 */
#pragma once
// The joint classes a scene hands out: each SDK joint interface over one
// TBulletJointCore.

#include "platform/physx/TBulletJointCore.h"
#include "platform/physx/TBulletScene.h"

#include <memory>

// Base is the SDK interface to implement. The core is a member and keeps a reference to this
// object, so both share one lifetime and the joint must stay at its address.
template <class Base>
class TBulletJointOf : public Base
{
public:
    explicit TBulletJointOf(TBulletScene& scene) : core(scene, *this) {}

    TBulletJointCore core;

    NxScene& getScene() const override { return core.Scene(); }
    void getActors(NxActor** actor1, NxActor** actor2) override
    {
        // Either pointer may be null when the caller wants one actor only. An actor that is null
        // in the descriptor stands for the world.
        if (actor1)
            *actor1 = core.Desc<NxJointDesc>().actor[0];
        if (actor2)
            *actor2 = core.Desc<NxJointDesc>().actor[1];
    }
    NxJointType getType() const override { return core.Type(); }
    NxJointState getState() override { return core.State(); }

    void setGlobalAnchor(const NxVec3& anchor) override { core.SetGlobalAnchor(anchor); }
    void setGlobalAxis(const NxVec3& axis) override { core.SetGlobalAxis(axis); }
    NxVec3 getGlobalAnchor() const override { return core.GlobalAnchor(); }
    NxVec3 getGlobalAxis() const override { return core.GlobalAxis(); }

    void setBreakable(NxReal maxForce, NxReal maxTorque) override
    {
        // No rebuild is needed here: PastLimits reads both values from the descriptor whenever it
        // is called, so the new limits count from the next check.
        core.Desc<NxJointDesc>().maxForce = maxForce;
        core.Desc<NxJointDesc>().maxTorque = maxTorque;
    }
    void getBreakable(NxReal& maxForce, NxReal& maxTorque) override
    {
        maxForce = core.Desc<NxJointDesc>().maxForce;
        maxTorque = core.Desc<NxJointDesc>().maxTorque;
    }

    void setLimitPoint(const NxVec3& point, bool pointIsOnActor2) override { core.SetLimitPoint(point, pointIsOnActor2); }
    bool getLimitPoint(NxVec3& point) override { return core.GetLimitPoint(point); }
    bool addLimitPlane(const NxVec3& normal, const NxVec3& point, NxReal restitution) override
    {
        return core.AddLimitPlane(normal, point, restitution);
    }
    void purgeLimitPlanes() override { core.PurgeLimitPlanes(); }
    void resetLimitPlaneIterator() override { core.ResetPlaneIterator(); }
    bool hasMoreLimitPlanes() override { return core.HasMorePlanes(); }
    bool getNextLimitPlane(NxVec3& normal, NxReal& d, NxReal* restitution) override
    {
        return core.NextPlane(normal, d, restitution);
    }

    bool loadFromDesc(const NxJointDesc& desc) override
    {
        // The check has to come first, since Load copies the descriptor without looking at it and
        // takes the number of bytes from the descriptor's own type.
        if (!core.Accepts(desc, "loadFromDesc"))
            return false;
        // With false the joint keeps the actors it has, whatever actors the descriptor names.
        core.Load(desc, false);
        return true;
    }
    void saveToDesc(NxJointDesc& desc) override
    {
        // Load clears userData in the stored copy, so the saved descriptor gets the value that
        // stands on the joint itself. A refused save leaves the target as it was.
        if (core.Save(desc, "saveToDesc"))
            desc.userData = this->userData;
    }
};

class TBulletRevoluteJoint final : public TBulletJointOf<NxRevoluteJoint>
{
public:
    using TBulletJointOf::TBulletJointOf;

    void setLimits(const NxJointLimitPairDesc& pair) override { Change([&](auto& d) { d.limit = pair; }); }
    bool getLimits(NxJointLimitPairDesc& pair) override
    {
        // The stored values are handed out even when the limit is switched off; the result tells
        // whether its flag is set. The motor and spring getters work the same way.
        pair = Desc().limit;
        return (Desc().flags & NX_RJF_LIMIT_ENABLED) != 0;
    }
    void setMotor(const NxMotorDesc& motor) override { Change([&](auto& d) { d.motor = motor; }); }
    bool getMotor(NxMotorDesc& motor) override
    {
        motor = Desc().motor;
        return (Desc().flags & NX_RJF_MOTOR_ENABLED) != 0;
    }
    void setSpring(const NxSpringDesc& spring) override { Change([&](auto& d) { d.spring = spring; }); }
    bool getSpring(NxSpringDesc& spring) override
    {
        spring = Desc().spring;
        return (Desc().flags & NX_RJF_SPRING_ENABLED) != 0;
    }
    void setFlags(NxU32 flags) override { Change([&](auto& d) { d.flags = flags; }); }
    NxU32 getFlags() override { return Desc().flags; }
    NxReal getAngle() override { return core.RevoluteAngle(); }
    NxReal getVelocity() override { return core.RevoluteVelocity(); }

private:
    NxRevoluteJointDesc& Desc() { return core.Desc<NxRevoluteJointDesc>(); }
    // Edits the stored descriptor in place and rebuilds from it. On a joint that is not simulating
    // the edit is kept, but Rebuild makes no constraint.
    template <class F>
    void Change(F change)
    {
        change(Desc());
        core.Rebuild();
    }
};

class TBulletD6Joint final : public TBulletJointOf<NxD6Joint>
{
public:
    using TBulletJointOf::TBulletJointOf;

    void setDrivePosition(const NxVec3& position) override { Change([&](auto& d) { d.drivePosition = position; }); }
    void setDriveOrientation(const NxQuat& orientation) override
    {
        Change([&](auto& d) { d.driveOrientation = orientation; });
    }
    void setDriveLinearVelocity(const NxVec3& velocity) override
    {
        Change([&](auto& d) { d.driveLinearVelocity = velocity; });
    }
    void setDriveAngularVelocity(const NxVec3& velocity) override
    {
        Change([&](auto& d) { d.driveAngularVelocity = velocity; });
    }

private:
    // Each drive setter ends in a full rebuild, which also wakes the joint's moving actors, so
    // setting position and velocity one after the other builds the constraints twice.
    template <class F>
    void Change(F change)
    {
        change(core.Desc<NxD6JointDesc>());
        core.Rebuild();
    }
};

class TBulletPulleyJoint final : public TBulletJointOf<NxPulleyJoint>
{
public:
    using TBulletJointOf::TBulletJointOf;

    void setMotor(const NxMotorDesc& motor) override
    {
        // The motor is part of what the constraint is built from, so storing it alone would leave
        // a live constraint on the old values.
        core.Desc<NxPulleyJointDesc>().motor = motor;
        core.Rebuild();
    }
    void getMotor(NxMotorDesc& motor) override { motor = core.Desc<NxPulleyJointDesc>().motor; }
    void setFlags(NxU32 flags) override
    {
        core.Desc<NxPulleyJointDesc>().flags = flags;
        core.Rebuild();
    }
    NxU32 getFlags() override { return core.Desc<NxPulleyJointDesc>().flags; }
};

// A joint of the type with its core, not yet loaded; null for a type
// outside 0..9.
std::unique_ptr<NxJoint> MakeBulletJoint(TBulletScene& scene, NxJointType type, TBulletJointCore*& core);
// Why the SDK refuses a descriptor, or null when it takes it.
const char* JointDescProblem(const NxJointDesc& desc);
