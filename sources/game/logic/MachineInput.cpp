/*
 * Steps a machine's input record for the frame and turns held controls into smoothed movement.
 * BeginFrame and DriveVehicle both get the record's words from StepRecord, and IsHeld reads a
 * control from such words. StepAxis changes an axis's speed through Towards before moving the
 * value; the caller keeps direction, speed and value between frames.
 */
#include "game/logic/MachineInput.h"

#include "engine/input/TInputManager.h"
#include "engine/input/TInputState.h"
#include "game/logic/GameSession.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameVehicle.h"
#include "game/logic/TMachineControls.h"
#include "network/multiplayer/TKeyInfo.h"
#include "qgame/vehicles/TVehicle.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <algorithm>

namespace MachineInput {

uint16_t* BeginFrame(TGameLogicManager& logic, int machine, TMachineControls& controls)
{
    return controls.StepRecord(logic.GetMachineRecord(machine), logic.GetActiveMachine() == machine);
}

void DriveVehicle(TGameLogicManager& logic, int machine, TMachineControls& controls)
{
    TGameVehicle* record = logic.GetMachineRecord(machine);
    const bool driven = logic.GetActiveMachine() == machine &&
                        !(record && GameSession::InGame() && record->IsRemoteControlled());
    const uint16_t* keys = controls.StepRecord(record, driven);
    // Runs for a machine not driven here too, as long as it has a vehicle and a record.
    if (TVehicle* vehicle = logic.GetMachineVehicle(machine); vehicle && keys)
        vehicle->ApplyInput(keys);
}

float ActionValue(const TInputAction* action)
{
    return action ? action->GetValue() : 0.0f;
}

bool ActionDown(const TInputAction* action)
{
    return action && action->IsDown();
}

float Towards(float value, float target, float step)
{
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

bool IsHeld(const uint16_t* keys, int slot)
{
    // The machine's own slots follow the vehicle's actions, so slot 0 is read at index
    // ActionCount.
    return keys && (TInputState::GetState(keys, TVehicleManager::ActionCount + slot) & TInputState::Down);
}

void StepAxis(const TAxisRule& rule, float dt, bool held, int32_t& direction, float& speed, float& value)
{
    // With limit 2, acceleration 4, dt 0.25 and direction -1, the speed goes 0, 1, 2 and stays
    // there.
    if (held)
        speed = Towards(speed, direction < 0 ? rule.limit : direction > 0 ? -rule.limit : 0.0f, rule.acceleration * dt);
    else
    {
        speed = Towards(speed, 0.0f, rule.deceleration * dt);
        // Towards returns the target itself once within a step, so the exact comparison holds.
        if (speed == 0.0f)
            direction = 0;
    }
    value += speed * dt * rule.gain;
    if (rule.limited)
        value = std::clamp(value, rule.minimum, rule.maximum);
}

} // namespace MachineInput
