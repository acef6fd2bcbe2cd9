// Switching the controlled machine: what the old machine gives up, which
// machines a level and its game type allow, and how the new one's vehicle,
// camera, figure, exhausts and engine sound come up.
#include "game/logic/TGameLogicManager.h"

#include "core/system/TSystemLog.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/FigureNodes.h"
#include "game/logic/GameSession.h"
#include "game/logic/NodeMath.h"
#include "game/logic/TCraneManager.h"
#include "game/logic/TGameMenuMethods.h"
#include "game/logic/TGameType.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"
#include "qgame/vehicles/TVehicle.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <iterator>

namespace {

using NodeMath::BodyNode;

using GameSession::InGame;
using GameSession::IsClient;
using GameSession::TellServer;

struct TMachineEntry
{
    // The vehicle selected; null for the cranes and the views.
    const char* vehicle;
    // The orbit camera made current; null for the player on foot.
    const char* camera;
};

constexpr TMachineEntry MachineTable[] = {
    {"Cutter", "Cutter_Orbit_Camera"},
    {"TruckPuller", "Puller_Orbit_Camera"},
    {nullptr, "SawmillCrane_Orbit_Camera"},
    {"TractorLifter", "Lifter_Orbit_Camera"},
    {nullptr, "Crane_Orbit_Camera"},
    {"Truck", "Truck_Orbit_Camera"},
    {"Feller_Vehicle", "Feller_Orbit_Camera"},
    {nullptr, nullptr},
    {"ChipTruck", "ChipTruck_Orbit_Camera"},
    {nullptr, "WoodFactory_Orbit_Camera"},
    {nullptr, "Player_Orbit_Camera"},
};
static_assert(std::size(MachineTable) == TGameLogicManager::MachineCount, "one entry per machine index");

// The vehicle's control bits that a machine gives up when it is left.
constexpr uint32_t ControlBits =
    TVehicle::Throttle | TVehicle::Steering | TVehicle::ReverseRequest | TVehicle::Reversing | TVehicle::Brake;

// The player on foot steps out this far along the driver's first axis and
// this far up; from a machine without a driver's node, at NoDriverPlace.
constexpr float StepAside = 2.5f;
constexpr float StepUp = 1.0f;
const TVector NoDriverPlace(0.0f, 1.0f, 0.0f, 1.0f);

using FigureNodes::RunExhaust;
using FigureNodes::Show;

// The crane each crane machine makes active.
const char* CraneName(int machine)
{
    return machine == TGameLogicManager::MachineSawmillCrane ? TCrane::SawmillCraneName : TCrane::TruckCraneName;
}

} // namespace

void TGameLogicManager::_ReleaseMachine(int machine)
{
    const int controlled = parameters.machine;
    if (InGame())
    {
        TGameVehicle* record = GetMachineRecord(controlled);
        if (!record || !record->pGameVehicle || !record->IsLocallyControlled())
            return;
    }
    switch (controlled)
    {
    case MachinePlayer:
    case MachineSawmillCrane:
    case ViewPlayerOrbit:
    case ViewChipFactory:
    case MachineTruckCrane:
        return;
    default:
        break;
    }
    // A machine the level lacks has no vehicle to let go of.
    if (TVehicle* vehicle = GetMachineVehicle(machine))
        vehicle->attribute &= ~ControlBits;
    if (IsClient())
        TellServer(controlled, TSpecialCode::ReleaseMachine, 1);
}

bool TGameLogicManager::_IsSwitchRefused(int& machine, int force) const
{
    const int controlled = parameters.machine;
    if (machine == MachinePlayer && IsClient())
        return true;
    if ((controlled == ViewChipFactory || controlled == ViewPlayerOrbit) && !force)
        return true;
    if (machine != ViewPlayerOrbit)
    {
        const TFPPlayer* player = _LocalPlayer();
        if (GetCutter()->fallingtree || GetFeller()->fallingtree || (player && player->fallingtree))
            return true;
    }
    if (machine == ViewChipFactory && controlled != MachineChipTruck)
        return true;
    // Asking for the chip truck while it unloads at the factory enters the
    // factory's view.
    if (machine == MachineChipTruck && GetChipTruck()->FactoryState != 0)
        machine = ViewChipFactory;
    return false;
}

bool TGameLogicManager::_IsMachineAvailable(int machine)
{
    switch (machine)
    {
    case MachineSawmillCrane:
    case MachineTruckCrane:
        return GetMachineCrane(machine) != nullptr;
    case MachineCutter:
        return GetCutter()->initialized != 0;
    case MachinePuller:
        return GetPuller()->initialized != 0;
    case MachineLifter:
        return GetLifter()->initialized != 0;
    case MachineFeller:
        return GetFeller()->initialized != 0;
    case MachineChipTruck:
        return GetChipTruck()->initialized != 0;
    case MachineTruck:
        return GetTruck()->initialized != 0 && GetTruck()->working == 0;
    default:
        return true;
    }
}

