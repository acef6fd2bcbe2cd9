#pragma once
// TDynamicsBody: the engine's rigid body, a node object with up to
// MaxGeometries collision geometries, backed by one SDK actor while a
// cluster is loaded. Operations that read or write the actor do nothing and
// answer zero while the body has no actor.

#include "core/math/TVector.h"
#include "engine/system/nodes/TNodeObject.h"

#include <cstdint>

class TCollisionMesh;
class TDynamicsGeometry;
class TNode;
class TSkeleton;
struct TSkeletonBone;

// A skeleton attachment request: the attachment's name, the joint it hangs
// on, and a state word that binding sets to 2.
struct TSkeletonAttachmentRequest
{
    TName name;
    int32_t joint = 0;
    int32_t state = 0;
};

class TDynamicsBody;

// A body's listener; called on the simulating thread for wake and sleep.
class TDynamicsBodyMethods
{
public:
    virtual ~TDynamicsBodyMethods() = default;
    virtual void OnContact(TDynamicsBody* body, void* other, const TVector& normalForce, const TVector& frictionForce,
                           uint32_t events, void* pair)
    {
        (void)body, (void)other, (void)normalForce, (void)frictionForce, (void)events, (void)pair;
    }
    virtual void OnReserved() {}
    virtual void OnTrigger(void* triggerGeometry, void* otherGeometry, uint32_t status)
    {
        (void)triggerGeometry, (void)otherGeometry, (void)status;
    }
    virtual int OnJointBreak(void* joint, float impulse)
    {
        (void)joint, (void)impulse;
        return 1;
    }
    virtual void OnWake(TDynamicsBody* body) { (void)body; }
    virtual void OnSleep(TDynamicsBody* body) { (void)body; }
};

class TDynamicsBody : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 80;
    static constexpr int MaxGeometries = 42;

    // State bits.
    static constexpr uint32_t StateSleepRequested = 0x1;
    static constexpr uint32_t StateDynamic = 0x2;
    static constexpr uint32_t StateInertiaFromMass = 0x4;
    static constexpr uint32_t StateHoldStill = 0x8;
    static constexpr uint32_t StateNotCopiedBack = 0x4000000;

    using TNodeObject::TNodeObject;

    virtual int GetGeometryCount() = 0;
    virtual TDynamicsGeometry* GetGeometry(int index) = 0;
    // Mesh form (kinds 2 and 6).
    virtual TDynamicsGeometry* __CreateGeometry(TCollisionMesh* mesh, int kind) = 0;
    // Primitive form (kinds 0, 1, 5, 7); node may be null.
    virtual TDynamicsGeometry* __CreateGeometry(TNode* node, int kind) = 0;
    virtual void SetSkeletonJoint(TSkeleton* skeleton, TSkeletonBone* joint) = 0;
    virtual uint32_t& GetFlags() = 0;
    virtual const uint32_t* GetFlagsCopy() = 0;
    virtual void SetFlags(uint32_t flags) = 0;
    virtual void SetGroup(uint16_t group) = 0;
    virtual uint16_t GetGroup() = 0;
    virtual void SetDominanceGroup(uint16_t group) = 0;
    virtual uint16_t GetDominanceGroup() = 0;
    virtual bool IsDynamic() = 0;
    virtual float ComputeKineticEnergy() = 0;
    virtual uint32_t GetDynamic() = 0;
    virtual void SetDynamic(int mode) = 0;
    virtual void SetMass(float mass) = 0;
    virtual float GetMass() = 0;
    virtual TVector GetCenterOfMass() = 0;
    virtual void SetCenterOfMass(const TVector& position) = 0;
    virtual void SetLinearDamping(float value) = 0;
    virtual float GetLinearDamping() = 0;
    virtual void SetAngularDamping(float value) = 0;
    virtual float GetAngularDamping() = 0;
    virtual void SetLinearVelocity(const TVector& velocity) = 0;
    virtual void SetAngularVelocity(const TVector& velocity) = 0;
    virtual TVector GetLinearVelocity() = 0;
    virtual TVector GetAngularVelocity() = 0;
    virtual void SetMaxAngularVelocity(float value) = 0;
    virtual float GetMaxAngularVelocity() = 0;
    virtual void SetLinearMomentum(const TVector& momentum) = 0;
    virtual void SetAngularMomentum(const TVector& momentum) = 0;
    virtual TVector GetLinearMomentum() = 0;
    virtual TVector GetAngularMomentum() = 0;
    virtual void AddForceAtPosition(const TVector& force, const TVector& position, int mode, int wake) = 0;
    virtual void AddForce(const TVector& force, int mode, int wake) = 0;
    virtual void AddTorque(const TVector& torque, int mode, int wake) = 0;
    virtual TVector GetPointVelocity(const TVector& point) = 0;
    virtual bool IsGroupSleeping() = 0;
    virtual bool IsSleeping() = 0;
    virtual void WakeUp(float seconds) = 0;
    virtual void PutToSleep(int mode) = 0;
    virtual void SetPairFlags(TDynamicsBody* other, uint32_t flags) = 0;
    virtual void SetContactReport(uint32_t flags, float threshold) = 0;
};
