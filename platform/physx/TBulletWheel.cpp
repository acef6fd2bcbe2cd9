#include "platform/physx/TBulletWheel.h"

#include "platform/physx/TBulletActor.h"
#include "platform/physx/TBulletQuery.h"
#include "platform/physx/TBulletScene.h"
#include "platform/physx/TConvert.h"

#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

namespace {

// Below these speeds the slips are measured against the floor value, so
// that a wheel at rest does not divide by nothing.
constexpr float SlipFloorSpeed = 0.01f;
constexpr float SlipAngleFloorSpeed = 0.1f;
// A braked wheel that the tires leave slower than this on the ground comes
// to rest there; once it has moved farther than the reach from that point
// it has slipped away and rests anew. The rate is the part of the distance
// that is made good in a step.
constexpr float WheelHoldSpeed = 0.05f;
constexpr float WheelHoldReach = 0.05f;
constexpr float WheelHoldRate = 0.3f;
// How far a body may have moved since the broad phase last measured it (a
// step at 120 m/s).
constexpr float WheelRaySlack = 1.0f;

// What a held wheel rests against: the body it touches when the simulation
// moves that one, otherwise the world (nullptr). Every shape that is not
// simulated is one ground: a wheel parked where two of them meet, their
// tops level, may find either under it from step to step and still rests
// where it is.
const TBulletActor* HoldFrame(const TBulletActor& other)
{
    return other.IsMoving() ? &other : nullptr;
}

btTransform HoldFrameTransform(const TBulletActor* frame)
{
    return frame ? frame->Body()->getWorldTransform() : btTransform::getIdentity();
}

// Cubic Hermite between (x0, y0) with slope m0 and (x1, y1) with slope m1.
float Hermite(float x, float x0, float y0, float m0, float x1, float y1, float m1)
{
    float h = x1 - x0;
    float t = (x - x0) / h;
    float t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * y0 + (t3 - 2 * t2 + t) * h * m0 + (-2 * t3 + 3 * t2) * y1 +
           (t3 - t2) * h * m1;
}

NxVec3 Normalised(const NxVec3& v)
{
    float length = v.magnitude();
    return length > 1e-12f ? v * (1.0f / length) : NxVec3();
}

// Velocity of a body's point; zero for anything without body.
btVector3 PointVelocity(const TBulletActor* actor, const btVector3& point)
{
    if (!actor || !actor->isDynamic())
        return btVector3(0, 0, 0);
    const btRigidBody* body = actor->Body();
    return body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition());
}

// The speed the world step will add to a body by gravity and the forces
// applied to it before the step.
btVector3 ComingVelocity(const TBulletActor& actor, float step)
{
    const btRigidBody* body = actor.Body();
    if (body->isStaticOrKinematicObject())
        return btVector3(0, 0, 0);
    return (body->getGravity() + body->getTotalForce() * body->getInvMass()) * step;
}

// 1 / effective mass of the pair along a direction at a point (the second
// body only when it moves).
float Denominator(const TBulletActor& own, const TBulletActor* other, const btVector3& point, const btVector3& axis)
{
    float sum = float(own.Body()->computeImpulseDenominator(point, axis));
    if (other && other->IsMoving())
        sum += float(other->Body()->computeImpulseDenominator(point, axis));
    return sum;
}

}  // namespace

void NxTireFunctionDesc::setToDefault()
{
    extremumSlip = 1.0f;
    extremumValue = 0.02f;
    asymptoteSlip = 2.0f;
    asymptoteValue = 0.01f;
    stiffnessFactor = 1000000.0f;
}

bool NxTireFunctionDesc::isValid() const
{
    return extremumSlip > 0 && asymptoteSlip > extremumSlip && extremumValue >= 0 && asymptoteValue >= 0 &&
           stiffnessFactor >= 0;
}

NxReal NxTireFunctionDesc::hermiteEval(NxReal slip) const
{
    float s = std::fabs(slip);
    float value;
    if (!(extremumSlip > 0))
        value = 0;
    else if (s <= extremumSlip)
        // Rising from the origin twice as steep as the straight line, flat at
        // the extremum.
        value = Hermite(s, 0, 0, 2 * extremumValue / extremumSlip, extremumSlip, extremumValue, 0);
    else if (s < asymptoteSlip)
        value = Hermite(s, extremumSlip, extremumValue, 0, asymptoteSlip, asymptoteValue, 0);
    else
        value = asymptoteValue;
    return slip < 0 ? -value : value;
}

