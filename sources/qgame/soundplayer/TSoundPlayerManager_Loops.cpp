/*
 * Runs the looped sounds of saws, hydraulics and surroundings, each loop living in a fixed slot of
 * the handles array. Whether a slot is empty serves as the on/off state, so the start and stop
 * methods test it first and there is no separate flag to keep in step. The public methods pick
 * slots and sound names and leave the work to a shared helper per family. One-shots that accompany
 * a stop take their node from the slot, and so have to be issued before the slot is stopped.
 */
#include "qgame/soundplayer/TSoundPlayerManager.h"

#include "engine/sound/TSoundGroup.h"
#include "xaudio2/TXAudio2SoundData.h"

using namespace SoundPlayerSounds;

namespace {

constexpr float HydraulicsVolume = 0.5f;
// The feller's hydraulics while its track loop plays.
constexpr float FellerTrackHydraulicsVolume = 0.3f;
// Marks "stop at the end of the fade-out" for SetParameterObject.
int s_StopMark = 1;

} // namespace

// Saws.

void TSoundPlayerManager::_StartSaw(int idle, int active, Name on, Name idleName, Name activeName, TNode* node)
{
    // A saw that is already running is stopped first, so that its two slots are free for the new
    // pair of loops.
    if (!handles[idle].IsEmpty())
        _StopSaw(idle, active);
    _OneShot(on, node);
    // Both loops are started together and differ in volume: the idle one fades in while the active
    // one starts at 0. _SetSawActive then has to move volumes only, and no loop starts in the
    // middle of a cut.
    _Loop(idle, Sound(idleName).Get(), node, TSound::ParamFadeInTime, 1.0f, TSound::ParamStartDelay, 0.0f);
    _Loop(active, Sound(activeName).Get(), node, TSound::ParamVolumeNow, 0.0f);
    for (int handle : {idle, active})
    {
        _Set(handle, TSound::ParamVolumeFadeTime, 0.75f);
        _Set(handle, TSound::ParamFadeOutTime, 1.0f);
    }
}

// Cross-fades the pair by giving the two loops opposite volume targets; the speed is the fade time
// of 0.75 set in _StartSaw. With a default volume of 0.6, flag 1 sends idle to 0 and active to
// 0.6, and flag 0 does the reverse.
void TSoundPlayerManager::_SetSawActive(int idle, int active, Name idleName, int flag)
{
    TXAudio2SoundData* data = Sound(idleName).Get();
    // The idle sound's default volume serves both loops; 1 stands in when the sound has no data.
    const float volume = data ? data->defaultVolume : 1.0f;
    _Set(idle, TSound::ParamVolumeTarget, flag ? 0.0f : volume);
    _Set(active, TSound::ParamVolumeTarget, flag ? volume : 0.0f);
}

void TSoundPlayerManager::_StopSaw(int idle, int active)
{
    // The idle slot speaks for the pair, since _StartSaw fills both slots together.
    if (handles[idle].IsEmpty())
        return;
    // The mark goes onto the sounds before the slots are stopped, while the handles can still be
    // used to reach them.
    for (int handle : {idle, active})
    {
        if (TSound* sound = handles[handle].sound)
            sound->SetParameterObject(TSound::ParamStopAfterFadeOut, &s_StopMark);
    }
    _StopHandle(idle);
    _StopHandle(active);
}

void TSoundPlayerManager::StartPlayerSaw(TNode* node)
{
    _StartSaw(HandlePlayerSawIdle, HandlePlayerSawActive, PlayerSawOn, PlayerSawIdle, PlayerSawActive, node);
}

void TSoundPlayerManager::SetPlayerSawActive(int flag)
{
    _SetSawActive(HandlePlayerSawIdle, HandlePlayerSawActive, PlayerSawIdle, flag);
}

void TSoundPlayerManager::StopPlayerSaw()
{
    _StopSaw(HandlePlayerSawIdle, HandlePlayerSawActive);
}

void TSoundPlayerManager::StartCutterSaw(TNode* node)
{
    _StartSaw(HandleCutterSawIdle, HandleCutterSawActive, CutterSawOn, CutterSawIdle, CutterSawActive, node);
}

void TSoundPlayerManager::SetCutterSawActive(int flag)
{
    _SetSawActive(HandleCutterSawIdle, HandleCutterSawActive, CutterSawIdle, flag);
}

void TSoundPlayerManager::StopCutterSaw()
{
    if (handles[HandleCutterSawIdle].IsEmpty())
        return;
    // Must precede _StopSaw, because the node comes from the idle slot.
    _OneShot(CutterSawOff, _HandleNode(HandleCutterSawIdle));
    _StopSaw(HandleCutterSawIdle, HandleCutterSawActive);
}

// Hydraulics.

