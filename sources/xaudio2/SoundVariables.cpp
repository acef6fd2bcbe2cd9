/*
 * Defines the sound settings and the five volume variables, and publishes them through references
 * in the SoundVariables namespace. The plain settings just hold a value for others to read. A
 * volume variable overrides OnValueChanged, which hands its value and a fixed list of group paths
 * to SetGroupVolumes. That function looks the groups up in the global sound manager at each call,
 * so a change made without a manager reaches no group.
 */
#include "xaudio2/SoundVariables.h"

#include "core/system/TName.h"
#include "core/system/TSystemLog.h"
#include "engine/sound/TSoundManager.h"
#include "engine/system/variables/TVariableValue.h"

namespace {

// Shared by the six plain sound_ settings; sound_enabled takes a different flag.
constexpr int StartupFlags = TVariable::FlagStartup;

TVariable s_DeviceIndex("sound_device_index", "Index of the sound device to use (0 = default).", StartupFlags,
                        TVariableValue::Int(0));
TVariable s_DopplerScale("sound_dopplerscale", "Sound Doppler effect intensity scale.", StartupFlags,
                         TVariableValue::Float(0.1f));
TVariable s_DistanceScale("sound_distancescale", "Sound distance attenuation intensity scale.", StartupFlags,
                          TVariableValue::Float(100.0f));
// Also the threshold of the default listener handler: at 0.05 and time steps of 0.02, its velocity
// is recomputed on every third call.
TVariable s_UpdateInterval("sound_updateinterval",
                           "Minimum interval to update sound listener/emitter velocity and doppler effect.",
                           StartupFlags, TVariableValue::Float(0.05f));
TVariable s_FilterQ("sound_3dfilterq", "3D sound low-pass filter 1/Q factor.", StartupFlags,
                    TVariableValue::Float(1.0f));
TVariable s_InitialFadeTime("sound_initialfadetime", "Time for volume to reach full power from initialization.",
                            StartupFlags, TVariableValue::Float(4.0f));
TVariable s_Enabled("sound_enabled", "Enable or disable sound at startup.", TVariable::FlagNeverSaved,
                    TVariableValue::Int(1));

// Sets each named group that exists to the variable's value x 0.1; a value
// that is no number counts as -1.
void SetGroupVolumes(const char* variable, const TVariableValue& value, const char* const* groups, int count)
{
    // The variable keeps its value in this case, so a later start can still apply it.
    if (!g_SoundManager)
    {
        LOG_PRINT("SetGroupVolumes(): ", "no sound manager; '%s' sets no group", variable);
        return;
    }
    // A value of 8 becomes a group volume of 0.8.
    const float volume = value.ToFloat() * 0.1f;
    for (int i = 0; i < count; ++i)
    {
        // The group is searched by name each time and no pointer is kept, so groups may come and
        // go between changes. A missing one is passed over without a log line, and the others are
        // still set.
        if (TSoundGroup* group = g_SoundManager->FindGroup(TName(groups[i], 0)))
            group->SetVolume(volume);
    }
}

// The root group alone. The lists below name one group under each of the game, menu and common
// branches. Being plain pointer arrays to literals, they are ready before any constructor in the
// program runs.
const char* const MainGroups[] = {"/master"};
const char* const EffectsGroups[] = {"/master/game/effects", "/master/menu/effects", "/master/common/effects"};
const char* const MusicGroups[] = {"/master/game/music", "/master/menu/music", "/master/common/music"};
const char* const AmbientGroups[] = {"/master/game/ambient", "/master/menu/ambient", "/master/common/ambient"};
const char* const SpeechGroups[] = {"/master/game/speech", "/master/menu/speech", "/master/common/speech"};

// The count passed to SetGroupVolumes has to match the length of the group array, since the array
// arrives there as a bare pointer. The same holds for the four classes below.
class Tdevice_audio_mainvolumeVariable : public TVariable
{
public:
    Tdevice_audio_mainvolumeVariable() : TVariable("device_audio_mainvolume", "", 0, TVariableValue::Int(0)) {}
    void OnValueChanged() override { SetGroupVolumes("device_audio_mainvolume", value, MainGroups, 1); }
};

// Applied at its default of 8, this sets the three effects groups to 0.8, twice the 0.4 that the
// music, ambient and speech defaults give.
class Tdevice_audio_effectsvolumeVariable : public TVariable
{
public:
    Tdevice_audio_effectsvolumeVariable()
        : TVariable("device_audio_effectsvolume", "Set the volume for the 'effects' sound group.", 0,
                    TVariableValue::Float(8.0f))
    {
    }
    void OnValueChanged() override { SetGroupVolumes("device_audio_effectsvolume", value, EffectsGroups, 3); }
};

// Setting it to 10 gives all three music groups volume 1.0.
class Tdevice_audio_musicvolumeVariable : public TVariable
{
public:
    Tdevice_audio_musicvolumeVariable()
        : TVariable("device_audio_musicvolume", "Set the volume for the 'music' sound group.", 0,
                    TVariableValue::Float(4.0f))
    {
    }
    void OnValueChanged() override { SetGroupVolumes("device_audio_musicvolume", value, MusicGroups, 3); }
};

// Reaches the ambient group of each branch, so menu and game ambience change together.
class Tdevice_audio_ambientvolumeVariable : public TVariable
{
public:
    Tdevice_audio_ambientvolumeVariable()
        : TVariable("device_audio_ambientvolume", "Set the volume for the 'ambient' sound group.", 0,
                    TVariableValue::Float(4.0f))
    {
    }
    void OnValueChanged() override { SetGroupVolumes("device_audio_ambientvolume", value, AmbientGroups, 3); }
};

// The name given to SetGroupVolumes serves its log line alone; the groups come from the array.
class Tdevice_audio_speechvolumeVariable : public TVariable
{
public:
    Tdevice_audio_speechvolumeVariable()
        : TVariable("device_audio_speechvolume", "Set the volume for the 'speech' sound group.", 0,
                    TVariableValue::Float(4.0f))
    {
    }
    void OnValueChanged() override { SetGroupVolumes("device_audio_speechvolume", value, SpeechGroups, 3); }
};

// Constructed in this order. The base constructor cannot reach the OnValueChanged override, so
// construction by itself sets no group volume.
Tdevice_audio_mainvolumeVariable s_MainVolume;
Tdevice_audio_effectsvolumeVariable s_EffectsVolume;
Tdevice_audio_musicvolumeVariable s_MusicVolume;
Tdevice_audio_ambientvolumeVariable s_AmbientVolume;
Tdevice_audio_speechvolumeVariable s_SpeechVolume;

// The names the unit uses, interned for the log and the console.
const TName s_InternedNames[] = {
    TName("TSound"), TName("TSoundReverb"), TName("TSoundGeometry"), TName("IgnoreNodeObjectUpdate"),
    TName("TRenderObject"), TName("TMesh"), TName("TLight"), TName("TCamera"), TName("TImposter"),
    TName("TEnvironment"), TName("TParticleEmitter"), TName("TParticleNodeSystem"), TName("TParticleGlobalArea"),
    TName("TProp"), TName("TDynamicsGeometry"), TName("TDynamicsBody"), TName("TDynamicsJoint"), TName("TSkeleton"),
    TName("TCollisionMesh"), TName("TTriggerGeometry"), TName("TTriggerActor"), TName("TDynamicDecal"),
    TName("TController"), TName("/master"), TName("/master/game/effects"),
};

} // namespace

