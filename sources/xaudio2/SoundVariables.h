#pragma once
// The sound unit's console variables. The sound_ settings are read by the
// manager; the five device_audio_ volumes set their groups to value x 0.1 at
// every change (a group that does not exist is skipped), and every start
// applies them again.

#include "engine/system/variables/TVariable.h"

namespace SoundVariables {

extern TVariable& deviceIndex;       // sound_device_index
extern TVariable& dopplerScale;      // sound_dopplerscale
extern TVariable& distanceScale;     // sound_distancescale
extern TVariable& updateInterval;    // sound_updateinterval
extern TVariable& filterQ;           // sound_3dfilterq
extern TVariable& initialFadeTime;   // sound_initialfadetime
extern TVariable& enabled;           // sound_enabled
extern TVariable& mainVolume;        // device_audio_mainvolume
extern TVariable& effectsVolume;     // device_audio_effectsvolume
extern TVariable& musicVolume;       // device_audio_musicvolume
extern TVariable& ambientVolume;     // device_audio_ambientvolume
extern TVariable& speechVolume;      // device_audio_speechvolume

// The volumes in the order a start applies them.
constexpr int VolumeCount = 5;
extern TVariable* const volumesInStartOrder[VolumeCount];

} // namespace SoundVariables