float TSoundPlayerManager::_FellerHydraulicsVolume() const
{
    // Evaluated at each start and stop, so the off sound follows the state of the track loop at
    // that moment and not the one at the start.
    return handles[HandleFellerTrack].IsEmpty() ? HydraulicsVolume : FellerTrackHydraulicsVolume;
}

void TSoundPlayerManager::_StartHydraulics(int handle, TNode* node, float volume)
{
    // A repeated start is ignored: neither the on sound nor the loop is doubled.
    if (!handles[handle].IsEmpty())
        return;
    _OneShotEx(Sound(HydraulicsOn).Get(), node, TSound::ParamVolumeNow, volume);
    _Loop(handle, Sound(HydraulicsActive).Get(), node, TSound::ParamFadeInTime, 1.0f, TSound::ParamFadeOutTime, 0.2f);
    _Set(handle, TSound::ParamVolumeNow, volume);
}

void TSoundPlayerManager::_StopHydraulics(int handle, float volume)
{
    if (handles[handle].IsEmpty())
        return;
    // Played before the stop because the slot still supplies the node here.
    _OneShotEx(Sound(HydraulicsOff).Get(), _HandleNode(handle), TSound::ParamStartDelay, 0.00125f,
               TSound::ParamVolumeNow, volume);
    _StopHandle(handle);
}

void TSoundPlayerManager::StartFellerHydraulics(TNode* node)
{
    _StartHydraulics(HandleFellerHydraulics, node, _FellerHydraulicsVolume());
}

void TSoundPlayerManager::StartCraneHydraulics1(TNode* node)
{
    _StartHydraulics(HandleCraneHydraulics1, node, HydraulicsVolume);
}

void TSoundPlayerManager::StartCraneHydraulics2(TNode* node)
{
    _StartHydraulics(HandleCraneHydraulics2, node, HydraulicsVolume);
}

void TSoundPlayerManager::StartChipTruckHydraulics(TNode* node)
{
    _StartHydraulics(HandleChipTruckHydraulics, node, HydraulicsVolume);
}

void TSoundPlayerManager::StopFellerHydraulics()
{
    _StopHydraulics(HandleFellerHydraulics, _FellerHydraulicsVolume());
}

void TSoundPlayerManager::StopCraneHydraulics1()
{
    _StopHydraulics(HandleCraneHydraulics1, HydraulicsVolume);
}

void TSoundPlayerManager::StopCraneHydraulics2()
{
    _StopHydraulics(HandleCraneHydraulics2, HydraulicsVolume);
}

void TSoundPlayerManager::StopChipTruckHydraulics()
{
    _StopHydraulics(HandleChipTruckHydraulics, HydraulicsVolume);
}

// Environment.

void TSoundPlayerManager::_SetEnvironmentLoop(int handle, Name name, TNode* node)
{
    // Naming the same node again keeps the loop running instead of fading it in afresh. A
    // different node stops the old loop and starts one there, and null just stops it.
    if (!handles[handle].IsEmpty() && _HandleNode(handle) == node)
        return;
    _StopHandle(handle);
    if (node)
        _Loop(handle, Sound(name).Get(), node, TSound::ParamFadeInTime, 2.0f, TSound::ParamFadeOutTime, 2.0f);
}

void TSoundPlayerManager::SetSawmillEmitter(TNode* node)
{
    _SetEnvironmentLoop(HandleSawmill, Sawmill, node);
}

void TSoundPlayerManager::SetChipMachineActiveEmitter(TNode* node)
{
    _SetEnvironmentLoop(HandleChipMachineActive, ChipMachineActive, node);
}

void TSoundPlayerManager::SetChipMachineIdleEmitter(TNode* node)
{
    _SetEnvironmentLoop(HandleChipMachineIdle, ChipMachineIdle, node);
}

void TSoundPlayerManager::SetUnloadingSawdustEmitter(TNode* node)
{
    _SetEnvironmentLoop(HandleUnloadingSawdust, UnloadingSawdust, node);
}

// Rain and the ambient group exclude each other: starting rain takes the group's volume to 0,
// stopping it brings the volume back to 1. Repeating the current state does nothing, so time
// matters only on a change.
void TSoundPlayerManager::SetRain(int on, float time)
{
    if (on && handles[HandleRain].IsEmpty())
    {
        _Loop(HandleRain, Sound(Rain).Get(), nullptr, TSound::ParamFadeInTime, time);
        _SetGroupVolume(ambientGroup, 0.0f, 0.1f);
    }
    else if (!on && !handles[HandleRain].IsEmpty())
    {
        // The loop was started with a fade-in only, so its fade-out time has to be set before the
        // stop.
        _Set(HandleRain, TSound::ParamFadeOutTime, time);
        _StopHandle(HandleRain);
        _SetGroupVolume(ambientGroup, 1.0f, 0.1f);
    }
}
