/*
 * Turns player input into a vehicle's drive torque, brake torque, steering angle and gear, and
 * switches its light groups. ApplyInput records requests as bits in attribute and releaseBits; the
 * driving methods read and extend those bits and write their results to drivingParam. Speed and
 * incline are inputs here, so they must be current before the torque and gear methods run. The
 * gear choice also depends on the throttle and steering bits, which therefore have to be set
 * first. A class description lists the pointer fields with their types and offsets.
 */
#include "qgame/vehicles/TVehicle.h"

#include "core/cluster/TClassDescription.h"
#include "core/system/Abort.h"
#include "core/system/NameHash.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "engine/dynamics/TDynamicsJoint.h"
#include "engine/render/scene/TLight.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/effects/TLensFlare.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Fixed at compile time: the prototype may be made by any static initialiser.
constexpr TName VehicleName{NameHash("TVehicle")};

// The class type of the game sounds the sound model points at.
constexpr uint16_t GameSoundTypeId = 111;

// Share of the limit from which the speed factors fall.
constexpr float FactorStart = 0.85f;
// Equals 1 - FactorStart, so the speed factors begin their fall at exactly 1 and reach 0 at the
// limit.
constexpr float FactorSpan = 0.15f;

// Keeps a stored count within its array, so a negative or oversized value cannot drive a loop past
// the end.
int Held(int32_t count, int capacity)
{
    return count < 0 ? 0 : count > capacity ? capacity : count;
}

// Switches the nodes of a light group's lights and then of its flares.
template <int Lights, int Flares>
void SwitchGroup(TLight* const (&lights)[Lights], int32_t lightCount, TLensFlare* const (&flares)[Flares],
                 int32_t flareCount, int on)
{
    for (int i = 0; i < Held(lightCount, Lights); ++i)
        if (lights[i] && lights[i]->pNode)
            lights[i]->pNode->Enable(on, TNode::Own);
    for (int i = 0; i < Held(flareCount, Flares); ++i)
        if (flares[i] && flares[i]->pNode)
            flares[i]->pNode->Enable(on, TNode::Own);
}

} // namespace

TVehicle::TVehicle() : TNodeObject(VehicleName)
{
}

int TVehicle::WheelCount() const
{
    return Held(wheelCount, MaxWheels);
}

// Takes two words: held keys in the first, key events in the low byte of the second. Throttle,
// brake and steering requests are only added to attribute here; when their keys are up, the
// matching bits go into releaseBits instead of being cleared at once.
void TVehicle::ApplyInput(const uint16_t* input)
{
    if (!enabled || !input)
        return;
    const uint16_t held = input[0];
    const uint8_t pressed = static_cast<uint8_t>(input[1] & 0xFF);
    const float speed = drivingParam.speed;
    // Holding the key applies the handbrake. Letting go releases it only if it was not latched by
    // the toggle below.
    if (held & HeldHandbrake)
        attribute |= Handbrake;
    else if (!(attribute & HandbrakeLatched))
        attribute &= ~Handbrake;
    if (pressed & PressedToggleHandbrake)
    {
        // The latch follows the toggled state. From off, one press sets both bits, so the next
        // call without the key held leaves the brake on; a second press clears both.
        attribute ^= Handbrake;
        if (attribute & Handbrake)
            attribute |= HandbrakeLatched;
        else
            attribute &= ~HandbrakeLatched;
    }
    if ((held & HeldDown) && speed <= ReverseRequestSpeed)
        attribute |= ReverseRequest;
    if (held & (PressedLeft | PressedRight))
        td = 0.0f;
    if (pressed & PressedToggleLights)
        attribute ^= FrontLights;
    if (held & HeldUp)
        attribute |= Throttle;
    // The same key reverses or brakes depending on speed: up to ReverseRequestSpeed it asks for
    // reverse, above that it brakes.
    if (held & HeldDown)
        attribute |= speed <= ReverseRequestSpeed ? ReverseRequest : Brake;
    if (held & HeldLeft)
        attribute |= SteerLeft;
    if (held & HeldRight)
        attribute |= SteerRight;
    if (!(held & HeldUp))
        releaseBits |= Throttle;
    if (!(held & HeldDown))
        releaseBits |= Brake;
    if (!(held & (HeldLeft | HeldRight)))
        releaseBits |= Steering;
    if (pressed & ReleasedToggleLights)
        releaseBits |= FrontLights;
    if (held & HeldLeft)
        releaseBits |= SteerLeft;
    if (held & HeldRight)
        releaseBits |= SteerRight;
}

