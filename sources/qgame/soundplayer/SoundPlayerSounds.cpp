/*
 * Holds the process-wide tables of sound references that the sound player reaches by enum value.
 * The references get their names during static initialisation and look up their data only when Get
 * is called. ReleaseAll then drops what they cached while keeping the names, so the next cluster
 * resolves them afresh.
 */
#include "qgame/soundplayer/SoundPlayerSounds.h"

namespace SoundPlayerSounds {
namespace {

// The order has to follow the enum Name, since the value is the index: Rain is 3 and Texts[3] is
// "Rain".
constexpr const char* Texts[NameCount] = {
    "Ambient01", "Ambient02", "Ambient03", "Rain", "Sawmill", "ChipMachineActive", "ChipMachineIdle",
    "UnloadingSawdust", "CutterEngine", "CutterEngineOn", "CutterEngineOff", "ChipTruckEngine", "ChipTruckEngineOn",
    "ChipTruckEngineOff", "LifterEngine", "LifterEngineOn", "LifterEngineOff", "PullerEngine", "PullerEngineOn",
    "PullerEngineOff", "CutterSawOn", "CutterSawIdle", "CutterSawActive", "CutterSawOff", "PlayerSawOn",
    "PlayerSawIdle", "PlayerSawActive", "FellerTrack", "HydraulicsActive", "HydraulicsOn", "HydraulicsOff",
    "BushTrample", "HandBrake", "BrakeVent", "ButtonClick", "ButtonAxeCreak", "PullerJointLock", "Debranching",
};

struct TNamedSounds
{
    TNamedSounds()
    {
        for (int i = 0; i < NameCount; ++i)
            sounds[i].Set(Texts[i]);
    }
    TSoundReference sounds[NameCount];
};

TNamedSounds s_Named;

// Null prefix: "Music1" .. "Music8".
TSoundList s_Lists[ListCount] = {
    {nullptr, 8},        {"ButtonAxe0", 3},   {"Bush0", 3},         {"DialogShown0", 2},
    {"DialogHidden0", 1}, {"TreeFalling0", 4}, {"TreeLanding0", 3},
};

} // namespace

const char* Text(Name name)
{
    return Texts[name];
}

TSoundReference& Sound(Name name)
{
    // The index is not checked, so NameCount itself must not be passed.
    return s_Named.sounds[name];
}

TSoundList& Variants(List list)
{
    return s_Lists[list];
}

void ReleaseAll()
{
    for (TSoundList& list : s_Lists)
        list.Release();
    for (TSoundReference& sound : s_Named.sounds)
        sound.Release();
}

} // namespace SoundPlayerSounds
