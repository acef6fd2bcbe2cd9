#pragma once
// The sounds the sound player knows by name: 38 single sounds and seven
// variant lists, made when the program starts and shared by the process.
// Their caches hold only while a cluster is loaded; the sound player
// releases them all at every unload.

#include "qgame/sound/TSoundList.h"
#include "qgame/sound/TSoundReference.h"

namespace SoundPlayerSounds {

enum Name
{
    Ambient01,
    Ambient02,
    Ambient03,
    Rain,
    Sawmill,
    ChipMachineActive,
    ChipMachineIdle,
    UnloadingSawdust,
    CutterEngine,
    CutterEngineOn,
    CutterEngineOff,
    ChipTruckEngine,
    ChipTruckEngineOn,
    ChipTruckEngineOff,
    LifterEngine,
    LifterEngineOn,
    LifterEngineOff,
    PullerEngine,
    PullerEngineOn,
    PullerEngineOff,
    CutterSawOn,
    CutterSawIdle,
    CutterSawActive,
    CutterSawOff,
    PlayerSawOn,
    PlayerSawIdle,
    PlayerSawActive,
    FellerTrack,
    HydraulicsActive,
    HydraulicsOn,
    HydraulicsOff,
    BushTrample,
    HandBrake,
    BrakeVent,
    ButtonClick,
    ButtonAxeCreak,
    PullerJointLock,
    Debranching,
    NameCount
};

enum List
{
    Music,
    ButtonAxe,
    Bush,
    DialogShown,
    DialogHidden,
    TreeFalling,
    TreeLanding,
    ListCount
};

// The text of a name, as the cluster's user id spells it.
const char* Text(Name name);
TSoundReference& Sound(Name name);
TSoundList& Variants(List list);
// Releases every reference and forgets the lists' emitters.
void ReleaseAll();

} // namespace SoundPlayerSounds
