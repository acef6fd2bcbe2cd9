// The cranes' part of the game logic's frame in a multiplayer game. The
// host simulates every crane: it polls the light keys of the cranes it
// drives itself, then steps each crane somebody drives from that driver's
// keys (its own, or the ones a client sent into the crane's record). A
// client simulates none: both its cranes follow what the host sends, its
// own crane's keys travel to the host in the crane's record, and then it
// polls the light keys of the cranes it drives.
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
    if (GameSession::LocalPlayerId() == 0)
    {
        pollLights();
        for (int machine : machines)
        {
            TCrane* crane = GetMachineCrane(machine);
            TGameVehicle* record = GetMachineRecord(machine);
            if (crane && record && record->GetControlPlayerId() >= 0)
                crane->OnInput(*this);
        }
        return;
    }
    for (int machine : machines)
        if (TCrane* crane = GetMachineCrane(machine))
            crane->UpdateRemote(*this, dt);
    pollLights();
}
