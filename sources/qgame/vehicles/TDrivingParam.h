#pragma once
// TDrivingParam: a vehicle's drive parameters and drive state, stored,
// copied and saved as one 16,540-byte block whose offsets are part of the
// saved-game format. Gears are read through GearEntry and GearTotal, which
// hold a Gear or GearCount from data within the four entries.

#include "core/math/TCurve.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct TGear
{
    float torque;
    float minSpeed;
    float maxSpeed;
};

struct TDrivingParam
{
    static constexpr int32_t MaxGears = 4;

    // The defaults of a new vehicle.
    TDrivingParam();

    // Gear g's entry: the (g - 1)-th of the four; gear 0, and a gear outside
    // 0-4, use gear 1's.
    const TGear& GearEntry(int32_t g) const;
    // The current gear, 0 when outside 0-4.
    int32_t CurrentGear() const;
    // GearCount held within 0-4.
    int32_t GearTotal() const;
    // Whether a block from outside (a saved game) can drive: GearCount and
    // Gear within 0-4, no curve points, every float from MaxForwardSpeed to
    // Incline and SpeedLimitFactor finite.
    bool IsValid() const;

    int32_t gear;
    float maxForwardSpeed;
    float maxReverseSpeed;
    float maxSteer;
    float steerSpeed;
    float steerReturnSpeed;
    float reverseTorque;
    float maxIncline;
    float idleBrakeTorque;
    float idleBrakeGearFactor;
    float brakeTorque;
    float brakeGearFactor;
    float holdBrakeTorque;
    float handbrakeTorque;
    TGear aGear[MaxGears];
    int32_t gearCount;
    float spare108;
    float spare112;
    float driveTorque;
    float steer;
    float currentBrakeTorque;
    float speed;
    float incline;
    int32_t spare136;
    TCurve inclineCurve;
    float speedLimitFactor;
};

static_assert(std::is_standard_layout_v<TDrivingParam> && std::is_trivially_copyable_v<TDrivingParam>,
              "saved games store the block as it stands");
static_assert(sizeof(TDrivingParam) == 16540, "the block is 16,540 bytes");
static_assert(offsetof(TDrivingParam, handbrakeTorque) == 52);
static_assert(offsetof(TDrivingParam, aGear) == 56);
static_assert(offsetof(TDrivingParam, gearCount) == 104);
static_assert(offsetof(TDrivingParam, driveTorque) == 116);
static_assert(offsetof(TDrivingParam, incline) == 132);
static_assert(offsetof(TDrivingParam, inclineCurve) == 140);
static_assert(offsetof(TDrivingParam, speedLimitFactor) == 16536);
