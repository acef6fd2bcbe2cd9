// The named reverb presets and the choice of the one the reverb voice runs.
#include "core/system/TSystemLog.h"
#include "platform/xaudio2/XAudio2fx.h"
#include "xaudio2/TXAudio2SoundManager.h"
#include "xaudio2/TXAudio2SoundManager_Private.h"

#include <cstring>

namespace {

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

static_assert(sizeof(PresetRooms) / sizeof(PresetRooms[0]) == 30, "thirty rooms");

} // namespace

void TXAudio2SoundManager::_BuildReverbPresets()
{
    reverbPresets._SetCount(0);
    for (const TPresetRoom& preset : PresetRooms)
    {
        TReverbPreset entry;
        entry.key = TName(preset.name);
        memset(&entry.value, 0, sizeof(entry.value));
        reverbPresets.Insert(entry);
        ReverbConvertI3DL2ToNative(&preset.room, &reverbPresets[reverbPresets.Find(entry.key)].value);
    }
}

int TXAudio2SoundManager::FindReverbPresetIndex(TName name, int defaultIndex)
{
    if (name.IsEmpty())
        return defaultIndex;
    return reverbPresets.Find(name);
}

void TXAudio2SoundManager::SetReverbIndex(int index)
{
    if (index < 0 || index >= reverbPresets.Count())
    {
        LOG_ERROR("TXAudio2SoundManager::SetReverbIndex(): error: ", "preset index %d is not one of the %d presets",
                  index, reverbPresets.Count());
        return;
    }
    if (index == reverbIndex)
        return;
    reverbIndex = index;
    if (IXAudio2SubmixVoice* voice = g_XAudio2State.reverbVoice)
        voice->SetEffectParameters(0, &reverbPresets[index].value, sizeof(XAUDIO2FX_REVERB_PARAMETERS),
                                   XAUDIO2_COMMIT_NOW);
}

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