void TVehicle::SetSteeringLock(float value)
{
    const float held = std::clamp(value, 0.0f, 1.0f);
    if (held >= 1.0f)
        attribute |= SteeringLock;
    else if (held <= 0.0f)
        attribute &= ~SteeringLock;
}

void TVehicle::SetFrontLights(int on)
{
    // A repeated call with the same state returns here without walking the nodes again.
    if (frontlights == on)
        return;
    frontlights = static_cast<uint8_t>(on);
    SwitchGroup(aFrontLightNode, frontLightCount, aFrontLightLensFlare, frontFlareCount, on);
}

void TVehicle::SetStopLights(int on)
{
    if (stoplights == on)
        return;
    stoplights = static_cast<uint8_t>(on);
    SwitchGroup(aStopLightNode, stopLightCount, aStopLightLensFlare, stopFlareCount, on);
}

void TVehicle::SetReverseLights(int on)
{
    if (reverselights == on)
        return;
    reverselights = static_cast<uint8_t>(on);
    SwitchGroup(aReverseLightNode, reverseLightCount, aReverseLightLensFlare, reverseFlareCount, on);
}

// Scales torque by slope, with incline and maxIncline in the same unit. It reads the Throttle and
// Reversing bits, so callers set theirs before calling.
float TVehicle::GetSpeedInclineFactor() const
{
    const TDrivingParam& p = drivingParam;
    if (p.inclineCurve.count != 0)
        ABORT("TVehicle::GetSpeedInclineFactor", "unimplemented");
    // A limit of 0 means that slope has no effect, and it would otherwise be a divisor.
    if (p.maxIncline == 0.0f)
        return 1.0f;
    const float r = p.incline / p.maxIncline;
    // In the last 5% before the limit the uphill factor falls to 0. With a limit of 30, an incline
    // of 28.5 gives 1, 29.25 gives 0.5 and 30 gives 0; the downhill side stays at 1.
    if (std::fabs(r) >= 0.95f)
        return p.incline >= 0.0f ? (p.maxIncline - p.incline) / (0.05f * p.maxIncline) : 1.0f;
    // Uphill under throttle the torque grows with the slope: 15 of 30 gives 1.5.
    if ((attribute & Throttle) && p.incline >= 0.0f)
        return r + 1.0f;
    // Reversing on a negative incline gets a larger boost: -15 of 30 gives 1.5 + 0.5 = 2.
    if (!(attribute & Throttle) && (attribute & Reversing) && p.incline < 0.0f)
        return 1.5f - r;
    return 1.0f;
}

// Full torque up to 85% of the limit, then a straight fall. With a limit of 20, a speed of 17
// gives 1, 18.5 gives 1.5 / 3 = 0.5 and 20 gives 0. Above the limit the factor is negative, so the
// torque works against the motion.
float TVehicle::ForwardSpeedFactor() const
{
    const float b = drivingParam.speedLimitFactor * drivingParam.maxForwardSpeed;
    if (b == 0.0f)
        return 1.0f;
    const float speed = drivingParam.speed;
    return speed / b > FactorStart ? (b - speed) / (FactorSpan * b) : 1.0f;
}

float TVehicle::ReverseSpeedFactor() const
{
    const float b = drivingParam.maxReverseSpeed;
    if (b == 0.0f)
        return 1.0f;
    const float speed = drivingParam.speed;
    return -speed / b > FactorStart ? (b + speed) / (FactorSpan * b) : 1.0f;
}

// Gear 0 has no entry of its own: GearEntry returns gear 1's, and the torque is doubled for
// pulling away, so the default 35 becomes 70.
float TVehicle::GearTorque() const
{
    const int32_t gear = drivingParam.CurrentGear();
    const float torque = drivingParam.GearEntry(gear).torque;
    return gear == 0 ? 2.0f * torque : torque;
}