void NxWheelShapeDesc::setToDefault()
{
    setShapeDefaults();
    radius = 1.0f;
    suspensionTravel = 1.0f;
    suspension = NxSpringDesc();
    longitudalTireForceFunction.setToDefault();
    lateralTireForceFunction.setToDefault();
    inverseWheelMass = 1.0f;
    wheelFlags = 0;
    motorTorque = 0;
    brakeTorque = 0;
    steerAngle = 0;
    wheelContactModify = nullptr;
}

bool NxWheelShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && radius > 0 && std::isfinite(radius) && suspensionTravel >= 0 &&
           std::isfinite(suspensionTravel) && inverseWheelMass > 0 && std::isfinite(steerAngle) &&
           longitudalTireForceFunction.isValid() && lateralTireForceFunction.isValid();
}

std::unique_ptr<btCollisionShape> MakeWheelVolume(NxReal radius)
{
    return std::make_unique<btSphereShape>(radius);
}

TWheelShape::TWheelShape(const NxWheelShapeDesc& desc)
    : radius(desc.radius),
      suspensionTravel(desc.suspensionTravel),
      suspension(desc.suspension),
      inverseWheelMass(desc.inverseWheelMass),
      wheelFlags(desc.wheelFlags),
      motorTorque(desc.motorTorque),
      brakeTorque(desc.brakeTorque),
      steerAngle(desc.steerAngle),
      contactModify(desc.wheelContactModify)
{
    // Copied field by field: a stored description's interface word may not
    // be this build's.
    setLongitudalTireForceFunction(desc.longitudalTireForceFunction);
    setLateralTireForceFunction(desc.lateralTireForceFunction);
}

void TWheelShape::setRadius(NxReal value)
{
    radius = value;
    core.SetBullet(MakeWheelVolume(value));
}

void TWheelShape::setLongitudalTireForceFunction(const NxTireFunctionDesc& function)
{
    longitudal.extremumSlip = function.extremumSlip;
    longitudal.extremumValue = function.extremumValue;
    longitudal.asymptoteSlip = function.asymptoteSlip;
    longitudal.asymptoteValue = function.asymptoteValue;
    longitudal.stiffnessFactor = function.stiffnessFactor;
}

void TWheelShape::setLateralTireForceFunction(const NxTireFunctionDesc& function)
{
    lateral.extremumSlip = function.extremumSlip;
    lateral.extremumValue = function.extremumValue;
    lateral.asymptoteSlip = function.asymptoteSlip;
    lateral.asymptoteValue = function.asymptoteValue;
    lateral.stiffnessFactor = function.stiffnessFactor;
}

NxShape* TWheelShape::getContact(NxWheelContactData& data) const
{
    if (contactShape)
        data = contact;
    return contactShape;
}

void TWheelShape::ForgetContactsWith(const NxActor& actor)
{
    if (contactShape && &contactShape->getActor() == &actor)
        contactShape = nullptr;
    if (hold.other == &actor)
        hold = Hold();
}

bool TWheelShape::CastRay(TBulletScene& scene, const NxRay& ray, float length, NxRaycastHit& hit) const
{
    bool found = false;
    btVector3 from = ToBullet(ray.orig), to = ToBullet(ray.orig + ray.dir * length);
    btVector3 rayMin = from, rayMax = from;
    rayMin.setMin(to);
    rayMax.setMax(to);
    // The candidates from the broad phase, whose bounds may trail a moving
    // body by a step: asked for a box that much larger, then each shape's
    // own bounds where it lies now.
    const btVector3 slack(WheelRaySlack, WheelRaySlack, WheelRaySlack);
    for (TBulletActor* other : scene.ActorsInBox(rayMin - slack, rayMax + slack))
    {
        if (other == core.actor || !scene.ActorsMayCollide(*core.actor, *other))
            continue;
        for (TShapeCore* candidate : other->Cores())
        {
            if (candidate->type == NX_SHAPE_WHEEL || candidate->IsTrigger() || !scene.PairFiltersPass(core, *candidate))
                continue;
            btVector3 min, max;
            candidate->bullet->getAabb(ToBullet(candidate->GlobalPose()), min, max);
            if (!TestAabbAgainstAabb2(min, max, rayMin, rayMax))
                continue;
            NxRaycastHit candidateHit;
            if (RaycastShape(*candidate, ray, length, candidateHit) && (!found || candidateHit.distance < hit.distance))
            {
                hit = candidateHit;
                found = true;
            }
        }
    }
    return found;
}

