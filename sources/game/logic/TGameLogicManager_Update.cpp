// The per-frame update of the running level: the pending request, the
// weather, the level's state machine with its clocks and rules, the start
// countdown, the brake and bush sounds, the lights and the current camera.
#include "game/logic/TGameLogicManager.h"

#include "engine/dynamics/TDynamicsBody.h"
#include "engine/input/TInputAction.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/FigureNodes.h"
#include "game/logic/GameSession.h"
#include "game/logic/NodeMath.h"
#include "game/logic/SyncContext.h"
#include "game/logic/TGameMenuMethods.h"
#include "game/logic/TGameType.h"
#include "qgame/atmosphere/TAtmosphereManager.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"
#include "qgame/vehicles/TVehicle.h"
#include "qgame/vehicles/TVehicleManager.h"

namespace {

// The vehicle manager's action that latches the handbrake.
constexpr int ToggleHandbrakeAction = 5;
// A vehicle this close to a bush tramples it.
constexpr float BushReach = 2.7f;
// The factory's lights burn before and after these times of day.
constexpr float FactoryLightsOff = 0.3f;
// Times of day are fractions that _RunLevel wraps at 1, so the lights burn from above 0.7 over the
// wrap until 0.3; the default start of 0.28 has them on.
constexpr float FactoryLightsOn = 0.7f;

// The vehicles' start positions are stored in this order.
struct TRegisteredVehicle
{
    // The name SelectVehicle looks the vehicle up by.
    const char* name;
    // The machine's number, used as the index into the table of present machines.
    int machine;
};
constexpr TRegisteredVehicle RegisteredVehicles[] = {
    {"Cutter", TGameLogicManager::MachineCutter},         {"ChipTruck", TGameLogicManager::MachineChipTruck},
    {"Truck", TGameLogicManager::MachineTruck},           {"TruckPuller", TGameLogicManager::MachinePuller},
    {"TractorLifter", TGameLogicManager::MachineLifter}, {"Feller_Vehicle", TGameLogicManager::MachineFeller},
};

} // namespace

// The request is acted on even before a level is usable; the rest waits for an orbit camera and a
// profile. Control and start positions are settled before the level steps. Once the level has
// ended, _StepLevelState answers true and the countdown, sounds, lights and camera update are left
// out of the frame.
void TGameLogicManager::UpdateManager(float dt)
{
    _ActOnRequest();
    if (!gameState.currentProfile)
        gameState.currentProfile = _SelectedProfile();
    if (orbitCameras.Count() == 0 || !gameState.currentProfile)
        return;
    _StepWeather(dt);
    _RequestControl();
    _RegisterVehicles();
    _KeepTruckEngine();
    if (_StepLevelState(dt))
        return;
    // Runs after the state machine, so a count that reaches 0 here opens the start dialog only in
    // the next frame.
    _CountDown();
    _PlayBrakeSounds();
    _UpdateBushSound();
    _ClearBranchDebris();
    _UpdateLights();
    _KeepOwnership();
    if (TOrbitCamera* camera = GetCurrentOrbitCamera())
        camera->Update();
}

// Draws either the player labels, while currentStep is not 0, or the local player's cut line, not
// both in one frame.
void TGameLogicManager::RenderManager()
{
    if (currentStep != 0)
    {
        _RenderPlayerLabels();
        return;
    }
    if (TFPPlayer* player = GetLocalPlayer())
        player->RenderCutLine();
}

// Null when there is no current orbit camera; the sound calls below pass the result on as it is.
TNode* TGameLogicManager::_CurrentCameraNode()
{
    TOrbitCamera* camera = GetCurrentOrbitCamera();
    return camera ? camera->pNode : nullptr;
}

// Tried every frame of a network game for as long as the controlled machine's record is
// uncontrolled; _AskControl keeps this from becoming a request per frame.
void TGameLogicManager::_RequestControl()
{
    if (!GameSession::InGame())
        return;
    TGameVehicle* record = GetMachineRecord(parameters.machine);
    if (record && record->IsUncontrolled())
        _AskControl(record);
}

// Drops a repeated request for the same record until ControlAskAgain has passed. A different
// record is asked for at once, since only the latest one is remembered.
void TGameLogicManager::_AskControl(TGameVehicle* record)
{
    if (record == pControlAsked && SyncContext::Now() - controlAskedTime < ControlAskAgain)
        return;
    g_MultiPlayerManager->RequestControl(record);
    _MarkControlAsked(record);
}

void TGameLogicManager::_MarkControlAsked(TGameVehicle* record)
{
    pControlAsked = record;
    controlAskedTime = SyncContext::Now();
}

