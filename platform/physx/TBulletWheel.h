#pragma once
// The wheel shape of the stand-in: our own raycast wheel (see
// NxWheelShape.h for the model). Its Bullet shape, a sphere of the wheel's
// radius, only places it in the actor's bounds: the pair filter never lets
// a wheel collide by volume.

#include "platform/physx/NxWheelShape.h"
#include "platform/physx/TBulletShape.h"

#include <memory>

class TBulletScene;

class TWheelShape : public TShapeOf<NxWheelShape>
{
public:
    explicit TWheelShape(const NxWheelShapeDesc& desc);

    // One step of the wheel on its moving actor: the ray, the contact
    // modification, the suspension and tire impulses and the axle speed.
    void Step(TBulletScene& scene, float step);
    // Forgets a contact with a shape of an actor that goes away.
    void ForgetContactsWith(const NxActor& actor);

    NxWheelShape* isWheel() override { return this; }
    void setRadius(NxReal value) override;
    NxReal getRadius() const override { return radius; }
    void setSuspensionTravel(NxReal travel) override { suspensionTravel = travel; }
    NxReal getSuspensionTravel() const override { return suspensionTravel; }
    void setSuspension(const NxSpringDesc& spring) override { suspension = spring; }
    NxSpringDesc getSuspension() const override { return suspension; }
    void setLongitudalTireForceFunction(const NxTireFunctionDesc& function) override;
    NxTireFunctionDesc getLongitudalTireForceFunction() const override { return longitudal; }
    void setLateralTireForceFunction(const NxTireFunctionDesc& function) override;
    NxTireFunctionDesc getLateralTireForceFunction() const override { return lateral; }
    void setInverseWheelMass(NxReal inverseMass) override { inverseWheelMass = inverseMass; }
    NxReal getInverseWheelMass() const override { return inverseWheelMass; }
    void setWheelFlags(NxU32 flags) override { wheelFlags = flags; }
    NxU32 getWheelFlags() const override { return wheelFlags; }
    void setMotorTorque(NxReal torque) override { motorTorque = torque; }
    NxReal getMotorTorque() const override { return motorTorque; }
    void setBrakeTorque(NxReal torque) override { brakeTorque = torque; }
    NxReal getBrakeTorque() const override { return brakeTorque; }
    void setSteerAngle(NxReal angle) override { steerAngle = angle; }
    NxReal getSteerAngle() const override { return steerAngle; }
    void setAxleSpeed(NxReal speed) override { axleSpeed = speed; }
    NxReal getAxleSpeed() const override { return axleSpeed; }
    void setUserWheelContactModify(NxUserWheelContactModify* callback) override { contactModify = callback; }
    NxUserWheelContactModify* getUserWheelContactModify() override { return contactModify; }
    NxShape* getContact(NxWheelContactData& data) const override;

private:
    // The nearest hit of the wheel's ray on a shape the wheel may touch.
    bool CastRay(TBulletScene& scene, const NxRay& ray, float length, NxRaycastHit& hit) const;
    void Roll(float step, bool touching, float reaction);

    NxReal radius;
    NxReal suspensionTravel;
    NxSpringDesc suspension;
    NxTireFunctionDesc longitudal;
    NxTireFunctionDesc lateral;
    NxReal inverseWheelMass;
    NxU32 wheelFlags;
    NxReal motorTorque;
    NxReal brakeTorque;
    NxReal steerAngle;
    NxReal axleSpeed = 0;
    NxUserWheelContactModify* contactModify;

    NxShape* contactShape = nullptr;
    NxWheelContactData contact;
};

std::unique_ptr<btCollisionShape> MakeWheelVolume(NxReal radius);
