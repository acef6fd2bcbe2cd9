#pragma once
// The wheel shape of the stand-in: our own raycast wheel (see
// NxWheelShape.h for the model). Its Bullet shape, a sphere of the wheel's
// radius, only places it in the actor's bounds: the pair filter never lets
// a wheel collide by volume.

#include "platform/physx/NxWheelShape.h"
#include "platform/physx/TBulletShape.h"

#include <LinearMath/btVector3.h>

#include <memory>

class TBulletActor;
class TBulletScene;

class TWheelShape : public TShapeOf<NxWheelShape>
{
public:
    explicit TWheelShape(const NxWheelShapeDesc& desc);

    // One step of the wheel on its moving actor, in three phases: Step
    // casts the ray, runs the contact modification, pushes the suspension
    // and sets up the tire; SolveTire, called a few times over all the
    // scene's wheels in turn, brings the tire impulses together (one pass
    // per wheel would let each wheel undo the others' work, and a parked
    // car would jitter and creep); FinishStep turns the axle.
    void Step(TBulletScene& scene, float step);
    void SolveTire(float step, bool firstPass);
    void FinishStep(float step);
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
    // The longitudinal impulse after which the rim runs as fast as the
    // ground, with the axle as Roll will turn it.
    float SlipStoppingImpulse(float step, float groundSpeed, float denominator) const;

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

    void ApplyImpulse(const btVector3& impulse);

    // The tire's state between Step and FinishStep.
    struct TireSolve
    {
        bool touching = false;
        btVector3 point;
        TBulletActor* other = nullptr;
        btVector3 longDirection;
        btVector3 latDirection;
        float longDenominator = 0;
        float latDenominator = 0;
        // What the tire functions give over the step, and what is applied.
        float longForce = 0;
        float latForce = 0;
        float longImpulse = 0;
        float latImpulse = 0;
    };

    NxShape* contactShape = nullptr;
    NxWheelContactData contact;
    TireSolve tire;
};

std::unique_ptr<btCollisionShape> MakeWheelVolume(NxReal radius);