// Stores the start positions once per raised flag. The flag stays up while there is no vehicle
// manager, so the work is done in a later frame.
void TGameLogicManager::_RegisterVehicles()
{
    if (!vehicleRegistration || !g_VehicleManager)
        return;
    // Indexed by machine number, so the order of these entries must follow the Machine constants.
    const bool present[MachineCount] = {
        GetCutter()->initialized != 0, GetPuller()->initialized != 0, false, GetLifter()->initialized != 0, false,
        GetTruck()->initialized != 0,  GetFeller()->initialized != 0, false, GetChipTruck()->initialized != 0,
    };
    // StoreStartPosition is reached through the active vehicle, so each one is selected in turn;
    // the index kept here puts the player's vehicle back afterwards.
    const int active = g_VehicleManager->GetActiveIndex();
    for (const TRegisteredVehicle& entry : RegisteredVehicles)
    {
        if (!present[entry.machine])
            continue;
        g_VehicleManager->SelectVehicle(TName(entry.name));
        if (TVehicle* vehicle = g_VehicleManager->GetActiveVehicle())
            vehicle->StoreStartPosition();
    }
    g_VehicleManager->SetActiveVehicle(active);
    vehicleRegistration = 0;
}

// While the truck's engine is on, the engine sound is started again each frame at the truck's
// orbit camera. A negative index means the level has no such camera, and nothing happens.
void TGameLogicManager::_KeepTruckEngine()
{
    const int camera = FindOrbitCamera(TName("Truck_Orbit_Camera"));
    if (camera >= 0 && g_SoundPlayerManager && g_SoundPlayerManager->IsTruckEngineOn())
        g_SoundPlayerManager->StartLifterEngine(orbitCameras[camera].pNode);
}

// Answers true when the level is over and the rest of the frame is to be skipped. A starting level
// falls through to the waiting case, so with a countdown of 0 it begins and shows its dialog in
// the same frame.
bool TGameLogicManager::_StepLevelState(float dt)
{
    switch (parameters.state)
    {
    case TLevelState::Starting:
        _BeginLevel();
        [[fallthrough]];
    case TLevelState::Waiting:
        if (startCountdown == 0)
        {
            GameMenu()->ShowLevelStartDialog(gameState.levelCode);
            parameters.state = TLevelState::Running;
        }
        return false;
    case TLevelState::Running:
        _RunLevel(dt);
        return false;
    case TLevelState::Failed:
    case TLevelState::Succeeded:
        // The rules set the result in one frame and the dialog follows here in the next.
        _FinishLevel(parameters.state == TLevelState::Succeeded);
        return true;
    case TLevelState::Finished:
        return true;
    default:
        return false;
    }
}

void TGameLogicManager::_BeginLevel()
{
    // The tree and chip counts keep what the level brought.
    parameters.levelcounter1 = 0;
    parameters.elapsedtime = 0.0f;
    parameters.logcount = 0;
    parameters.playtime = 0.0f;
    // A network game does not wait for the start countdown.
    parameters.state = GameSession::InGame() ? TLevelState::Running : TLevelState::Waiting;
    GetTruck()->Start();
    if (g_AtmosphereManager)
        g_AtmosphereManager->timeOfDay = parameters.timeofday;
    // Makes _RunLevel open the first tutorial page.
    tutorialFlag = 1;
}

// Steps the clocks first, then the machines, then the deliveries, and applies the rules last, so
// that a count reached in this frame can end the level in this frame.
void TGameLogicManager::_RunLevel(float dt)
{
    // Tried again each frame until SetTutorialPage answers 0.
    if (tutorialFlag && SetTutorialPage(1) == 0)
        tutorialFlag = 0;
    // Only the deciding side runs this clock; elapsedtime is among the fields that OnSaveSync
    // sends, so the others receive it.
    if (GameSession::Decides())
        parameters.elapsedtime += dt;
    double timeOfDay = parameters.timeofday + dt / DayLength;
    // Subtracting 1 keeps the part beyond the wrap: 0.9995 plus a step of 0.001 gives 0.0005, not
    // 0.
    if (timeOfDay > 1.0)
        timeOfDay -= 1.0;
    parameters.timeofday = static_cast<float>(timeOfDay);
    if (g_AtmosphereManager)
        g_AtmosphereManager->timeOfDay = parameters.timeofday;
    parameters.playtime += dt;
    // The machines' steps; the others come with each machine.
    GetCutter()->Update(*this);
    GetPuller()->Input(*this);
    GetLifter()->Input(*this);
    TChipTruck& chipTruck = *GetChipTruck();
    chipTruck.Input(*this);
    // Another player's chip truck steps once, with the remote machines.
    if (!_IsRemoteRecord(MachineChipTruck))
        chipTruck.Update(*this, dt);
    GetFeller()->Update(*this);
    TTruckAutopilot& truck = *GetTruck();
    // A working truck takes no input but is still updated.
    if (!truck.working)
        truck.Input(*this);
    truck.Update(*this, dt);
    if (TFPPlayer* player = GetLocalPlayer())
        player->Update(*this, dt);
    StepRemoteMachines(dt);
    _DeliverToSawmill(dt);
    _ReleaseQueuedLog();
    _ApplyRules();
}

// True while at least one of the three counts is below its target. With 5 of 5 logs and 3 of 4
// trees the level is still short; a target of 0 is met by a count of 0.
bool TGameLogicManager::_IsCountShort() const
{
    return parameters.logcount < parameters.targetlogs || parameters.treecount < parameters.targettrees ||
           parameters.chipcount < parameters.targetchips;
}