void TWheelShape::Roll(float step, bool touching, float reaction)
{
    if (wheelFlags & NX_WF_AXLE_SPEED_OVERRIDE)
        return;
    axleSpeed += (motorTorque - (touching ? reaction * radius : 0)) * inverseWheelMass * step;
    float braking = std::fabs(brakeTorque) * inverseWheelMass * step;
    axleSpeed = std::fabs(axleSpeed) <= braking ? 0 : axleSpeed - std::copysign(braking, axleSpeed);
}

float TWheelShape::SlipStoppingImpulse(float step, float groundSpeed, float denominator) const
{
    // An impulse j along the ground speeds the ground by j * denominator and
    // turns the axle back by j * radius * inverseWheelMass; Roll then adds
    // the motor and takes the brake off the axle. The impulse sought leaves
    // the rim as fast as the ground after both, so that a braked wheel that
    // stays locked holds the whole body instead of only its own rim.
    if (wheelFlags & NX_WF_AXLE_SPEED_OVERRIDE)
        return (axleSpeed * radius - groundSpeed) / denominator;
    float driven = axleSpeed + motorTorque * inverseWheelMass * step;
    float braking = std::fabs(brakeTorque) * inverseWheelMass * step;
    float locked = -groundSpeed / denominator;
    float lockedAxle = driven - locked * radius * inverseWheelMass;
    if (std::fabs(lockedAxle) <= braking)
        return locked;
    // The brake only slows the axle: the rim turns on past it.
    float rim = (driven - std::copysign(braking, lockedAxle)) * radius;
    return (rim - groundSpeed) / (denominator + radius * radius * inverseWheelMass);
}

btVector3 TWheelShape::ContactVelocity(float step) const
{
    return PointVelocity(core.actor, tire.point) - PointVelocity(tire.other, tire.point) +
           ComingVelocity(*core.actor, step);
}

void TWheelShape::MeasureHold(const TBulletActor& other, const btVector3& point, const btVector3& longDirection,
                              const btVector3& latDirection)
{
    hold.inReach = false;
    if (!hold.set || hold.other != HoldFrame(other))
        return;
    // Where the actor's point now at the contact was when it came to rest.
    const btTransform& own = core.actor->Body()->getWorldTransform();
    btVector3 was = HoldFrameTransform(hold.other) * (hold.rest * (own.inverse() * point));
    btVector3 offset = point - was;
    hold.along = float(offset.dot(longDirection));
    hold.across = float(offset.dot(latDirection));
    hold.inReach = hold.along * hold.along + hold.across * hold.across <= WheelHoldReach * WheelHoldReach;
}

bool TWheelShape::MayHold() const
{
    // Roll leaves the axle at exactly 0 while the brake holds it.
    return Braked() && axleSpeed == 0 && !(wheelFlags & NX_WF_AXLE_SPEED_OVERRIDE) &&
           (hold.set ? hold.inReach : hold.resting);
}

void TWheelShape::HoldHere()
{
    hold.set = true;
    hold.other = HoldFrame(*tire.other);
    hold.rest = HoldFrameTransform(hold.other).inverse() * core.actor->Body()->getWorldTransform();
    hold.inReach = true;
    hold.along = hold.across = 0;
}

void TWheelShape::AimHold(float step)
{
    hold.longSpeed = WheelHoldRate * hold.along / step;
    hold.latSpeed = WheelHoldRate * hold.across / step;
}