bool TGameLogicManager::_IsMachineFreeToEnter(int machine)
{
    switch (machine)
    {
    case MachinePlayer:
    case ViewChipFactory:
    case ViewPlayerOrbit:
        return false;
    default:
        return _IsMachineAvailable(machine) && TGameType::Of(parameters.gametype).AllowsMachine(machine);
    }
}

void TGameLogicManager::_ShowFigure(int machine, bool shown)
{
    switch (machine)
    {
    case MachineCutter:
        Show(GetCutter()->pSpotLight, shown);
        Show(GetCutter()->pPlayer, shown);
        RunExhaust(GetCutter()->pExhaustParticle, shown);
        break;
    case MachinePuller:
        Show(GetPuller()->pSpotLight, shown);
        Show(GetPuller()->pPlayer, shown);
        RunExhaust(GetPuller()->gear.pExhaustParticle, shown);
        break;
    case MachineLifter:
        Show(GetLifter()->pSpotLight, shown);
        Show(GetLifter()->pPlayer, shown);
        RunExhaust(GetLifter()->gear.pExhaustParticle, shown);
        break;
    case MachineFeller:
        Show(GetFeller()->pSpotLight, shown);
        Show(GetFeller()->pPlayer, shown);
        RunExhaust(GetFeller()->pExhaustParticle, shown);
        break;
    case MachineTruck:
        Show(GetTruck()->pPlayer, shown);
        RunExhaust(GetTruck()->pExhaustParticle1, shown);
        RunExhaust(GetTruck()->pExhaustParticle2, shown);
        break;
    case MachineSawmillCrane:
    case MachineTruckCrane:
        if (TCrane* crane = GetMachineCrane(machine))
            Show(crane->pPlayer, shown);
        break;
    case MachineChipTruck:
    case ViewChipFactory:
        Show(GetChipTruck()->pPlayer, shown);
        RunExhaust(GetChipTruck()->pExhaustParticle1, shown);
        RunExhaust(GetChipTruck()->pExhaustParticle2, shown);
        break;
    default:
        break;
    }
}

void TGameLogicManager::_RestMachines()
{
    const bool inGame = InGame();
    const int machines[] = {MachineCutter, MachinePuller, MachineLifter, MachineFeller, MachineChipTruck};
    for (int machine : machines)
        if (_IsMachineAvailable(machine) && (!inGame || GetMachineController(machine) == -1))
            _ShowFigure(machine, false);

    TTruckAutopilot* truck = GetTruck();
    if (truck->initialized && (!inGame || GetMachineController(MachineTruck) == -1))
    {
        RunExhaust(truck->pExhaustParticle1, false);
        RunExhaust(truck->pExhaustParticle2, false);
        // The autopilot keeps its driver and engine while it drives.
        if (!truck->working)
        {
            Show(truck->pPlayer, false);
            if (g_SoundPlayerManager)
                g_SoundPlayerManager->PlayCutterEngineOff(BodyNode(truck->pBody));
        }
    }
    if (TFPPlayer* player = GetLocalPlayer())
        player->Deactivate();
    // Neither crane is driven at rest.
    for (int machine : {MachineSawmillCrane, MachineTruckCrane})
        if (!inGame || GetMachineController(machine) == -1)
            _ShowFigure(machine, false);
    if (g_CraneManager)
        g_CraneManager->ClearActiveCrane();
    GameMenu()->ShowChipProgress(0);
}

TNode* TGameLogicManager::_DriverNode(int machine)
{
    switch (machine)
    {
    case MachineCutter:
        return GetCutter()->pPlayer;
    case MachinePuller:
        return GetPuller()->pPlayer;
    case MachineLifter:
        return GetLifter()->pPlayer;
    case MachineTruck:
        return GetTruck()->pPlayer;
    case MachineFeller:
        return GetFeller()->pPlayer;
    case MachineChipTruck:
        return GetChipTruck()->pPlayer;
    default:
        break;
    }
    if (TCrane* crane = GetMachineCrane(machine); crane && crane->pPlayer)
        return crane->pPlayer;
    // A crane without its own operator's node may have one on its record.
    const TGameVehicle* record = machine == MachineSawmillCrane || machine == MachineTruckCrane
                                     ? GetMachineRecord(machine)
                                     : nullptr;
    return record ? record->pPlayer : nullptr;
}

TCrane* TGameLogicManager::GetMachineCrane(int machine)
{
    if (machine != MachineSawmillCrane && machine != MachineTruckCrane)
        return nullptr;
    if (const TGameVehicle* record = GetMachineRecord(machine); record && record->pCrane)
        return record->pCrane;
    return g_CraneManager ? g_CraneManager->FindCrane(TName(CraneName(machine))) : nullptr;
}

