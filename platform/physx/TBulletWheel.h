#pragma once
// The wheel shape of the stand-in: our own raycast wheel (see
// NxWheelShape.h for the model). Its Bullet shape, a sphere of the wheel's
// radius, only places it in the actor's bounds: the pair filter never lets
// a wheel collide by volume.

#include "platform/physx/NxWheelShape.h"
#include "platform/physx/TBulletShape.h"

#include <LinearMath/btTransform.h>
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
    // car would jitter and creep); FinishStep turns the axle. Between Step
    // and SolveTire the scene settles the holds of an actor's braked wheels
    // together (see Hold).
    void Step(TBulletScene& scene, float step);
    void SolveTire(float step, bool firstPass);
    void FinishStep(float step);
    // Forgets a contact with a shape of an actor that goes away.
    void ForgetContactsWith(const NxActor& actor);
    // The wheel touches the ground with its brake on: only such wheels hold.
    bool Braked() const { return tire.touching && brakeTorque != 0; }
    // The braked wheel may hold: its brake keeps the axle locked, and the
    // contact rests, or stays within reach of where it rests.
    bool MayHold() const;
    bool Holding() const { return hold.set; }
    // Rests the contact where it is now.
    void HoldHere();
    void LetGo() { hold = Hold(); }
    // Sets the speeds along the ground that bring the contact back.
    void AimHold(float step);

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
    // The contact's speed against the ground it touches, with what the world
    // step will add to the wheel's actor.
    btVector3 ContactVelocity(float step) const;
    // How far the contact has moved from where it rests, along the ground.
    void MeasureHold(const TBulletActor& other, const btVector3& point, const btVector3& longDirection,
                     const btVector3& latDirection);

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

    // A wheel whose brake keeps its axle locked while its actor stands
    // grips the ground as a resting tire does: where the actor came to rest
    // on the ground is kept, and the tire pulls the contact back with up to
    // its greatest grip. Without it, whatever the world step adds after the
    // tires (a hitched trailer's weight, a load, the joints) would move a
    // parked machine on by a little in every step. The braked wheels of an
    // actor rest at the same moment and measure the actor's one movement
    // since: rested apart, they would pull against each other.
    struct Hold
    {
        bool set = false;
        // The moving body the wheel rests on; nullptr for the ground that
        // does not move, whichever of its shapes the wheel touches.
        const TBulletActor* other = nullptr;
        // The actor's pose in the other actor's frame (or the world's) when
        // it came to rest.
        btTransform rest = btTransform::getIdentity();
        // The tires stopped the contact in the last step; it is within
        // reach of where it rests.
        bool resting = false;
        bool inReach = false;
        // The contact's way from where it rests, along the ground.
        float along = 0;
        float across = 0;
        // The speeds along the ground that bring the contact back.
        float longSpeed = 0;
        float latSpeed = 0;
    };

    NxShape* contactShape = nullptr;
    NxWheelContactData contact;
    TireSolve tire;
    Hold hold;
};

std::unique_ptr<btCollisionShape> MakeWheelVolume(NxReal radius);
