// The game's input focus: the menu key, the current camera, the machine
// keys and the reset key; the reset itself and the tutorial pages.
#include "game/logic/TGameLogicManager.h"

#include "core/system/TTimer.h"
#include "engine/input/TInputAction.h"
#include "game/logic/GameSession.h"
#include "game/logic/TGameMenuMethods.h"
#include "qgame/vehicles/TVehicle.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <iterator>

namespace {

// "controller1" to "controller8", then "controller0".
constexpr int MachineKeys[] = {
    TGameLogicManager::MachineCutter,       TGameLogicManager::MachineFeller,
    TGameLogicManager::MachinePuller,       TGameLogicManager::MachineSawmillCrane,
    TGameLogicManager::MachineLifter,       TGameLogicManager::MachineTruckCrane,
    TGameLogicManager::MachineTruck,        TGameLogicManager::MachineChipTruck,
    TGameLogicManager::MachinePlayer,
};

constexpr int ResetCode = 17;
// A client's "action" in the cutter, for the host to act on.
constexpr int CutterActionCode = 14;

// The training types keep the tutorial page they show.
bool IsTrainingType(int32_t gametype)
{
    return gametype >= 5 && gametype <= 8;
}

} // namespace

bool TGameLogicManager::_Pressed(int action) const
{
    return aAction[action] && aAction[action]->WasPressed();
}

bool TGameLogicManager::_Down(int action) const
{
    return aAction[action] && aAction[action]->IsDown();
}

void TGameLogicManager::OnInput(float dt)
{
    // The player on foot's own input comes with the player.
    if (orbitCameras.Count() == 0)
        return;
    if (_Down(ActionMenuToggle) && GameMenu()->IsGameUIShowing())
        GameMenu()->ShowMenu(1, 1);
    if (TOrbitCamera* camera = GetCurrentOrbitCamera())
        camera->OnInput(dt);
    if (parameters.state == 2)
        for (int key = 0; key < static_cast<int>(std::size(MachineKeys)); ++key)
            if (_Pressed(ActionController1 + key))
                SwitchMachine(MachineKeys[key], 0);
    TGameVehicle* record = GetMachineRecord(parameters.machine);
    if (record && record->IsRemoteControlled() && parameters.machine != MachinePlayer)
        return;
    // Only a machine with a vehicle has a start position to go back to.
    if (_Pressed(ActionResetVehicle) && GetMachineVehicle(parameters.machine))
        GameMenu()->ShowConfirmVehicleReset();
    _MachineInput();
}

void TGameLogicManager::_MachineInput()
{
    if (parameters.machine == MachinePuller)
    {
        _PullerInput();
        return;
    }
    // The other machines' own input comes with each machine.
    if (parameters.machine != MachineCutter)
        return;
    TCutter& cutter = *GetCutter();
    if (!cutter.IsInitialized() || cutter.IsCutting() || !_Down(ActionAction))
        return;
    // The host decides for a client's cutter.
    if (GameSession::IsClient())
        GameSession::TellServer(MachineCutter, CutterActionCode, -1);
    else
        cutter.OnAction(*this);
}

void TGameLogicManager::_PullerInput()
{
    TPuller& puller = *GetPuller();
    if (!puller.IsInitialized())
        return;
    puller.Control(*this, g_Timer ? g_Timer->GetFrameTime() : 0.0f);
    if (_Pressed(ActionJointLock))
        puller.SetJointLock(*this, -1);
    if (_Pressed(ActionAutoCenter))
        puller.SetAutoCenter(*this, -1);
}

void TGameLogicManager::ResetVehicle()
{
    // The feller's own reset comes with the feller.
    TVehicle* vehicle = g_VehicleManager ? g_VehicleManager->GetActiveVehicle() : nullptr;
    if (!vehicle || vehicle != GetMachineVehicle(parameters.machine))
        return;
    if (GameSession::InGame())
        GameSession::TellServer(parameters.machine, ResetCode, -1);
    vehicle->ResetToStartPosition();
}

int TGameLogicManager::SetTutorialPage(int page)
{
    const int32_t shown = parameters.tutorialpage;
    if (page == shown || (page == 2 && shown == 3))
        return 0;
    if (IsTrainingType(parameters.gametype))
        parameters.tutorialpage = page;
    else
        page = 0;
    return GameMenu()->ShowTutorialPage(parameters.machine, page);
}
