/*
 * Declares how a rigid body is described and then driven. A caller fills an NxActorDesc, points it
 * at an NxBodyDesc if the actor is to move, and adds shape descriptions; the finished actor is
 * used through the abstract NxActor. The descriptions hold plain values and borrowed pointers, so
 * they free nothing they point to. Flags combine as bits in the descriptions, while on a live
 * actor they are raised, cleared and read through calls that take the enum type.
 */
#pragma once
// Actors: rigid bodies made of shapes. An actor without a body description is
// static; with one it is dynamic, and kinematic while NX_BF_KINEMATIC is
// raised. Getters of body values on a static actor answer zero.

#include "platform/physx/NxArray.h"
#include "platform/physx/NxShape.h"

using NxActorGroup = NxU16;
using NxDominanceGroup = NxU16;

// The largest finite float, used as a threshold that ordinary forces do not reach.
constexpr NxReal NX_MAX_REAL = 3.4028235e38f;

// Single bits, so they can be combined in NxBodyDesc::flags. Bit 9 has no name here: the values go
// from 256 to 1024.
enum NxBodyFlag
{
    NX_BF_DISABLE_GRAVITY = 1 << 0,
    NX_BF_FROZEN_POS_X = 1 << 1,
    NX_BF_FROZEN_POS_Y = 1 << 2,
    NX_BF_FROZEN_POS_Z = 1 << 3,
    NX_BF_FROZEN_ROT_X = 1 << 4,
    NX_BF_FROZEN_ROT_Y = 1 << 5,
    NX_BF_FROZEN_ROT_Z = 1 << 6,
    // The combined masks have names of their own, so they can be passed as an NxBodyFlag without a
    // cast: positions give 2 + 4 + 8 = 14, rotations 16 + 32 + 64 = 112, both together 126.
    NX_BF_FROZEN_POS = NX_BF_FROZEN_POS_X | NX_BF_FROZEN_POS_Y | NX_BF_FROZEN_POS_Z,
    NX_BF_FROZEN_ROT = NX_BF_FROZEN_ROT_X | NX_BF_FROZEN_ROT_Y | NX_BF_FROZEN_ROT_Z,
    NX_BF_FROZEN = NX_BF_FROZEN_POS | NX_BF_FROZEN_ROT,
    NX_BF_KINEMATIC = 1 << 7,
    NX_BF_VISUALIZATION = 1 << 8,
    NX_BF_FILTER_SLEEP_VEL = 1 << 10,
    NX_BF_ENERGY_SLEEP_TEST = 1 << 11,
};

// A separate set from NxBodyFlag with overlapping values: 1 << 4 is contact modification here but
// a frozen X rotation there. The plain integer flags fields of the two descriptions do not catch a
// mix-up.
enum NxActorFlag
{
    NX_AF_DISABLE_COLLISION = 1 << 0,
    NX_AF_DISABLE_RESPONSE = 1 << 1,
    NX_AF_LOCK_COM = 1 << 2,
    NX_AF_FLUID_DISABLE_COLLISION = 1 << 3,
    NX_AF_CONTACT_MODIFICATION = 1 << 4,
    NX_AF_FORCE_CONE_FRICTION = 1 << 5,
    NX_AF_USER_ACTOR_PAIR_FILTERING = 1 << 6,
};

// The mode decides whether mass and step length count. For a value of 10 on a mass of 2 over a
// step of 0.1 s, the speed changes by 0.5 as a force, 5 as an impulse, 10 as a velocity change and
// 1 as an acceleration.
enum NxForceMode
{
    NX_FORCE = 0,
    NX_IMPULSE = 1,
    NX_VELOCITY_CHANGE = 2,
    NX_SMOOTH_IMPULSE = 3,
    NX_SMOOTH_VELOCITY_CHANGE = 4,
    NX_ACCELERATION = 5,
};

// Negative values (-1) stand for the SDK's defaults: maximum angular velocity
// 7 rad/s, sleep energy 0.005, sleep velocities 0.15 and 0.14.
class NxBodyDesc
{
public:
    NxMat34 massLocalPose;
    NxVec3 massSpaceInertia;
    NxReal mass = 0;
    NxVec3 linearVelocity;
    NxVec3 angularVelocity;
    // Seconds the body stays awake at first, the same value wakeUp uses by default.
    NxReal wakeUpCounter = 0.4f;
    NxReal linearDamping = 0;
    NxReal angularDamping = 0.05f;
    NxReal maxAngularVelocity = -1;
    NxReal CCDMotionThreshold = 0;
    // Assigning flags replaces these two bits (256 + 2048 = 2304); OR a new flag in to keep them.
    NxU32 flags = NX_BF_VISUALIZATION | NX_BF_ENERGY_SLEEP_TEST;
    NxReal sleepLinearVelocity = -1;
    NxReal sleepAngularVelocity = -1;
    NxU32 solverIterationCount = 4;
    NxReal sleepEnergyThreshold = -1;
    NxReal sleepDamping = 0;
    // A pair is tested against the smaller threshold of its two dynamic actors, so lowering one is
    // enough: this default against 50 gives 50.
    NxReal contactReportThreshold = NX_MAX_REAL;

    void setToDefault() { *this = NxBodyDesc(); }
    bool isValid() const;
};

class NxActorDesc
{
public:
    NxMat34 globalPose;
    // Null makes the actor static. The description is not owned and must outlive the use of this
    // one.
    const NxBodyDesc* body = nullptr;
    NxReal density = 0;
    NxU32 flags = 0;
    NxActorGroup group = 0;
    NxDominanceGroup dominanceGroup = 0;
    NxU32 contactReportFlags = 0;
    void* userData = nullptr;
    const char* name = nullptr;
    // Pointers only: copying the description shares the shape descriptions, and clearing or
    // resetting it does not delete them.
    NxArray<NxShapeDesc*> shapes;

