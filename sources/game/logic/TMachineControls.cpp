/*
 * Packs a machine's input actions into its record's key words and reads single slots back.
 * StepRecord starts with BeginRecord, which settles the old edges, and only then packs new states.
 * The vehicle's actions come first in the words and the machine's slots follow.
 */
#include "game/logic/TMachineControls.h"

#include "engine/input/TInputManager.h"
#include "game/logic/TGameVehicle.h"
#include "network/multiplayer/TKeyInfo.h"
#include "qgame/vehicles/TVehicleManager.h"

// The order must match TSlot, as the slot number is the index: Names[LiftUp] is "liftup".
const char* const TMachineControls::Names[SlotCount] = {
    "action",        "rotateforkleft",  "rotateforkright", "moveup",         "movedown",
    "moveleft",      "moveright",       "liftup",          "liftdown",       "shift",
    "rotatebodyleft", "rotatebodyright", "moveforkclose",   "moveforkfar",    "movefork2close",
    "movefork2far",  "sendtruck",       "resetvehicle",    "togglelights",
};

uint16_t* TMachineControls::BeginRecord(TGameVehicle* record)
{
    if (!record)
        return nullptr;
    uint16_t* keys = record->keys.words;
    keys[0] |= TInputState::TopBit;
    if (!(keys[1] & TInputState::TopBit))
        TInputManager::ClearActionBits(keys, TInputManager::AllActionStates,
                                       TInputState::Pressed | TInputState::Released);
    // The mark is cleared after the test, so merged edges last for one call; the next one drops
    // them unless another merge sets it again.
    keys[1] &= static_cast<uint16_t>(~TInputState::TopBit);
    return keys;
}

uint16_t* TMachineControls::StepRecord(TGameVehicle* record, bool pack) const
{
    uint16_t* keys = BeginRecord(record);
    if (!keys)
        return nullptr;
    if (pack && g_VehicleManager)
    {
        TInputAction* vehicleActions[TVehicleManager::ActionCount];
        for (int i = 0; i < TVehicleManager::ActionCount; ++i)
            vehicleActions[i] = g_VehicleManager->GetAction(i);
        TKeyInfo(&record->keys).Update(TVehicleManager::ActionCount, vehicleActions, SlotCount, aAction, record);
    }
    return keys;
}

int TMachineControls::SlotState(const uint16_t* keys, TSlot slot)
{
    // Behind the vehicle's 7 actions, LiftUp, slot 7, is action 14.
    return keys ? TInputState::GetState(keys, TVehicleManager::ActionCount + slot) : 0;
}
