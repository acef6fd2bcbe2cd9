// The cranes' part of the game logic's frame in a multiplayer game: the
// host polls the light keys of the cranes it drives, then steps every crane
// someone drives; a client steps both cranes, then polls its own cranes'
// light keys. A crane driven here reads its keys; one driven by another
// player follows what he sent.
#include "game/logic/GameSession.h"
#include "game/logic/TCrane.h"
#include "game/logic/TGameLogicManager.h"

void TGameLogicManager::_StepCranesInGame(float dt)
{
    if (!GameSession::InGame())
        return;
    const int machines[] = {MachineSawmillCrane, MachineTruckCrane};
    const auto pollLights = [&] {
        for (int machine : machines)
        {
            TGameVehicle* record = GetMachineRecord(machine);
            if (record && record->GetControlPlayerId() >= 0 && record->IsLocallyControlled())
                TCrane::ToggleLights(*this, GetMachineCrane(machine), true);
        }
    };
    const bool host = GameSession::LocalPlayerId() == 0;
    if (host)
        pollLights();
    for (int machine : machines)
    {
        TCrane* crane = GetMachineCrane(machine);
        TGameVehicle* record = GetMachineRecord(machine);
        if (!crane || !record || (host && record->GetControlPlayerId() < 0))
            continue;
        if (record->IsRemoteControlled())
            crane->UpdateRemote(*this, dt);
        else if (record->GetControlPlayerId() >= 0)
            crane->OnInput(*this);
    }
    if (!host)
        pollLights();
}
