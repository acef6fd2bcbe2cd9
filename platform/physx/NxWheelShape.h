#pragma once
// Wheel shapes: a raycast wheel hanging on a suspension below its actor.
//
// Each step a ray goes from the shape's origin along its -Y axis over
// suspension travel + radius; its first hit on another actor's shape (the
// pair filtering applies) is the contact, and the distance to it the
// contact position. The suspension spring pushes the actor at the contact,
// and the tire force functions turn the longitudinal and lateral slips into
// forces along the ground. The wheel rolls about its local X axis, forward
// is its local Z axis turned about Y by the steer angle (radians). The axle
// speed (radians per second) integrates the motor torque, the brake torque
// (towards zero) and the ground's reaction with the inverse wheel mass.
// A wheel pushes nothing by its volume: it only acts through its ray.

#include "platform/physx/NxShape.h"
#include "platform/physx/NxSpringDesc.h"

enum NxWheelShapeFlags
{
    // The suspension acts along the contact normal instead of the shape's Y.
    NX_WF_WHEEL_AXIS_CONTACT_NORMAL = 1 << 0,
    NX_WF_INPUT_LAT_SLIPVELOCITY = 1 << 1,
    NX_WF_INPUT_LNG_SLIPVELOCITY = 1 << 2,
    NX_WF_UNSCALED_SPRING_BEHAVIOR = 1 << 3,
    // The axle speed is what setAxleSpeed gave; torques do not change it.
    NX_WF_AXLE_SPEED_OVERRIDE = 1 << 4,
    NX_WF_EMULATE_LEGACY_WHEEL = 1 << 5,
    NX_WF_CLAMPED_FRICTION = 1 << 6,
};

// A tire force function of the slip: a two-piece cubic Hermite curve from
// (0, 0) to the extremum and on to the asymptote, flat beyond, odd in the
// slip; the force is the curve's value times the stiffness factor.
class NxTireFunctionDesc
{
public:
    NxReal extremumSlip = 1.0f;
    NxReal extremumValue = 0.02f;
    NxReal asymptoteSlip = 2.0f;
    NxReal asymptoteValue = 0.01f;
    NxReal stiffnessFactor = 1000000.0f;

    virtual ~NxTireFunctionDesc() = default;
    virtual void setToDefault();
    virtual bool isValid() const;
    // The curve's value at a slip (without the stiffness factor).
    NxReal hermiteEval(NxReal slip) const;
};

class NxUserWheelContactModify;

class NxWheelShapeDesc : public NxShapeDesc
{
public:
    NxReal radius = 1.0f;
    NxReal suspensionTravel = 1.0f;
    NxSpringDesc suspension;
    NxTireFunctionDesc longitudalTireForceFunction;
    NxTireFunctionDesc lateralTireForceFunction;
    NxReal inverseWheelMass = 1.0f;
    NxU32 wheelFlags = 0;
    NxReal motorTorque = 0;
    NxReal brakeTorque = 0;
    NxReal steerAngle = 0;
    NxUserWheelContactModify* wheelContactModify = nullptr;

    NxWheelShapeDesc() : NxShapeDesc(NX_SHAPE_WHEEL) {}
    void setToDefault() override;
    bool isValid() const override;
};

// What a wheel touches, as of the last step.
struct NxWheelContactData
{
    NxVec3 contactPoint;
    NxVec3 contactNormal;
    NxVec3 longitudalDirection;
    NxVec3 lateralDirection;
    NxReal contactForce = 0;  // the suspension's normal force
    NxReal longitudalSlip = 0;
    NxReal lateralSlip = 0;
    NxReal longitudalImpulse = 0;
    NxReal lateralImpulse = 0;
    NxMaterialIndex otherShapeMaterialIndex = 0;
    NxReal contactPosition = 0;  // distance from the shape's origin to the hit
};

class NxWheelShape;

// Called on the simulating thread for each wheel contact before the wheel
// acts on it: the point, normal, position and normal force may be changed;
// false drops the contact for this step. A normal force left as it came is
// worked out again from a changed position.
class NxUserWheelContactModify
{
public:
    virtual ~NxUserWheelContactModify() = default;
    virtual bool onWheelContact(NxWheelShape* wheelShape, NxVec3& contactPoint, NxVec3& contactNormal,
                                NxReal& contactPosition, NxReal& normalForce, NxShape* otherShape,
                                NxMaterialIndex& otherShapeMaterialIndex, NxU32 otherShapeFeatureIndex) = 0;
};

class NxWheelShape : public NxShape
{
public:
    virtual void setRadius(NxReal radius) = 0;
    virtual NxReal getRadius() const = 0;
    virtual void setSuspensionTravel(NxReal travel) = 0;
    virtual NxReal getSuspensionTravel() const = 0;
    virtual void setSuspension(const NxSpringDesc& spring) = 0;
    virtual NxSpringDesc getSuspension() const = 0;
    virtual void setLongitudalTireForceFunction(const NxTireFunctionDesc& function) = 0;
    virtual NxTireFunctionDesc getLongitudalTireForceFunction() const = 0;
    virtual void setLateralTireForceFunction(const NxTireFunctionDesc& function) = 0;
    virtual NxTireFunctionDesc getLateralTireForceFunction() const = 0;
    virtual void setInverseWheelMass(NxReal inverseMass) = 0;
    virtual NxReal getInverseWheelMass() const = 0;
    virtual void setWheelFlags(NxU32 flags) = 0;
    virtual NxU32 getWheelFlags() const = 0;
    virtual void setMotorTorque(NxReal torque) = 0;
    virtual NxReal getMotorTorque() const = 0;
    virtual void setBrakeTorque(NxReal torque) = 0;
    virtual NxReal getBrakeTorque() const = 0;
    virtual void setSteerAngle(NxReal angle) = 0;
    virtual NxReal getSteerAngle() const = 0;
    virtual void setAxleSpeed(NxReal speed) = 0;
    virtual NxReal getAxleSpeed() const = 0;
    virtual void setUserWheelContactModify(NxUserWheelContactModify* callback) = 0;
    virtual NxUserWheelContactModify* getUserWheelContactModify() = 0;
    // The other shape of the contact and its data, or null (data untouched)
    // while the wheel touches nothing.
    virtual NxShape* getContact(NxWheelContactData& data) const = 0;
};