void TWheelShape::Step(TBulletScene& scene, float step)
{
    TBulletActor& own = *core.actor;
    NxMat34 pose = core.GlobalPose();
    NxVec3 up = Normalised(pose.M.getColumn(1));
    float length = suspensionTravel + radius;
    NxRay ray{pose.t, -up};
    NxRaycastHit hit;
    contactShape = nullptr;
    tire.touching = false;
    if (!(length > 0) || !CastRay(scene, ray, length, hit))
    {
        hold = Hold();
        Roll(step, false, 0);
        return;
    }

    NxVec3 point = hit.worldImpact;
    NxVec3 normal = hit.worldNormal;
    float position = hit.distance;
    NxMaterialIndex material = hit.materialIndex;
    auto* other = static_cast<TBulletActor*>(&hit.shape->getActor());
    btVector3 bulletPoint = ToBullet(point);
    btVector3 relative = PointVelocity(&own, bulletPoint) - PointVelocity(other, bulletPoint);

    // Suspension: compression from full extension, and its speed.
    auto springForce = [&](float at, const NxVec3& axis) {
        float compression = suspensionTravel + radius - at;
        float speed = -float(relative.dot(ToBullet(axis)));
        return std::max(0.0f, suspension.spring * (compression - suspension.targetValue * suspensionTravel) +
                                  suspension.damper * speed);
    };
    NxVec3 axis = wheelFlags & NX_WF_WHEEL_AXIS_CONTACT_NORMAL ? normal : up;
    float normalForce = springForce(position, axis);
    if (contactModify)
    {
        float given = normalForce, givenPosition = position;
        if (!contactModify->onWheelContact(this, point, normal, position, normalForce, hit.shape, material,
                                           hit.faceID))
        {
            hold = Hold();
            Roll(step, false, 0);
            return;
        }
        normal = Normalised(normal);
        axis = wheelFlags & NX_WF_WHEEL_AXIS_CONTACT_NORMAL ? normal : up;
        if (normalForce == given && position != givenPosition)
            normalForce = springForce(position, axis);
        bulletPoint = ToBullet(point);
        relative = PointVelocity(&own, bulletPoint) - PointVelocity(other, bulletPoint);
    }

    btVector3 bulletAxis = ToBullet(axis);
    float normalImpulse = normalForce * step;
    // Pressed beyond its travel the wheel stops the approach outright.
    float approach = -float(relative.dot(bulletAxis));
    if (position < radius && approach > 0)
        normalImpulse += approach / Denominator(own, other, bulletPoint, bulletAxis);

    // Directions along the ground: forward is the shape's Z turned by the
    // steer angle, the lateral direction its X turned alike.
    NxVec3 forward = pose.M * NxVec3(std::sin(steerAngle), 0, std::cos(steerAngle));
    NxVec3 side = pose.M * NxVec3(std::cos(steerAngle), 0, -std::sin(steerAngle));
    NxVec3 longDirection = Normalised(forward - normal * forward.dot(normal));
    NxVec3 latDirection = Normalised(side - normal * side.dot(normal));
    btVector3 bulletLong = ToBullet(longDirection), bulletLat = ToBullet(latDirection);
    MeasureHold(*other, bulletPoint, bulletLong, bulletLat);
    // The tire works against the speed the body will have once the world
    // step has added gravity and the forces on it: against the speed before
    // them a braked wheel on a slope lets the body slide by what gravity
    // adds in every step.
    btVector3 tireRelative = relative + ComingVelocity(own, step);
    float groundSpeed = float(tireRelative.dot(bulletLong));
    float sideSpeed = float(tireRelative.dot(bulletLat));
    float rimSpeed = axleSpeed * radius;
    float slipSpeed = rimSpeed - groundSpeed;

    float longSlip = wheelFlags & NX_WF_INPUT_LNG_SLIPVELOCITY
                         ? slipSpeed
                         : slipSpeed / std::max({std::fabs(groundSpeed), std::fabs(rimSpeed), SlipFloorSpeed});
    float latSlip = wheelFlags & NX_WF_INPUT_LAT_SLIPVELOCITY
                        ? sideSpeed
                        : std::atan2(sideSpeed, std::max(std::fabs(groundSpeed), SlipAngleFloorSpeed));

    // The tire's forces for this step; the impulses are worked out by
    // SolveTire, with the other wheels' in turn.
    tire.touching = true;
    tire.point = bulletPoint;
    tire.other = other;
    tire.longDirection = bulletLong;
    tire.latDirection = bulletLat;
    tire.longDenominator = Denominator(own, other, bulletPoint, bulletLong);
    tire.latDenominator = Denominator(own, other, bulletPoint, bulletLat);
    tire.longForce = longitudal.hermiteEval(longSlip) * longitudal.stiffnessFactor * step;
    tire.latForce = -lateral.hermiteEval(latSlip) * lateral.stiffnessFactor * step;
    tire.longImpulse = 0;
    tire.latImpulse = 0;
    ApplyImpulse(bulletAxis * normalImpulse);

    contactShape = hit.shape;
    contact.contactPoint = point;
    contact.contactNormal = normal;
    contact.longitudalDirection = longDirection;
    contact.lateralDirection = latDirection;
    contact.contactForce = normalImpulse / step;
    contact.longitudalSlip = longSlip;
    contact.lateralSlip = latSlip;
    contact.otherShapeMaterialIndex = material;
    contact.contactPosition = position;
}