namespace SoundVariables {

// These references bind to the objects above, which live as long as the program. Code elsewhere
// sees the volume classes as plain TVariable and reaches their overrides through virtual calls.
TVariable& deviceIndex = s_DeviceIndex;
TVariable& dopplerScale = s_DopplerScale;
TVariable& distanceScale = s_DistanceScale;
TVariable& updateInterval = s_UpdateInterval;
TVariable& filterQ = s_FilterQ;
TVariable& initialFadeTime = s_InitialFadeTime;
TVariable& enabled = s_Enabled;
TVariable& mainVolume = s_MainVolume;
TVariable& effectsVolume = s_EffectsVolume;
TVariable& musicVolume = s_MusicVolume;
TVariable& ambientVolume = s_AmbientVolume;
TVariable& speechVolume = s_SpeechVolume;

// The order differs from the definitions above: main, speech, effects, music, ambient. A sixth
// entry needs a larger VolumeCount to compile, while a count larger than the list would leave null
// pointers at the end. The extern declaration in the header is what gives this const array
// external linkage.
TVariable* const volumesInStartOrder[VolumeCount] = {&s_MainVolume, &s_SpeechVolume, &s_EffectsVolume,
                                                     &s_MusicVolume, &s_AmbientVolume};

} // namespace SoundVariables