// While a reverse request is pending this holds the vehicle with the brake instead of driving it,
// and driveTorque keeps its earlier value. ApplyBrake clears the request.
void TVehicle::Accelerate()
{
    attribute |= Throttle;
    const float incline = GetSpeedInclineFactor();
    if (attribute & ReverseRequest)
    {
        drivingParam.currentBrakeTorque = incline * drivingParam.holdBrakeTorque;
        attribute |= Brake;
        return;
    }
    drivingParam.driveTorque = incline * GearTorque() * ForwardSpeedFactor();
}

void TVehicle::DriveBack()
{
    // Set before the torque is worked out, because GetSpeedInclineFactor reads this bit.
    attribute |= Reversing;
    drivingParam.driveTorque = -(GetSpeedInclineFactor() * drivingParam.reverseTorque * ReverseSpeedFactor());
}

// From gear 2 the brake grows with the gear. With the default 50 and 0.25, gear 2 gives 1.5 * 50 =
// 75 and gear 4 gives 100; gears 0 and 1 use the plain 50.
void TVehicle::ApplyBrake()
{
    const int32_t gear = drivingParam.CurrentGear();
    drivingParam.currentBrakeTorque = gear >= 2 ? (gear * drivingParam.brakeGearFactor + 1.0f) * drivingParam.brakeTorque
                                                : drivingParam.brakeTorque;
    attribute &= ~ReverseRequest;
    attribute |= Brake;
}

void TVehicle::SteerTowards(float direction, float dt)
{
    TDrivingParam& p = drivingParam;
    // A tracked vehicle also gets drive torque from steering, so it can turn without throttle.
    // This overwrites what Accelerate or DriveBack stored.
    if (vehicleType == Tracked)
    {
        const float incline = GetSpeedInclineFactor();
        p.driveTorque = (attribute & Reversing) ? -(ReverseSpeedFactor() * p.reverseTorque * incline)
                                                : ForwardSpeedFactor() * GearTorque() * incline;
    }
    // Without a speed limit the rate does not fall with speed.
    const float k = p.maxForwardSpeed != 0.0f ? std::clamp(p.speed / p.maxForwardSpeed - 0.5f, 0.0f, 0.6f) : 0.0f;
    // The rate is full up to half the top speed, then falls, by at most 60%. At 16 of 20, k = 0.3,
    // so a steerSpeed of 30 moves the angle by 21 per second.
    const float step = (1.0f - k) * p.steerSpeed * dt;
    const float target = direction * p.maxSteer;
    // The min and max stop the angle at the target, so a long time step cannot overshoot and swing
    // back. A direction of 0 returns the wheels to the centre.
    if (p.steer < target)
        p.steer = std::min(p.steer + step, target);
    else if (p.steer > target)
        p.steer = std::max(p.steer - step, target);
    attribute |= Steering;
}

void TVehicle::ChooseTrackedGear()
{
    TDrivingParam& p = drivingParam;
    if (!(attribute & (Throttle | Steering)))
    {
        p.gear = 0;
        return;
    }
    // Rolling backwards without steering keeps the current gear, since the gears' speed ranges are
    // compared with a signed speed.
    if (p.speed < 0.0f && !(attribute & Steering))
        return;
    const bool steering = (attribute & Steering) != 0;
    // Steering alone may leave neutral, but not while reversing.
    const bool engage = (attribute & Throttle) || (steering && !(attribute & Reversing));
    p.gear = _StepGear(p.CurrentGear(), engage, steering);
}

void TVehicle::ChooseWheeledGear()
{
    TDrivingParam& p = drivingParam;
    // Practically standing still means neutral, whatever the throttle.
    if (std::fabs(p.speed) < 0.01f)
    {
        p.gear = 0;
        return;
    }
    if (p.speed < 0.0f)
        return;
    p.gear = _StepGear(p.CurrentGear(), (attribute & Throttle) != 0, false);
}

