// The named reverb presets, the choice of the one the reverb voice runs and
// the reverb zones that choose it by the listener's place.
#include "core/system/TSystemLog.h"
#include "platform/xaudio2/XAudio2fx.h"
#include "xaudio2/TXAudio2SoundManager.h"
#include "xaudio2/TXAudio2SoundManager_Private.h"

#include <cmath>
#include <cstring>

namespace {

// A preset in I3DL2 form, as the XAudio2 headers define it; FillPresets converts it to the native
// parameters the reverb effect takes.
struct TPresetRoom
{
    const char* name;
    XAUDIO2FX_REVERB_I3DL2_PARAMETERS room;
};

// In the order they are inserted.
const TPresetRoom PresetRooms[] = {
    {"Default", XAUDIO2FX_I3DL2_PRESET_DEFAULT},
    {"Generic", XAUDIO2FX_I3DL2_PRESET_GENERIC},
    {"Padded Cell", XAUDIO2FX_I3DL2_PRESET_PADDEDCELL},
    {"Room", XAUDIO2FX_I3DL2_PRESET_ROOM},
    {"Bathroom", XAUDIO2FX_I3DL2_PRESET_BATHROOM},
    {"Living Room", XAUDIO2FX_I3DL2_PRESET_LIVINGROOM},
    {"Stone Room", XAUDIO2FX_I3DL2_PRESET_STONEROOM},
    {"Auditorium", XAUDIO2FX_I3DL2_PRESET_AUDITORIUM},
    {"Concert Hall", XAUDIO2FX_I3DL2_PRESET_CONCERTHALL},
    {"Cave", XAUDIO2FX_I3DL2_PRESET_CAVE},
    {"Arena", XAUDIO2FX_I3DL2_PRESET_ARENA},
    {"Hangar", XAUDIO2FX_I3DL2_PRESET_HANGAR},
    {"Carpeted Hallway", XAUDIO2FX_I3DL2_PRESET_CARPETEDHALLWAY},
    {"Hallway", XAUDIO2FX_I3DL2_PRESET_HALLWAY},
    {"Stone Corridor", XAUDIO2FX_I3DL2_PRESET_STONECORRIDOR},
    {"Alley", XAUDIO2FX_I3DL2_PRESET_ALLEY},
    {"Forest", XAUDIO2FX_I3DL2_PRESET_FOREST},
    {"City", XAUDIO2FX_I3DL2_PRESET_CITY},
    {"Mountains", XAUDIO2FX_I3DL2_PRESET_MOUNTAINS},
    {"Quarry", XAUDIO2FX_I3DL2_PRESET_QUARRY},
    {"Plain", XAUDIO2FX_I3DL2_PRESET_PLAIN},
    {"Parking Lot", XAUDIO2FX_I3DL2_PRESET_PARKINGLOT},
    {"Sewer Pipe", XAUDIO2FX_I3DL2_PRESET_SEWERPIPE},
    {"Underwater", XAUDIO2FX_I3DL2_PRESET_UNDERWATER},
    {"Small Room", XAUDIO2FX_I3DL2_PRESET_SMALLROOM},
    {"Medium Room", XAUDIO2FX_I3DL2_PRESET_MEDIUMROOM},
    {"Large Room", XAUDIO2FX_I3DL2_PRESET_LARGEROOM},
    {"Medium Hall", XAUDIO2FX_I3DL2_PRESET_MEDIUMHALL},
    {"Large Hall", XAUDIO2FX_I3DL2_PRESET_LARGEHALL},
    {"Plate", XAUDIO2FX_I3DL2_PRESET_PLATE},
};

// Stops the build when a row is added or dropped without changing the number here.
static_assert(sizeof(PresetRooms) / sizeof(PresetRooms[0]) == 30, "thirty rooms");

// Fills the table from the rooms above. The count is set back first, because _BuildReverbPresets
// runs again on a later start and must not add to the old entries.
void FillPresets(TXAudio2SoundManager::TReverbPresets& presets)
{
    presets._SetCount(0);
    for (const TPresetRoom& preset : PresetRooms)
    {
        TXAudio2SoundManager::TReverbPreset entry;
        entry.key = TName(preset.name);
        memset(&entry.value, 0, sizeof(entry.value));
        presets.Insert(entry);
        // The conversion writes into the table's own entry, found again by key; the local one is
        // no longer used after the insert.
        ReverbConvertI3DL2ToNative(&preset.room, &presets[presets.Find(entry.key)].value);
    }
}

// Straight-line distance over x, y and z; w is left out.
float Distance(const TVector& a, const TVector& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

} // namespace

void TXAudio2SoundManager::_BuildReverbPresets()
{
    FillPresets(reverbPresets);
}

// Looks a name up in a table of its own, built on the first call, so it does not depend on
// reverbPresets being filled. Both tables come from FillPresets, which keeps the indices the same.
// An empty name gives -1.
int TXAudio2SoundManager::PresetIndexOf(TName name)
{
    static const TReverbPresets presets = [] {
        TReverbPresets filled;
        FillPresets(filled);
        return filled;
    }();
    return name.IsEmpty() ? -1 : presets.Find(name);
}

// Picks the reverb for the listener's place. With a minimum of 1 and a maximum of 2, a listener
// enters at 0.9, stays at 1.5 and leaves at 2.1, while one coming from outside does not enter at
// 1.5. A nearer zone does not take over until the current one is left. Without zones the reverb
// stays as it is.
void TXAudio2SoundManager::_UpdateReverbZone()
{
    if (reverbZones.Count() == 0)
        return;
    const auto usable = [this](const TXAudio2SoundReverb& zone) {
        return zone.presetIndex >= 0 && zone.presetIndex < reverbPresets.Count();
    };
    // The listener stays in its zone up to the outer distance, so that it
    // does not flicker between two presets at the border.
    if (currentZone >= 0 && currentZone < reverbZones.Count())
    {
        const TXAudio2SoundReverb& zone = reverbZones[currentZone];
        // Written as a negated comparison so that a distance that is not a number also ends the
        // stay.
        if (!usable(zone) || !(Distance(listener.position, zone.GetPosition()) <= zone.maximum))
            currentZone = -1;
    }
    else
        currentZone = -1;
    // Outside: the nearest zone whose inner distance it is within.
    if (currentZone < 0)
    {
        float nearest = 0.0f;
        for (int i = 0; i < reverbZones.Count(); ++i)
        {
            const TXAudio2SoundReverb& zone = reverbZones[i];
            const float distance = Distance(listener.position, zone.GetPosition());
            // The first match is taken whatever nearest holds, as its 0 is only a start value. Two
            // zones in reach at 0.8 and 0.5 give the second; at equal distances the earlier one
            // stays.
            if (usable(zone) && distance <= zone.minimum && (currentZone < 0 || distance < nearest))
                nearest = distance, currentZone = i;
        }
    }
    // Outside all zones the ambient preset applies. The range is tested here so that an unset
    // index is passed over quietly instead of being logged by SetReverbIndex on each update.
    const int wanted = currentZone >= 0 ? reverbZones[currentZone].presetIndex : ambientReverbIndex;
    if (wanted >= 0 && wanted < reverbPresets.Count())
        SetReverbIndex(wanted);
}

// The default answers an empty name only; an unknown name gives the result of the search, not the
// default.
int TXAudio2SoundManager::FindReverbPresetIndex(TName name, int defaultIndex)
{
    if (name.IsEmpty())
        return defaultIndex;
    return reverbPresets.Find(name);
}

// Records the index even when there is no reverb voice to write to. An index outside the table is
// logged and changes nothing.
void TXAudio2SoundManager::SetReverbIndex(int index)
{
    if (index < 0 || index >= reverbPresets.Count())
    {
        LOG_ERROR("TXAudio2SoundManager::SetReverbIndex(): error: ", "preset index %d is not one of the %d presets",
                  index, reverbPresets.Count());
        return;
    }
    // _UpdateReverbZone calls this repeatedly with the same index; the effect is written only on a
    // change.
    if (index == reverbIndex)
        return;
    reverbIndex = index;
    if (IXAudio2SubmixVoice* voice = g_XAudio2State.reverbVoice)
        voice->SetEffectParameters(0, &reverbPresets[index].value, sizeof(XAUDIO2FX_REVERB_PARAMETERS),
                                   XAUDIO2_COMMIT_NOW);
}

// Passing -1 as the default sends an empty name down the same error path as an unknown one.
void TXAudio2SoundManager::SetReverb(TName name)
{
    const int index = FindReverbPresetIndex(name, -1);
    if (index < 0)
    {
        LOG_ERROR("TXAudio2SoundManager::SetReverb(): error: ", "unable to find '%s'", name.asChar());
        return;
    }
    SetReverbIndex(index);
}

// An empty or unknown name is logged and leaves the ambient choice as it was.
void TXAudio2SoundManager::SetAmbientReverb(TName name)
{
    const int index = FindReverbPresetIndex(name, -1);
    if (index < 0)
    {
        LOG_ERROR("TXAudio2SoundManager::SetAmbientReverb(): error: ", "unable to find '%s'", name.asChar());
        return;
    }
    SetAmbientReverbIndex(index);
}
