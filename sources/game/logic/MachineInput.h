#pragma once
// The start of a machine's frame on its input record: the record is marked
// as used, its pressed and released bits are cleared unless a remote record
// was merged into it this frame, and the controlled machine packs the
// vehicle's actions and its own 19 into it.
#include <cstdint>

class TGameLogicManager;
struct TInputAction;
struct TMachineControls;

namespace MachineInput {

// The record's words; null when the machine has no sync record.
uint16_t* BeginFrame(TGameLogicManager& logic, int machine, TMachineControls& controls);

// The frame's step of a machine on wheels: its record begun, packed while
// the machine is controlled here and not another player's, and applied to
// the machine's vehicle.
void DriveVehicle(TGameLogicManager& logic, int machine, TMachineControls& controls);

// The value moved towards the target by at most step, never past it.
float Towards(float value, float target, float step);

// Whether slot of the machine's controls is held in the record.
bool IsHeld(const uint16_t* keys, int slot);

// An action's value, and whether it is held: 0 and false for an action the
// loaded cluster does not bind (null).
float ActionValue(const TInputAction* action);
bool ActionDown(const TInputAction* action);

// One smoothed control of a machine's arm: its speed limit, acceleration,
// deceleration and gain, and the value's limits when limited.
struct TAxisRule
{
    float limit;
    float acceleration;
    float deceleration;
    float gain;
    bool limited;
    float minimum;
    float maximum;
};

// A frame of an axis: while held the speed gathers towards the limit the
// way direction says (direction -1 towards +limit), else it decays to rest,
// where the direction clears; the value moves by the speed and stays within
// its limits.
void StepAxis(const TAxisRule& rule, float dt, bool held, int32_t& direction, float& speed, float& value);

} // namespace MachineInput