// Moves from gear g until the speed lies within a gear's range, or the walk reaches an end or
// returns to its start. engage permits leaving neutral; holdFirst makes gear 1 the lowest result
// of a downshift.
int32_t TVehicle::_StepGear(int32_t g, bool engage, bool holdFirst) const
{
    const TDrivingParam& p = drivingParam;
    const int32_t total = p.GearTotal();
    const int32_t start = g;
    do
    {
        if (g == 0)
        {
            if (!engage)
                break;
            g = 1;
        }
        if (p.speed > p.GearEntry(g).maxSpeed)
        {
            // Reaching the last gear ends the walk without testing that gear's range. With one
            // gear and a maximum of 30, a speed of 31 tries gear 2 and settles back on 1.
            g = g + 1;
            if (g >= total)
            {
                g = total;
                break;
            }
        }
        else if (p.speed < p.GearEntry(g).minSpeed)
        {
            // Too slow in gear 1 or 2 goes straight to neutral, or to gear 1 with holdFirst. From
            // gear 3 the walk steps to 2 and tests again.
            if (g - 1 <= 1)
            {
                g = holdFirst ? 1 : 0;
                break;
            }
            g = g - 1;
        }
        else
            break;
    } while (g != 0 && g != start);
    // The comparison with start ends a walk that would swing between two gears with a gap between
    // their ranges: 2 is too low, 3 too high, and back at 2 it stops.
    return g;
}

TClassDescription& TVehicle::GetDescription()
{
    // Built on first use and kept for the program's life, because the description below is given
    // its address.
    static const TVehicle prototype;
    // Array fields are listed with their full capacity, not the vehicle's current counts, so
    // unused slots are covered too. A pointer member added to the class needs its own entry to
    // appear here.
    static TClassDescription description(
        "TVehicle", TypeId, sizeof(TVehicle), &prototype, 1,
        {
            TFieldDescription(TFieldDescription::Pointer, "TNodeObject::pNode", offsetof(TVehicle, pNode),
                              TNode::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TVehicle::pBody", offsetof(TVehicle, pBody),
                              TDynamicsBody::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TVehicle::pSecondaryBody",
                              offsetof(TVehicle, pSecondaryBody), TDynamicsBody::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TVehicle::pDriveJoint", offsetof(TVehicle, pDriveJoint),
                              TDynamicsJoint::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TVehicle::pAuxBody1", offsetof(TVehicle, aAuxBody[0].pBody),
                              TDynamicsBody::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TVehicle::pAuxBody2", offsetof(TVehicle, aAuxBody[1].pBody),
                              TDynamicsBody::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TVehicle::pAuxBody3", offsetof(TVehicle, aAuxBody[2].pBody),
                              TDynamicsBody::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TVehicle::pAuxBody4", offsetof(TVehicle, aAuxBody[3].pBody),
                              TDynamicsBody::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TVehicle::pAuxBody5", offsetof(TVehicle, aAuxBody[4].pBody),
                              TDynamicsBody::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TVehicle::aWheelGeometry",
                              offsetof(TVehicle, aWheelGeometry), TDynamicsGeometry::TypeId, MaxWheels),
            TFieldDescription(TFieldDescription::Pointer, "TVehicle::aFrontLightNode",
                              offsetof(TVehicle, aFrontLightNode), TLight::TypeId, MaxFrontLights),
            TFieldDescription(TFieldDescription::Pointer, "TVehicle::aFrontLightLensFlare",
                              offsetof(TVehicle, aFrontLightLensFlare), TLensFlare::TypeId, MaxFrontLights),
            TFieldDescription(TFieldDescription::Pointer, "TVehicle::aStopLightNode",
                              offsetof(TVehicle, aStopLightNode), TLight::TypeId, MaxRearLights),
            TFieldDescription(TFieldDescription::Pointer, "TVehicle::aStopLightLensFlare",
                              offsetof(TVehicle, aStopLightLensFlare), TLensFlare::TypeId, MaxRearLights),
            TFieldDescription(TFieldDescription::Pointer, "TVehicle::aReverseLightNode",
                              offsetof(TVehicle, aReverseLightNode), TLight::TypeId, MaxRearLights),
            TFieldDescription(TFieldDescription::Pointer, "TVehicle::aReverseLightLensFlare",
                              offsetof(TVehicle, aReverseLightLensFlare), TLensFlare::TypeId, MaxRearLights),
            TFieldDescription(TFieldDescription::Pointer, "TVehicleSound::aSound", offsetof(TVehicle, sound.aSound),
                              GameSoundTypeId, TVehicleSound::SoundCount),
        });
    return description;
}
