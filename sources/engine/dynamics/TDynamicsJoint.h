#pragma once
// TDynamicsJoint: the engine's joint, a node object that constrains body A
// to body B (or to the world without body B). Its node's world matrix
// gives the anchor (translation), the axis and the frame of its limit
// planes. The joint is backed by an SDK joint while its node is enabled and
// body A has an actor; operations that talk to the SDK joint do nothing
// (or answer 0) without one. Angles are in degrees.

#include "core/math/TMatrix.h"
#include "core/math/TVector.h"
#include "engine/system/nodes/TNodeObject.h"

#include <cstdint>

class TDynamicsBody;

class TDynamicsJoint : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 82;

    // The engine's joint kinds.
    static constexpr int32_t KindCylindrical = 0;
    static constexpr int32_t KindD6 = 1;
    static constexpr int32_t KindDistance = 2;
    static constexpr int32_t KindFixed = 3;
    static constexpr int32_t KindPointOnLine = 4;
    static constexpr int32_t KindPointInPlane = 5;
    static constexpr int32_t KindPrismatic = 6;
    static constexpr int32_t KindPulley = 7;
    static constexpr int32_t KindRevolute = 8;
    static constexpr int32_t KindSpherical = 9;
    static constexpr int32_t KindCount = 10;

    // SetSpring selectors of a D6 joint.
    static constexpr int32_t SpringLinearLimit = 0;
    static constexpr int32_t SpringSwing1Limit = 1;
    static constexpr int32_t SpringSwing2Limit = 2;
    static constexpr int32_t SpringTwistLimitHigh = 3;
    static constexpr int32_t SpringTwistLimitLow = 4;
    static constexpr int32_t SpringXDrive = 10;
    static constexpr int32_t SpringYDrive = 11;
    static constexpr int32_t SpringZDrive = 12;
    static constexpr int32_t SpringTwistDrive = 20;
    static constexpr int32_t SpringSwingDrive = 21;
    static constexpr int32_t SpringSlerpDrive = 22;

    using TNodeObject::TNodeObject;

    virtual TDynamicsBody* GetBodyA() = 0;
    virtual TDynamicsBody* GetBodyB() = 0;
    // Local frame A = the body's node world matrix relative to the joint's.
    virtual void SetBodyA(TDynamicsBody* body) = 0;
    // Local frame B = the given world matrix relative to the joint's node.
    virtual void SetBodyB(TDynamicsBody* body, const TMatrix& world) = 0;
    // The SDK joint's state: 0 unbound, 1 simulating, 2 broken.
    virtual int32_t GetState() = 0;
    virtual int32_t GetKind() = 0;
    virtual void SetGlobalAnchor(const TVector& anchor) = 0;
    virtual void SetGlobalAxis(const TVector& axis) = 0;
    virtual TVector GetGlobalAnchor() = 0;
    virtual TVector GetGlobalAxis() = 0;
    // Used at the next creation of the SDK joint.
    virtual void SetLocalFrameA(const TMatrix& frame) = 0;
    virtual void SetLocalFrameB(const TMatrix& frame) = 0;
    virtual void SetBreakable(float maxForce, float maxTorque) = 0;
    virtual void GetBreakable(float& maxForce, float& maxTorque) = 0;
    virtual bool IsBreakable() = 0;
    // Nonzero once the joint has broken.
    virtual int32_t IsBroken() = 0;
    // third = -1 keeps the target (limit value, force limit); selector only
    // for D6 joints.
    virtual void SetSpring(float spring, float damper, float third, int32_t selector) = 0;
    virtual void SetLimits(float low, float high) = 0;
    // D6 joints only.
    virtual void SetDrivePosition(const TVector& position) = 0;
    // Axis (x, y, z) and degrees in w.
    virtual void SetDriveOrientation(const TVector& axisAngle) = 0;
    virtual void SetDriveLinearVelocity(const TVector& velocity) = 0;
    virtual void SetDriveAngularVelocity(const TVector& velocity) = 0;
    // force and spin -1 keep the motor's values.
    virtual void SetMotor(float velocity, float maxForce, float freeSpin) = 0;
    virtual float GetAngle() = 0;
    virtual float GetVelocity() = 0;
};
