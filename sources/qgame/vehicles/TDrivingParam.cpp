/*
 * Sets a new vehicle's drive values and guards the gear numbers and floats of a block that may
 * come from saved data, so that the driving code can index the gear table without checks of its
 * own.
 */
#include "qgame/vehicles/TDrivingParam.h"

#include <cmath>
#include <cstring>

TDrivingParam::TDrivingParam()
{
    // Spare words and unused curve points are zero.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    maxForwardSpeed = 20.0f;
    maxReverseSpeed = 5.0f;
    maxSteer = 30.0f;
    steerSpeed = 30.0f;
    steerReturnSpeed = 30.0f;
    reverseTorque = 25.0f;
    maxIncline = 30.0f;
    idleBrakeTorque = 20.0f;
    idleBrakeGearFactor = 0.5f;
    brakeTorque = 50.0f;
    brakeGearFactor = 0.25f;
    holdBrakeTorque = 40.0f;
    handbrakeTorque = 1000.0f;
    // Each entry is torque, lowest speed, highest speed. The other entries get values too, but a
    // gearCount of 1 leaves only this one in use by default.
    aGear[0] = {35.0f, 0.0f, 30.0f};
    for (int g = 1; g < MaxGears; ++g)
        aGear[g] = {10.0f, 0.0f, 10.0f};
    gearCount = 1;
    spare108 = 5.0f;
    spare112 = 6.0f;
    inclineCurve.type = TCurve::Spline;
    speedLimitFactor = 1.0f;
}

int32_t TDrivingParam::CurrentGear() const
{
    // Gears count from 1 with 0 as neutral, so MaxGears itself is a valid gear.
    return gear >= 0 && gear <= MaxGears ? gear : 0;
}

const TGear& TDrivingParam::GearEntry(int32_t g) const
{
    return g >= 1 && g <= MaxGears ? aGear[g - 1] : aGear[0];
}

int32_t TDrivingParam::GearTotal() const
{
    return gearCount < 0 ? 0 : gearCount > MaxGears ? MaxGears : gearCount;
}

bool TDrivingParam::IsValid() const
{
    // Curve points are refused because TVehicle::GetSpeedInclineFactor aborts when the curve has
    // any.
    if (gearCount < 0 || gearCount > MaxGears || gear < 0 || gear > MaxGears || inclineCurve.count != 0)
        return false;
    const float scalars[] = {maxForwardSpeed, maxReverseSpeed, maxSteer,       steerSpeed,         steerReturnSpeed,
                             reverseTorque,   maxIncline,      idleBrakeTorque, idleBrakeGearFactor, brakeTorque,
                             brakeGearFactor, holdBrakeTorque, handbrakeTorque, spare108,           spare112,
                             driveTorque,     steer,           currentBrakeTorque, speed,           incline,
                             speedLimitFactor};
    for (float value : scalars)
        if (!std::isfinite(value))
            return false;
    // All four entries are checked, including those beyond gearCount.
    for (const TGear& entry : aGear)
        if (!std::isfinite(entry.torque) || !std::isfinite(entry.minSpeed) || !std::isfinite(entry.maxSpeed))
            return false;
    return true;
}
