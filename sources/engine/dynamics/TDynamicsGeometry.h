#pragma once
// TDynamicsGeometry: one collision shape of a body, on a node of its own.
// Until the body's actor exists every setter works on the stored shape
// description, which the next actor creation uses; with a shape the value
// also goes to the shape.

#include "core/math/TMatrix.h"
#include "core/math/TVector.h"
#include "engine/system/nodes/TNodeObject.h"

#include <cstdint>

class TDynamicsBody;

// The parameters of a wheel geometry that SetParameter and GetParameter
// name. SetParameter takes up to five values (a to e); -1 in b to e keeps
// the current one. The spring and the tire functions cannot be read back.
enum TDynamicsGeometryParameter : int
{
    dgpMotorTorque = 0,
    dgpBrakeTorque = 1,
    dgpSteeringAngle = 2, // degrees
    dgpAxleSpeed = 3,     // stored while the body is not simulated
    dgpRadius = 4,
    dgpSuspensionTravel = 5,
    dgpSuspensionSpring = 6,       // spring, damper, target value
    dgpLongitudinalTireForce = 7,  // asymptote slip and value, extremum slip and value, stiffness
    dgpLateralTireForce = 8,       // the same
    dgpInverseWheelMass = 9,
    // The wheel flags, one parameter each: set when a is not 0.
    dgpFlagAxisContactNormal = 10,
    dgpFlagInputLateralSlip = 11,
    dgpFlagInputLongitudinalSlip = 12,
    dgpFlagUnscaledSpring = 13,
    dgpFlagAxleSpeedOverride = 14,
    dgpFlagClampedFriction = 15,
    dgpContactOffset = 16, // the suspension's offset: stored while the body is not simulated
    dgpAxelRotation = 17,  // the rolling angle, degrees
};

class TDynamicsGeometry : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 79;

    // Kinds.
    static constexpr int32_t KindBox = 0;
    static constexpr int32_t KindCapsule = 1;
    static constexpr int32_t KindConvex = 2;
    static constexpr int32_t KindSphere = 5;
    static constexpr int32_t KindTriangleMesh = 6;
    static constexpr int32_t KindWheel = 7;

    using TNodeObject::TNodeObject;

    // The shape description for an actor description (bit 1 of the request
    // makes it a trigger), or null for a kind without description.
    virtual void* GetShapeDesc(int triggerRequest) = 0;
    virtual uint32_t* GetShapeFlags() = 0;
    virtual uint32_t* GetShapeFlags2() = 0;
    virtual int32_t GetKind() = 0;
    virtual TVector GetSize() = 0;
    virtual void SetSize(const TVector& size) = 0;
    virtual bool IsTrigger() = 0;
    virtual TDynamicsBody* GetBody() = 0;
    // Wheels only (TDynamicsGeometryParameter); other kinds keep nothing and
    // answer -1.
    virtual void SetParameter(int id, float a, float b, float c, float d, float e) = 0;
    virtual float GetParameter(int id) = 0;
    virtual void SetMass(float mass) = 0;
    virtual float GetMass() = 0;
    virtual void SetGroup(uint16_t group) = 0;
    virtual uint16_t GetGroup() = 0;
    virtual void SetGroupsMask(uint32_t value) = 0;
    virtual uint16_t GetGroupsMask() = 0;
    virtual void SetSkinWidth(float width) = 0;
    virtual float GetSkinWidth() = 0;
    virtual void SetMaterial(uint16_t index) = 0;
    virtual uint16_t GetMaterial() = 0;
    virtual void SetSkeletonPose(int which, const TMatrix& matrix) = 0;
};
