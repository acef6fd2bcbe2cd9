#include "game/logic/MachineInput.h"

#include "engine/input/TInputManager.h"
#include "engine/input/TInputState.h"
#include "game/logic/GameSession.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameVehicle.h"
#include "game/logic/TMachineControls.h"
#include "network/TKeyInfo.h"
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
    if (TVehicle* vehicle = logic.GetMachineVehicle(machine); vehicle && keys)
        vehicle->ApplyInput(keys);
}

float Towards(float value, float target, float step)
{
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

bool IsHeld(const uint16_t* keys, int slot)
{
    return keys && (TInputState::GetState(keys, TVehicleManager::ActionCount + slot) & TInputState::Down);
}

} // namespace MachineInput