    void setToDefault() { *this = NxActorDesc(); }
};

// A declaration is enough, since only a reference to the scene is used here.
class NxScene;

class NxActor
{
public:
    // A public field for the program's own pointer; the destructor here does not free what it
    // points to.
    void* userData = nullptr;

    virtual ~NxActor() = default;
    virtual NxScene& getScene() const = 0;

    virtual void setGlobalPose(const NxMat34& pose) = 0;
    virtual void setGlobalPosition(const NxVec3& position) = 0;
    virtual void setGlobalOrientation(const NxMat33& orientation) = 0;
    virtual NxMat34 getGlobalPose() const = 0;
    virtual NxVec3 getGlobalPosition() const = 0;
    virtual NxMat33 getGlobalOrientation() const = 0;
    // Kinematic actors: reach the pose over the next simulate, pushing what
    // lies in the way.
    virtual void moveGlobalPose(const NxMat34& pose) = 0;
    virtual void moveGlobalPosition(const NxVec3& position) = 0;

    virtual NxU32 getNbShapes() const = 0;
    // Points to the first of getNbShapes() pointers; the array itself carries no length.
    virtual NxShape* const* getShapes() const = 0;

    virtual void setGroup(NxActorGroup group) = 0;
    virtual NxActorGroup getGroup() const = 0;
    virtual void setDominanceGroup(NxDominanceGroup group) = 0;
    virtual NxDominanceGroup getDominanceGroup() const = 0;
    virtual void raiseActorFlag(NxActorFlag flag) = 0;
    virtual void clearActorFlag(NxActorFlag flag) = 0;
    virtual bool readActorFlag(NxActorFlag flag) const = 0;
    // Ask this rather than test getMass() for zero to tell a static actor, since body getters
    // answer zero there.
    virtual bool isDynamic() const = 0;

    virtual void setCMassOffsetLocalPose(const NxMat34& pose) = 0;
    virtual void setCMassOffsetLocalPosition(const NxVec3& position) = 0;
    virtual NxMat34 getCMassLocalPose() const = 0;
    // In world space, unlike getCMassLocalPose, which is relative to the actor.
    virtual NxVec3 getCMassGlobalPosition() const = 0;
    virtual void setMass(NxReal mass) = 0;
    virtual NxReal getMass() const = 0;
    virtual void setMassSpaceInertiaTensor(const NxVec3& inertia) = 0;
    virtual NxVec3 getMassSpaceInertiaTensor() const = 0;

    virtual void setLinearDamping(NxReal damping) = 0;
    virtual NxReal getLinearDamping() const = 0;
    virtual void setAngularDamping(NxReal damping) = 0;
    virtual NxReal getAngularDamping() const = 0;
    virtual void setLinearVelocity(const NxVec3& velocity) = 0;
    virtual NxVec3 getLinearVelocity() const = 0;
    virtual void setAngularVelocity(const NxVec3& velocity) = 0;
    virtual NxVec3 getAngularVelocity() const = 0;
    virtual void setMaxAngularVelocity(NxReal velocity) = 0;
    virtual NxReal getMaxAngularVelocity() const = 0;
    virtual void setLinearMomentum(const NxVec3& momentum) = 0;
    virtual NxVec3 getLinearMomentum() const = 0;
    virtual void setAngularMomentum(const NxVec3& momentum) = 0;
    virtual NxVec3 getAngularMomentum() const = 0;

    // The position is in world space; a force whose line misses the centre of mass also turns the
    // body.
    virtual void addForceAtPos(const NxVec3& force, const NxVec3& position, NxForceMode mode = NX_FORCE,
                               bool wakeup = true) = 0;
    virtual void addForce(const NxVec3& force, NxForceMode mode = NX_FORCE, bool wakeup = true) = 0;
    virtual void addTorque(const NxVec3& torque, NxForceMode mode = NX_FORCE, bool wakeup = true) = 0;
    virtual NxReal computeKineticEnergy() const = 0;
    virtual NxVec3 getPointVelocity(const NxVec3& point) const = 0;

    virtual bool isGroupSleeping() const = 0;
    virtual bool isSleeping() const = 0;
    virtual NxReal getSleepLinearVelocity() const = 0;
    virtual void setSleepLinearVelocity(NxReal threshold) = 0;
    virtual NxReal getSleepAngularVelocity() const = 0;
    virtual void setSleepAngularVelocity(NxReal threshold) = 0;
    virtual NxReal getSleepEnergyThreshold() const = 0;
    virtual void setSleepEnergyThreshold(NxReal threshold) = 0;
    virtual void wakeUp(NxReal wakeCounterValue = 0.4f) = 0;
    virtual void putToSleep() = 0;

    virtual void raiseBodyFlag(NxBodyFlag flag) = 0;
    virtual void clearBodyFlag(NxBodyFlag flag) = 0;
    virtual bool readBodyFlag(NxBodyFlag flag) const = 0;

    virtual void setContactReportFlags(NxU32 flags) = 0;
    virtual NxU32 getContactReportFlags() const = 0;
    virtual void setContactReportThreshold(NxReal threshold) = 0;
    virtual NxReal getContactReportThreshold() const = 0;
    virtual void setSolverIterationCount(NxU32 count) = 0;
    virtual NxU32 getSolverIterationCount() const = 0;
};
