#pragma once
// Joints: constraints between two actors, or an actor and the world, made
// by a scene from a descriptor (NxJointDesc.h) and released by it.
//
// A joint simulates while both its actors exist; after a step in which the
// force or torque it applied went past its breaking limits it breaks: the
// scene's user notify hears onJointBreak at the next fetch, and the joint
// is released when the answer is true, else it stays broken and inert.
//
// Limit planes: a limit point on one actor (the second when
// pointIsOnActor2, else the first) is kept on the positive side of every
// plane, each fixed to the other actor (or the world), bouncing off by the
// plane's restitution. Points, normals and anchors given here are world
// values, taken into the actors' frames at their current poses.
//
// saveToDesc writes the joint's current state into a descriptor of its
// class, loadFromDesc makes the joint that descriptor's joint (the actors
// stay); both keep the descriptor's anchors and axes in the actors' frames.

#include "platform/physx/NxJointDesc.h"

class NxScene;

enum NxJointState
{
    NX_JS_UNBOUND = 0,
    NX_JS_SIMULATING = 1,
    NX_JS_BROKEN = 2,
};

class NxJoint
{
public:
    void* userData = nullptr;

    virtual ~NxJoint() = default;
    virtual NxScene& getScene() const = 0;
    virtual void getActors(NxActor** actor1, NxActor** actor2) = 0;
    virtual NxJointType getType() const = 0;
    virtual NxJointState getState() = 0;

    virtual void setGlobalAnchor(const NxVec3& anchor) = 0;
    virtual void setGlobalAxis(const NxVec3& axis) = 0;
    virtual NxVec3 getGlobalAnchor() const = 0;
    virtual NxVec3 getGlobalAxis() const = 0;

    virtual void setBreakable(NxReal maxForce, NxReal maxTorque) = 0;
    virtual void getBreakable(NxReal& maxForce, NxReal& maxTorque) = 0;

    virtual void setLimitPoint(const NxVec3& point, bool pointIsOnActor2 = true) = 0;
    // False when no limit point was set.
    virtual bool getLimitPoint(NxVec3& worldLimitPoint) = 0;
    // False when the joint holds its maximum of planes.
    virtual bool addLimitPlane(const NxVec3& planeNormal, const NxVec3& pointInPlane, NxReal restitution = 0) = 0;
    virtual void purgeLimitPlanes() = 0;
    virtual void resetLimitPlaneIterator() = 0;
    virtual bool hasMoreLimitPlanes() = 0;
    // The next plane in world values; false past the last.
    virtual bool getNextLimitPlane(NxVec3& planeNormal, NxReal& planeD, NxReal* restitution = nullptr) = 0;

    // The descriptor must be of the joint's class; false (and a report)
    // when it is not or is not valid.
    virtual bool loadFromDesc(const NxJointDesc& desc) = 0;
    virtual void saveToDesc(NxJointDesc& desc) = 0;

    // The joint as its class, or null when it is another one.
    template <class T>
    T* is()
    {
        return getType() == T::Type ? static_cast<T*>(this) : nullptr;
    }
};

class NxRevoluteJoint : public NxJoint
{
public:
    static constexpr NxJointType Type = NX_JOINT_REVOLUTE;
    virtual void setLimits(const NxJointLimitPairDesc& pair) = 0;
    virtual bool getLimits(NxJointLimitPairDesc& pair) = 0;
    virtual void setMotor(const NxMotorDesc& motor) = 0;
    virtual bool getMotor(NxMotorDesc& motor) = 0;
    virtual void setSpring(const NxSpringDesc& spring) = 0;
    virtual bool getSpring(NxSpringDesc& spring) = 0;
    virtual void setFlags(NxU32 flags) = 0;
    virtual NxU32 getFlags() = 0;
    // Radians about the axis of the first actor's frame against the
    // second's; a positive motor velocity makes it grow.
    virtual NxReal getAngle() = 0;
    // Radians per second about the axis.
    virtual NxReal getVelocity() = 0;
};

class NxD6Joint : public NxJoint
{
public:
    static constexpr NxJointType Type = NX_JOINT_D6;
    virtual void setDrivePosition(const NxVec3& position) = 0;
    virtual void setDriveOrientation(const NxQuat& orientation) = 0;
    virtual void setDriveLinearVelocity(const NxVec3& velocity) = 0;
    virtual void setDriveAngularVelocity(const NxVec3& velocity) = 0;
};

class NxPulleyJoint : public NxJoint
{
public:
    static constexpr NxJointType Type = NX_JOINT_PULLEY;
    virtual void setMotor(const NxMotorDesc& motor) = 0;
    virtual void getMotor(NxMotorDesc& motor) = 0;
    virtual void setFlags(NxU32 flags) = 0;
    virtual NxU32 getFlags() = 0;
};

// The kinds without operations of their own.
template <NxJointType Kind>
class NxPlainJoint : public NxJoint
{
public:
    static constexpr NxJointType Type = Kind;
};

using NxPrismaticJoint = NxPlainJoint<NX_JOINT_PRISMATIC>;
using NxCylindricalJoint = NxPlainJoint<NX_JOINT_CYLINDRICAL>;
using NxSphericalJoint = NxPlainJoint<NX_JOINT_SPHERICAL>;
using NxPointOnLineJoint = NxPlainJoint<NX_JOINT_POINT_ON_LINE>;
using NxPointInPlaneJoint = NxPlainJoint<NX_JOINT_POINT_IN_PLANE>;
using NxDistanceJoint = NxPlainJoint<NX_JOINT_DISTANCE>;
using NxFixedJoint = NxPlainJoint<NX_JOINT_FIXED>;

// Utilities over descriptors, reached through NxGetUtilLib.
class NxUtilLib
{
public:
    virtual ~NxUtilLib() = default;
    // Sets each actor's local anchor to the world point taken into the
    // actor's frame at its current pose (the world point without actor).
    virtual void NxJointDesc_SetGlobalAnchor(NxJointDesc& desc, const NxVec3& anchor) = 0;
    // The same for the axis; each local normal becomes a unit vector at
    // right angles to the local axis.
    virtual void NxJointDesc_SetGlobalAxis(NxJointDesc& desc, const NxVec3& axis) = 0;
    // The default descriptor of a type, or null for a type outside 0..9.
    virtual const NxJointDesc* NxGetDefaultJointDesc(NxJointType type) = 0;
    // The byte size of the type's descriptor class (0 outside 0..9).
    virtual NxU32 NxGetJointDescSize(NxJointType type) = 0;
};

NxUtilLib* NxGetUtilLib();
