#pragma once
// TNxDynamicsJoint: a dynamics joint over one SDK joint (class type 82).
//
// The record carries the SDK descriptor of its kind (level data or the
// SDK's defaults), the two bodies, their local frames relative to the
// joint's node, and up to four limit planes with a limit point in the
// node's frame. The SDK joint is made from the record when the node is
// enabled and body A has an actor, and saves its state back into the
// descriptor when it is released, so springs, motors and limits changed at
// run time survive.
//
// A joint without node counts as never enabled (no SDK joint) and its node
// matrix as the identity. A loaded record's limit plane count outside 0..4
// is cut to the record's planes with a log line.

#include "core/math/TMatrix.h"
#include "engine/dynamics/TDynamicsJoint.h"
#include "platform/physx/NxJoint.h"
#include "platform/physx/NxScene.h"

#include <cstdint>
#include <new>

class TClassDescription;
class TNxDynamicsBody;

// A limit plane in the joint node's frame.
struct TJointLimitPlane
{
    float normal[3];
    float restitution;
    float point[3];
    float spare;
};

static_assert(sizeof(TJointLimitPlane) == 32, "a limit plane is 32 bytes");

class TNxDynamicsJoint : public TDynamicsJoint
{
public:
    static constexpr int32_t MaxLimitPlanes = 4;
    static constexpr size_t DescriptorBytes = NX_JOINT_DESC_MAX_BYTES;

    TNxDynamicsJoint();
    TNxDynamicsJoint(const TNxDynamicsJoint& other);
    TNxDynamicsJoint& operator=(const TNxDynamicsJoint& other);

    void OnEnable(int flag) override;
    void OnTransform(TName cause) override;

    TDynamicsBody* GetBodyA() override { return pBodyA; }
    TDynamicsBody* GetBodyB() override { return pBodyB; }
    void SetBodyA(TDynamicsBody* body) override;
    void SetBodyB(TDynamicsBody* body, const TMatrix& world) override;
    int32_t GetState() override;
    int32_t GetKind() override { return kind; }
    void SetGlobalAnchor(const TVector& anchor) override;
    void SetGlobalAxis(const TVector& axis) override;
    TVector GetGlobalAnchor() override;
    TVector GetGlobalAxis() override;
    void SetLocalFrameA(const TMatrix& frame) override { localFrameA = frame; }
    void SetLocalFrameB(const TMatrix& frame) override { localFrameB = frame; }
    void SetBreakable(float maxForce, float maxTorque) override;
    void GetBreakable(float& maxForce, float& maxTorque) override;
    bool IsBreakable() override;
    int32_t IsBroken() override { return broken; }
    void SetSpring(float spring, float damper, float third, int32_t selector) override;
    void SetLimits(float low, float high) override;
    void SetDrivePosition(const TVector& position) override;
    void SetDriveOrientation(const TVector& axisAngle) override;
    void SetDriveLinearVelocity(const TVector& velocity) override;
    void SetDriveAngularVelocity(const TVector& velocity) override;
    void SetMotor(float velocity, float maxForce, float freeSpin) override;
    float GetAngle() override;
    float GetVelocity() override;
    // SetBodyB with the body's own node world matrix.
    virtual void AttachBodyB(TDynamicsBody* body);

    // Makes the SDK joint when the node is enabled and body A has an actor;
    // a kind outside 0..9 or a descriptor the SDK refuses is logged and
    // leaves the joint without one.
    void _CreateJoint(NxScene* scene);
    // Saves the SDK joint's state into the descriptor and releases it.
    void _ReleaseJoint();
    // Makes a loaded record usable: no SDK joint, a limit plane count
    // within the record (logged when cut).
    void __ClearRunTime(int index);
    // The descriptor of the kind's class with the SDK's defaults.
    void __ResetDescriptor();

    // The node's world matrix, the identity without node.
    const TMatrix& NodeWorld() const;
    // The descriptor read as its class.
    template <class D>
    D& Descriptor()
    {
        return *std::launder(reinterpret_cast<D*>(descriptor));
    }
    // The SDK type of an engine kind (-1 outside 0..9).
    static int SdkTypeOf(int32_t kind);

    static TClassDescription& GetDescription();

    NxJoint* joint = nullptr;
    TDynamicsBody* pBodyA = nullptr;
    TDynamicsBody* pBodyB = nullptr;
    int32_t kind = 0;
    // x, y, z in the node's frame; a nonzero fourth value puts the point on
    // body B.
    float limitPoint[4] = {};
    int32_t limitPlaneCount = 0;
    TJointLimitPlane limitPlanes[MaxLimitPlanes] = {};
    int32_t broken = 0;
    alignas(8) unsigned char descriptor[DescriptorBytes] = {};
    TMatrix localFrameA = TMatrix(0.0f);
    TMatrix localFrameB = TMatrix(0.0f);
    uint32_t spare[2] = {};

private:
    // Saves the SDK joint into a descriptor of its class, lets change alter
    // it and loads it back.
    template <class D, class F>
    void _Reload(F change);
    void _SetD6Spring(float spring, float damper, float third, int32_t selector);
};

static_assert(TNxDynamicsJoint::DescriptorBytes == 400, "a joint record holds a 400-byte descriptor");

template <class D, class F>
void TNxDynamicsJoint::_Reload(F change)
{
    D desc;
    joint->saveToDesc(desc);
    change(desc);
    joint->loadFromDesc(desc);
}