void TGameLogicManager::_PlacePlayer(TFPPlayer& player, int previous)
{
    if (previous == MachinePlayer || previous == ViewPlayerOrbit)
    {
        player.Activate();
        return;
    }
    const TNode* driver = _DriverNode(previous);
    if (!driver)
    {
        player.ActivateAt(NoDriverPlace);
        return;
    }
    const TMatrix& frame = driver->worldMatrix;
    player.ActivateAt(TVector(frame.m[12] + StepAside * frame.m[0], frame.m[13] + StepAside * frame.m[1] + StepUp,
                              frame.m[14] + StepAside * frame.m[2], 1.0f));
}

void TGameLogicManager::_BringUpMachine(int machine)
{
    const TMachineEntry& entry = MachineTable[machine];
    if (g_VehicleManager)
    {
        if (entry.vehicle)
            g_VehicleManager->SelectVehicle(TName(entry.vehicle));
        else if (machine == ViewChipFactory || machine == ViewPlayerOrbit || machine == MachinePlayer)
            g_VehicleManager->SetActiveVehicle(-1);
    }
    if (entry.camera)
        SetOrbitCamera(TName(entry.camera));

    if (machine == MachineTruck)
    {
        TTruckAutopilot* truck = GetTruck();
        RunExhaust(truck->pExhaustParticle1, true);
        RunExhaust(truck->pExhaustParticle2, true);
        if (!truck->working)
        {
            Show(truck->pPlayer, true);
            if (g_SoundPlayerManager)
                g_SoundPlayerManager->PlayCutterEngineOn(BodyNode(truck->pBody));
        }
    }
    else
    {
        _ShowFigure(machine, true);
    }
    if ((machine == MachineSawmillCrane || machine == MachineTruckCrane) && g_CraneManager)
        g_CraneManager->SetActiveCrane(TName(CraneName(machine)));
    if (machine == MachineChipTruck || machine == ViewChipFactory)
        GameMenu()->ShowChipProgress(1);
}

void TGameLogicManager::_ShowOtherPlayersFigures()
{
    for (int machine = 0; machine < machineRecords.Count() && machine < MachineCount; ++machine)
    {
        if (machine == ViewChipFactory || GetMachineController(machine) == -1)
            continue;
        if (machine == MachineTruck)
        {
            RunExhaust(GetTruck()->pExhaustParticle1, true);
            RunExhaust(GetTruck()->pExhaustParticle2, true);
            Show(GetTruck()->pPlayer, true);
        }
        else
        {
            _ShowFigure(machine, true);
        }
    }
}

void TGameLogicManager::SwitchMachine(int machine, int force)
{
    // Also reached with an index from a saved game.
    if (machine < 0 || machine >= MachineCount)
    {
        LOG_ERROR("TGameLogicManager::SwitchMachine(): error: ", "machine %d outside 0 to %d", machine,
                  MachineCount - 1);
        return;
    }
    if ((machine == MachinePlayer || machine == ViewPlayerOrbit) && !GetLocalPlayer())
    {
        LOG_ERROR("TGameLogicManager::SwitchMachine(): error: ", "no player on foot");
        return;
    }
    if (_IsSwitchRefused(machine, force))
        return;
    // Asked before the old machine is let go: a key of a machine the level
    // lacks, or its game type does not allow, leaves the player where he is.
    if (!_IsMachineAvailable(machine) || !TGameType::Of(parameters.gametype).AllowsMachine(machine))
        return;
    const int previous = parameters.machine;
    _ReleaseMachine(previous);

    _RestMachines();
    const bool inGame = InGame();
    if (inGame && machine != previous)
    {
        // Only a record this player holds is given up: a joiner leaves the
        // host's machine, a level's start a machine nobody held, and the
        // host would refuse either with an error.
        TGameVehicle* left = GetMachineRecord(previous);
        if (left && left->IsLocallyControlled())
        {
            g_MultiPlayerManager->ReleaseControl(left);
            if (left == pControlAsked)
                pControlAsked = nullptr;
        }
        // Asked for here; the update asks again while nobody holds it, but
        // not before the host had time to answer.
        if (TGameVehicle* record = GetMachineRecord(machine))
        {
            g_MultiPlayerManager->RequestControl(record);
            _MarkControlAsked(record);
        }
    }
    _BringUpMachine(machine);
    if (machine == MachinePlayer)
        _PlacePlayer(*GetLocalPlayer(), previous);

    if (inGame)
    {
        _ShowOtherPlayersFigures();
        TellServer(machine, TSpecialCode::SwitchEngine, previous);
    }
    else if (g_SoundPlayerManager)
    {
        // A machine without a vehicle is heard at its camera.
        const TVehicle* vehicle = GetMachineVehicle(machine);
        TNode* emitter = vehicle ? BodyNode(vehicle->pBody) : nullptr;
        if (!emitter)
            if (const TOrbitCamera* camera = GetCurrentOrbitCamera())
                emitter = camera->pNode;
        g_SoundPlayerManager->SetPlayerVehicle(machine, emitter);
    }
    parameters.machine = machine;
}
