#include "game/logic/MachineInput.h"

#include "engine/input/TInputManager.h"
#include "engine/input/TInputState.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameVehicle.h"
#include "game/logic/TMachineControls.h"
#include "network/TKeyInfo.h"
#include "qgame/vehicles/TVehicleManager.h"

namespace MachineInput {

uint16_t* BeginFrame(TGameLogicManager& logic, int machine, TMachineControls& controls)
{
    TGameVehicle* record = logic.GetMachineRecord(machine);
    if (!record)
        return nullptr;
    uint16_t* keys = record->keys.words;
    // A merged remote record keeps its edges for this frame.
    keys[0] |= TInputState::TopBit;
    if (!(keys[1] & TInputState::TopBit))
        TInputManager::ClearActionBits(keys, TInputManager::AllActionStates,
                                       TInputState::Pressed | TInputState::Released);
    keys[1] &= static_cast<uint16_t>(~TInputState::TopBit);
    if (logic.GetActiveMachine() == machine && g_VehicleManager)
    {
        TInputAction* vehicleActions[TVehicleManager::ActionCount];
        for (int i = 0; i < TVehicleManager::ActionCount; ++i)
            vehicleActions[i] = g_VehicleManager->GetAction(i);
        TKeyInfo(&record->keys)
            .Update(TVehicleManager::ActionCount, vehicleActions, TMachineControls::SlotCount, controls.aAction,
                    record);
    }
    return keys;
}

bool IsHeld(const uint16_t* keys, int slot)
{
    return keys && (TInputState::GetState(keys, TVehicleManager::ActionCount + slot) & TInputState::Down);
}

} // namespace MachineInput
