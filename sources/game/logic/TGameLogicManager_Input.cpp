// The game's input focus: the menu key, the current camera, the machine
// keys and the reset key; the reset itself and the tutorial pages.
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TCrane.h"

#include "core/system/TTimer.h"
#include "engine/input/TInputAction.h"
#include "game/logic/GameSession.h"
#include "game/logic/TGameMenuMethods.h"
#include "game/logic/TGameType.h"
#include "qgame/vehicles/TVehicle.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <iterator>

namespace {

// A client's "action" in the cutter or the feller, for the host to act on.
// Both requests name machine 0; the code tells the host which is meant.
constexpr int ActionRequestMachine = TGameLogicManager::MachineCutter;

static_assert(TGameLogicManager::ActionController1 + static_cast<int>(std::size(MachineKeyOrder)) ==
                  TGameLogicManager::ActionController0 + 1,
              "a machine per machine key");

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
    if (parameters.machine == MachinePlayer)
        if (TFPPlayer* player = GetLocalPlayer())
            player->Move(*this);
    if (orbitCameras.Count() == 0)
        return;
    if (_Down(ActionMenuToggle) && GameMenu()->IsGameUIShowing())
        GameMenu()->ShowMenu(TMenuView::Menu, TMenuSwitch::Forced);
    if (TOrbitCamera* camera = GetCurrentOrbitCamera())
        camera->OnInput(dt);
    if (parameters.state == TLevelState::Running)
        for (int key = 0; key < static_cast<int>(std::size(MachineKeyOrder)); ++key)
            if (_Pressed(ActionController1 + key))
                SwitchMachine(MachineKeyOrder[key], 0);
    TGameVehicle* record = GetMachineRecord(parameters.machine);
    if (record && record->IsRemoteControlled() && parameters.machine != MachinePlayer)
        return;
    // Only a machine with a vehicle has a start position to go back to.
    if (_Pressed(ActionResetVehicle) && GetMachineVehicle(parameters.machine))
        GameMenu()->ShowConfirmVehicleReset();
    _MachineInput(dt);
}

void TGameLogicManager::_MachineInput(float dt)
{
    if (parameters.machine == MachinePuller)
    {
        _PullerInput();
        return;
    }
    if (parameters.machine == MachineLifter)
    {
        TLifter& lifter = *GetLifter();
        if (!lifter.IsInitialized())
            return;
        lifter.Control(*this);
        if (_Pressed(ActionAutoCenter))
            lifter.SetAutoCenter(*this, -1);
        return;
    }
    if (IsCraneActive())
    {
        // A level without the crane has nothing to drive; in a game the
        // cranes' steps come with the other players' machines.
        TCrane* crane = GetMachineCrane(parameters.machine);
        if (!crane || GameSession::InGame())
            return;
        TCrane::ToggleLights(*this, crane, true);
        crane->OnInput(*this);
        return;
    }
    if (parameters.machine == MachinePlayer)
    {
        if (TFPPlayer* player = GetLocalPlayer(); player && _Pressed(ActionAction))
            player->OnAction(*this);
        return;
    }
    if (parameters.machine == MachineChipTruck)
    {
        if (GetChipTruck()->IsInitialized() && _Pressed(ActionAction))
            GetChipTruck()->OnAction(*this);
        return;
    }
    if (parameters.machine == MachineFeller)
    {
        TFeller& feller = *GetFeller();
        if (!feller.IsInitialized())
            return;
        feller.Control(*this, dt, true);
        if (!_Pressed(ActionAction))
            return;
        // The host decides for a client's feller.
        if (GameSession::IsClient())
            GameSession::TellServer(ActionRequestMachine, TSpecialCode::FellerAction, GameSession::NoValue);
        else
            feller.OnAction(*this);
        return;
    }
    if (parameters.machine != MachineCutter)
        return;
    TCutter& cutter = *GetCutter();
    if (!cutter.IsInitialized() || cutter.IsCutting() || !_Down(ActionAction))
        return;
    // The host decides for a client's cutter.
    if (GameSession::IsClient())
        GameSession::TellServer(ActionRequestMachine, TSpecialCode::CutterAction, GameSession::NoValue);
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
    // The feller drops a held tree and goes back to its start in its own
    // step.
    if (parameters.machine == MachineFeller)
    {
        TFeller& feller = *GetFeller();
        feller.turretrotationbuff = 0.0f;
        feller.extendbuff = 0.0f;
        feller.extendbuff2 = 0.0f;
        feller.forkmove = 0.0f;
        feller.forkrotationbuff = 0.0f;
        if (feller.treeInHand != -1)
        {
            feller.fellerState = TFeller::StateDropping;
            return;
        }
    }
    TVehicle* vehicle = g_VehicleManager ? g_VehicleManager->GetActiveVehicle() : nullptr;
    if (!vehicle || vehicle != GetMachineVehicle(parameters.machine))
        return;
    if (GameSession::InGame())
        GameSession::TellServer(parameters.machine, TSpecialCode::ResetMachine, GameSession::NoValue);
    vehicle->ResetToStartPosition();
}

int TGameLogicManager::SetTutorialPage(int page)
{
    const int32_t shown = parameters.tutorialpage;
    if (page == shown || (page == 2 && shown == 3))
        return 0;
    if (TGameType::Of(parameters.gametype).keepsTutorialPages)
        parameters.tutorialpage = page;
    else
        page = 0;
    return GameMenu()->ShowTutorialPage(parameters.machine, page);
}