// Timed levels can be won early and are decided for good once the time limit is passed; quantity
// levels can only be won; the other two kinds do not end here.
void TGameLogicManager::_ApplyRules()
{
    switch (TGameType::Of(parameters.gametype).rules)
    {
    case TGameType::TRules::Timed:
        // What the trailer holds when the time runs out still counts.
        if (parameters.elapsedtime > parameters.timelimit)
        {
            if (_IsCountShort())
                GetTruck()->Unload(*this);
            // Counted anew, because the unloading may have closed the gap: 8 of 10 logs with 2
            // more from the trailer is a success.
            parameters.state = _IsCountShort() ? TLevelState::Failed : TLevelState::Succeeded;
        }
        else if (!_IsCountShort())
            parameters.state = TLevelState::Succeeded;
        break;
    case TGameType::TRules::Quantity:
        if (!_IsCountShort())
            parameters.state = TLevelState::Succeeded;
        break;
    case TGameType::TRules::Free:
    case TGameType::TRules::None:
        break;
    }
}

// Called for a failed or succeeded level. Setting Finished at the end is what keeps the dialog
// from being shown again in the next frame.
void TGameLogicManager::_FinishLevel(bool succeeded)
{
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->StopGameSounds();
    if (succeeded)
        GameMenu()->ShowLevelCompleted();
    else
        GameMenu()->ShowGameOver();
    parameters.state = TLevelState::Finished;
    // A lost tutorial starts over at its first page; a completed one keeps
    // the page it ended on behind the completion dialog.
    if (!succeeded)
        SetTutorialPage(1);
}

// Counts frames, not seconds: a value of 3 is used up after three updates. The early return at 0
// makes the hand-over to the sound player happen once per countdown.
void TGameLogicManager::_CountDown()
{
    if (startCountdown == 0)
        return;
    if (--startCountdown == 0 && g_SoundPlayerManager)
        g_SoundPlayerManager->SetPlayerVehicle(parameters.machine, _CurrentCameraNode());
}

// The active vehicle is only tested for being there; the sound is chosen by the vehicle of the
// controlled machine. Nothing plays while a crane is active or the player is on foot.
void TGameLogicManager::_PlayBrakeSounds()
{
    if (!g_VehicleManager || !g_VehicleManager->GetActiveVehicle() || !g_SoundPlayerManager)
        return;
    const TInputAction* brake = g_VehicleManager->GetAction(ToggleHandbrakeAction);
    if (!brake || !brake->IsDown() || IsCraneActive() || parameters.machine == MachinePlayer)
        return;
    const TVehicle* vehicle = GetMachineVehicle(parameters.machine);
    if (!vehicle)
        return;
    // The handbrake bit picks the sound: set plays the handbrake, clear plays the brake vent.
    if (vehicle->attribute & TVehicle::Handbrake)
        g_SoundPlayerManager->PlayHandBrake(_CurrentCameraNode());
    else
        g_SoundPlayerManager->PlayBrakeVent(_CurrentCameraNode());
}

// Reports the result every frame, also when it is 0, so that the sound ends once the vehicle
// leaves the bushes or there is no active vehicle.
void TGameLogicManager::_UpdateBushSound()
{
    if (!g_SoundPlayerManager)
        return;
    const TVehicle* vehicle = g_VehicleManager ? g_VehicleManager->GetActiveVehicle() : nullptr;
    bool near = false;
    if (vehicle && vehicle->pBody && vehicle->pBody->pNode)
    {
        const TVector position = NodeMath::Position(*vehicle->pBody->pNode);
        // One bush within reach is enough, so the search stops at the first.
        for (int i = 0; i < bushes.Count() && !near; ++i)
        {
            const TVector& bush = bushes[i].position;
            near = TVector::Distance(TVector(bush.x, bush.y, bush.z), position) < BushReach;
        }
    }
    g_SoundPlayerManager->EnableTruckMotionSound(near ? 1 : 0);
}

// Compares the wanted state with what the nodes show and records in the "set" fields what was last
// switched. A flag counts as on for any value but 0.
void TGameLogicManager::_UpdateLights()
{
    if (pSawmillLights && (parameters.sawmillcranelights != 0) != pSawmillLights->IsEnabled())
    {
        FigureNodes::ShowChanged(pSawmillLights, parameters.sawmillcranelights != 0);
        parameters.sawmillcranelightsset = parameters.sawmillcranelights;
    }
    const float timeOfDay = parameters.timeofday;
    FigureNodes::ShowChanged(pFactoryLights, timeOfDay < FactoryLightsOff || timeOfDay > FactoryLightsOn);
    // Only the first node's state is tested; the second is switched along with it.
    if (pTruckCraneLights1 && (parameters.truckcranelights != 0) != pTruckCraneLights1->IsEnabled())
    {
        FigureNodes::ShowChanged(pTruckCraneLights1, parameters.truckcranelights != 0);
        FigureNodes::ShowChanged(pTruckCraneLights2, parameters.truckcranelights != 0);
        parameters.truckcranelightsset = parameters.truckcranelights;
    }
}