void TWheelShape::ApplyImpulse(const btVector3& impulse)
{
    btRigidBody* body = core.actor->Body();
    body->applyImpulse(impulse, tire.point - body->getCenterOfMassPosition());
    if (tire.other->IsMoving() && !tire.other->Sleeping())
        tire.other->Body()->applyImpulse(-impulse, tire.point - tire.other->Body()->getCenterOfMassPosition());
}

namespace {

// The part of a tire force that goes the way of the impulse wanted, no
// larger than it: a stiff tire does not overshoot the slip's stop.
float Held(float force, float wanted)
{
    return std::clamp(force, std::min(0.0f, wanted), std::max(0.0f, wanted));
}

// The impulse wanted, up to the greatest the tire gives over the step.
float Gripped(const NxTireFunctionDesc& function, float step, float wanted)
{
    float most = std::max(function.extremumValue, function.asymptoteValue) * function.stiffnessFactor * step;
    return std::clamp(wanted, -most, most);
}

}  // namespace

void TWheelShape::SolveTire(float step, bool firstPass)
{
    if (!tire.touching)
        return;
    // The speeds now, with what this wheel and the others have already
    // pushed; the impulses wanted are totals over the step.
    btVector3 relative = ContactVelocity(step);
    // A held wheel also makes good its distance from its resting point.
    float groundSpeed = float(relative.dot(tire.longDirection)) + hold.longSpeed;
    float sideSpeed = float(relative.dot(tire.latDirection)) + hold.latSpeed;
    float longWanted = SlipStoppingImpulse(step, groundSpeed - tire.longImpulse * tire.longDenominator,
                                           tire.longDenominator);
    float latWanted = tire.latImpulse - sideSpeed / tire.latDenominator;
    float longImpulse, latImpulse;
    if (hold.set)
    {
        // At rest the tire grips with all it has, not by how fast it slips.
        longImpulse = Gripped(longitudal, step, longWanted);
        latImpulse = Gripped(lateral, step, latWanted);
    }
    else
    {
        longImpulse = Held(tire.longForce, longWanted);
        // The lateral impulse is set in the first pass only: held to each
        // other the wheels' sideways grips would lock a tracked machine's
        // pivot, whose tracks slide sideways.
        latImpulse = firstPass ? Held(tire.latForce, latWanted) : tire.latImpulse;
    }
    ApplyImpulse(tire.longDirection * (longImpulse - tire.longImpulse) +
                 tire.latDirection * (latImpulse - tire.latImpulse));
    tire.longImpulse = longImpulse;
    tire.latImpulse = latImpulse;
}

void TWheelShape::FinishStep(float step)
{
    if (!tire.touching)
        return;
    tire.touching = false;
    Roll(step, true, tire.longImpulse / step);
    // The contact rests when the tires have stopped it: the speed the world
    // step then adds to it (a joint's pull) is the hold's to take back.
    btVector3 relative = ContactVelocity(step);
    hold.resting = std::fabs(float(relative.dot(tire.longDirection))) < WheelHoldSpeed &&
                   std::fabs(float(relative.dot(tire.latDirection))) < WheelHoldSpeed;
    contact.longitudalImpulse = tire.longImpulse;
    contact.lateralImpulse = tire.latImpulse;
}
