/*
 * Adjusts running sounds on each update: the group volumes first, then the truck's loop, then the
 * machines' loops. Offline the active machine alone is updated; in a connected game the engine
 * kinds are visited and those under a player's control are updated. Pitch comes from EnginePitch,
 * and loudness of tracks and bushes from speed. Nothing is started or stopped here, so an empty
 * slot simply means there is nothing to adjust.
 */
#include "qgame/soundplayer/TSoundPlayerManager.h"

#include "engine/dynamics/TDynamicsBody.h"
#include "engine/sound/TSoundGroup.h"
#include "qgame/soundplayer/TSoundPlayerGame.h"
#include "qgame/vehicles/TVehicle.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <algorithm>
#include <cmath>

namespace {

// The machines with engine loops, in the order a multiplayer update visits
// them.
constexpr int EngineKinds[] = {TSoundPlayerManager::KindCutter, TSoundPlayerManager::KindPuller,
                               TSoundPlayerManager::KindLifter, TSoundPlayerManager::KindFeller,
                               TSoundPlayerManager::KindChipTruck};

// The handle of the kind's engine loop; -1 for a kind without one.
int EngineHandle(int kind)
{
    switch (kind)
    {
    case TSoundPlayerManager::KindCutter:
        return TSoundPlayerManager::HandleCutterEngine;
    case TSoundPlayerManager::KindPuller:
        return TSoundPlayerManager::HandlePullerEngine;
    case TSoundPlayerManager::KindLifter:
        return TSoundPlayerManager::HandleLifterEngine;
    case TSoundPlayerManager::KindFeller:
        return TSoundPlayerManager::HandleFellerEngine;
    case TSoundPlayerManager::KindChipTruck:
        return TSoundPlayerManager::HandleChipTruckEngine;
    default:
        return -1;
    }
}

// The faster track against the vehicle's top speed; 0 without one.
float TrackShare(const TVehicle& vehicle)
{
    const float top = vehicle.drivingParam.maxForwardSpeed;
    if (top == 0.0f)
        return 0.0f;
    // With tracks at 3 and 5 and a top speed of 10 the share is 0.5. The upper limit is top
    // itself, so a forward share does not pass 1, while reversing tracks give a negative one.
    return std::min(std::max(vehicle.leftTrackSpeed, vehicle.rightTrackSpeed), top) / top;
}

constexpr TName TruckName{NameHash("Truck")};

TVehicle* FindTruck()
{
    if (!g_VehicleManager)
        return nullptr;
    const int index = g_VehicleManager->FindVehicle(TruckName);
    return index >= 0 ? g_VehicleManager->GetVehicle(index) : nullptr;
}

} // namespace

void TSoundPlayerManager::UpdateManager(float dt)
{
    (void)dt;
    TSoundPlayerGame* game = _Game();
    // A missing game counts as not being in one, so the menu group is heard and the game group is
    // silent.
    const bool inGame = game && game->IsInGame();
    if (gameGroup)
        gameGroup->SetVolume(inGame ? 1.0f : 0.0f);
    if (menuGroup)
        menuGroup->SetVolume(inGame ? 0.0f : 1.0f);
    // Runs before the test for a game, so the truck's loop is kept up to date even without one.
    _UpdateTruck();
    if (!game)
        return;
    if (!game->IsConnected())
    {
        _UpdateMachine(game->GetActiveMachine(), g_VehicleManager ? g_VehicleManager->GetActiveVehicle() : nullptr,
                       false);
        return;
    }
    for (int kind : EngineKinds)
    {
        // A machine nobody controls is passed over, and its loops keep the values last set.
        if (game->GetMachineControlPlayerId(kind) != -1)
            _UpdateMachine(kind, game->GetMachineVehicle(kind), true);
    }
}

void TSoundPlayerManager::_UpdateTruck()
{
    if (handles[HandleTruckEngine].IsEmpty())
        return;
    TVehicle* truck = FindTruck();
    // The loop may be playing while no vehicle named Truck exists; it then keeps its previous
    // pitch and volume.
    if (!truck)
        return;
    _Set(HandleTruckEngine, TSound::ParamVolumeTarget, 0.08f);
    _Set(HandleTruckEngine, TSound::ParamPitchFadeTime, 0.2f);
    _Set(HandleTruckEngine, TSound::ParamPitchTarget, EnginePitch(*truck, TruckPitchFactor));
    _UpdateBushTrample(truck);
}

void TSoundPlayerManager::_UpdateBushTrample(TVehicle* vehicle)
{
    if (handles[HandleBushTrample].IsEmpty() || !vehicle)
        return;
    // Speed stays 0 without truckMotion or a body, which fades the bushes out instead of leaving
    // the last volume standing.
    float speed = 0.0f;
    if (truckMotion && vehicle->pBody)
    {
        const TVector velocity = vehicle->pBody->GetLinearVelocity();
        speed = TVector::Length(velocity);
    }
    // Full volume is reached at speed 5; speed 2.5 gives 0.5.
    _Set(HandleBushTrample, TSound::ParamVolumeTarget, std::clamp(speed * 0.2f, 0.0f, 1.0f));
}

void TSoundPlayerManager::_UpdateMachine(int kind, TVehicle* vehicle, bool multiplayer)
{
    const int engine = EngineHandle(kind);
    if (engine < 0)
        return;
    // The machine's handle is copied to a common slot, and the engine settings below go through
    // that slot. The copy is renewed on each call because the slot still holds the machine updated
    // before.
    handles[HandleEngineUpdate] = handles[engine];
    // Placed ahead of the check for an empty engine slot, so in multiplayer the bushes are updated
    // even if this machine has no engine loop playing. Offline the same call comes last and
    // depends on that check.
    if (multiplayer)
        _UpdateBushTrample(vehicle);
    if (handles[HandleEngineUpdate].IsEmpty() || !vehicle)
        return;
    const float pitch = EnginePitch(*vehicle, MachinePitchFactor);
    const bool track = !handles[HandleFellerTrack].IsEmpty();
    // A driven feller of a multiplayer game is heard through its tracks
    // alone; its engine loop keeps its pitch.
    if (!multiplayer || kind != KindFeller || !track)
    {
        _Set(HandleEngineUpdate, TSound::ParamPitchFadeTime, 0.2f);
        _Set(HandleEngineUpdate, TSound::ParamPitchTarget, pitch);
    }
    // In multiplayer several machines pass through here, and only the feller may touch the track
    // loop; the others would overwrite it with their own pitch and speed.
    if (track && (!multiplayer || kind == KindFeller))
    {
        const float share = TrackShare(*vehicle);
        _Set(HandleFellerTrack, TSound::ParamPitchFadeTime, 0.2f);
        _Set(HandleFellerTrack, TSound::ParamPitchTarget, pitch);
        _Set(HandleFellerTrack, TSound::ParamVolumeFadeTime, 0.3f);
        // The absolute value makes reversing audible too. A share of 0.3 gives volume 0.6, and
        // from 0.4 upwards the limit of 0.8 holds.
        _Set(HandleFellerTrack, TSound::ParamVolumeTarget, std::clamp(2.0f * std::fabs(share), 0.0f, 0.8f));
    }
    if (!multiplayer)
        _UpdateBushTrample(vehicle);
}
