// Starting and stopping audio, and the choice of the output device.
#include "core/system/TSystemLog.h"
#include "engine/system/variables/TVariableValue.h"
#include "platform/xaudio2/ComBase.h"
#include "platform/xaudio2/XAudio2fx.h"
#include "xaudio2/SoundVariables.h"
#include "xaudio2/TXAudio2SoundManager.h"
#include "xaudio2/TXAudio2SoundManager_Private.h"
#include "xaudio2/XAudio2OutputMatrix.h"

#include <mutex>

namespace {

constexpr const char* StartPrefix = "TXAudio2SoundManager::_Start(): ";
constexpr const char* StartErrorPrefix = "TXAudio2SoundManager::_Start(): error: ";
constexpr const char* DevicePrefix = "TXAudio2SoundManager::_GetDeviceIndex(): ";

constexpr int MaxChannels = 6;
// Cap on the mastering voice's rate, apart from the limit for candidate devices below: a 48000 Hz
// device is accepted, but its mastering voice runs at 44100.
constexpr int MaxSampleRate = 44100;
constexpr int MaxBitsPerSample = 16;
constexpr uint32_t MaxCandidateRate = 48000;
// A negative HRESULT counts as failed, so this stands for failures found by the code's own checks,
// where no call returned a result.
constexpr HRESULT StepFailed = -1;
constexpr float ReverbMatrixScale = 2.0f;

// A device name narrowed to 8 bits: the low byte of every unit.
struct TNarrowName
{
    // Copies at most 255 units and always ends the text with a zero. A unit of 0x0142 becomes
    // 0x42, so names beyond Latin-1 come out altered; the text is only used for the log.
    explicit TNarrowName(const WCHAR* name)
    {
        int i = 0;
        for (; i < 255 && name[i]; ++i)
            text[i] = static_cast<char>(name[i] & 0xFF);
        text[i] = 0;
    }
    char text[256];
};

// sound_enabled as a number: integers and hexadecimals as stored, a float
// truncated, a name by its text; any other value counts as enabled.
int EnabledValue(const TVariableValue& value)
{
    switch (value.type)
    {
    case TVariableValue::TypeInt:
    case TVariableValue::TypeHex: return value.scalar.integer;
    // Reduced to 0 or 1 because a plain cut to 32 bits would turn a value such as 0x100000000 into
    // 0 and disable sound.
    case TVariableValue::TypeInt64: return value.GetInt64() != 0 ? 1 : 0;
    // Truncation means that 0.5 becomes 0 and disables sound.
    case TVariableValue::TypeFloat: return static_cast<int>(value.scalar.real);
    case TVariableValue::TypeName: return value.name.ToInt();
    default: return 1;
    }
}

// sound_device_index as an integer: a float truncated, any other type 0.
int DeviceIndexValue(const TVariableValue& value)
{
    switch (value.type)
    {
    case TVariableValue::TypeInt:
    case TVariableValue::TypeHex: return value.scalar.integer;
    case TVariableValue::TypeFloat: return static_cast<int>(value.scalar.real);
    default: return 0;
    }
}

} // namespace

// Wraps each step of the start: logs success, or undoes the whole start on failure. After false
// the engine and its voices are gone, so the caller must return without touching them.
bool TXAudio2SoundManager::_Step(const char* step, HRESULT result)
{
    if (FAILED(result))
    {
        _FailStart(step, result);
        return false;
    }
    LOG_PRINT(StartPrefix, "%s.", step);
    return true;
}

// Brings the audio state back to that of no engine, from whatever point the start had reached;
// each object is tested because it may not exist yet.
void TXAudio2SoundManager::_FailStart(const char* step, HRESULT result)
{
    LOG_ERROR(StartErrorPrefix, "%s FAILED [0x%X]. Disabling audio.", step, static_cast<uint32_t>(result));
    TXAudio2AudioState& audio = g_XAudio2State;
    // Cleared before the voice is destroyed, so that the callback on the mixing thread no longer
    // counts on it.
    audio.masteringAlive.store(0, std::memory_order_release);
    // The reverb voice sends its output to the mastering voice, and XAudio2 does not destroy a
    // voice that another still sends to, so it goes first.
    if (audio.reverbVoice)
        audio.reverbVoice->DestroyVoice();
    if (audio.masteringVoice)
        audio.masteringVoice->DestroyVoice();
    audio.reverbVoice = nullptr;
    audio.masteringVoice = nullptr;
    if (audio.engine)
        audio.engine->Release();
    audio.engine = nullptr;
    audio.format = TXAudio2MasterFormat{};
    // With the variable at 0, later calls of _Start return early until it is set again.
    SoundVariables::enabled.SetInt(0);
}

// Picks the wanted device if it passes the checks on rate and channels, otherwise the first one
// that does. With device 0 mono and devices 1 and 2 stereo at 48000 Hz, a wanted 2 gives 2, but a
// wanted 0 gives 1. Any failed query falls back to device 0.
int TXAudio2SoundManager::_GetDeviceIndex()
{
    IXAudio2* engine = g_XAudio2State.engine;
    UINT32 count = 0;
    if (!engine || FAILED(engine->GetDeviceCount(&count)) || count == 0)
        return 0;
    int wanted = DeviceIndexValue(SoundVariables::deviceIndex.GetValue());
    // Brings the setting into the range of devices: with three devices, -1 becomes 0 and 7 becomes
    // 2.
    wanted = wanted < 0 ? 0 : (wanted < static_cast<int>(count) ? wanted : static_cast<int>(count) - 1);

    int result = -1;
    for (UINT32 i = 0; i < count; ++i)
    {
        XAUDIO2_DEVICE_DETAILS details;
        if (FAILED(engine->GetDeviceDetails(i, &details)))
            return 0;
        const WAVEFORMATEX& format = details.OutputFormat.Format;
        const uint32_t rate = format.nSamplesPerSec;
        const int channels = format.nChannels;
        LOG_PRINT(DevicePrefix,
                  "Candidate Device [%d]: '%s' [Format: %d Hz, %d channels, %d bits, 0x%X type, channel mask: 0x%X].",
                  static_cast<int>(i), TNarrowName(details.DisplayName).text, static_cast<int>(rate), channels,
                  static_cast<int>(format.wBitsPerSample), static_cast<uint32_t>(format.wFormatTag),
                  static_cast<uint32_t>(details.OutputFormat.dwChannelMask));
        if (rate > MaxCandidateRate)
        {
            LOG_PRINT(DevicePrefix, "Would rather not use: Sample rate above 48000.");
            continue;
        }
        if (channels < 2)
        {
            LOG_PRINT(DevicePrefix, "Can't use: Number of channels < 2.");
            continue;
        }
        // The first acceptable device is a provisional choice that the wanted one replaces when
        // the loop reaches it.
        if (result < 0 || static_cast<int>(i) == wanted)
            result = static_cast<int>(i);
    }
    // If every device was passed over, device 0 is still tried; _Start checks its channels again
    // and caps its rate.
    return result < 0 ? 0 : result;
}

// Starts audio in order: engine, device, mastering voice, 3-D handle, reverb. It does nothing when
// an engine exists or sound is disabled. A failing step undoes everything through _FailStart, so a
// start is either complete or leaves no engine behind.
void TXAudio2SoundManager::_Start()
{
    // Other threads may ask for dynamic sounds while audio starts.
    std::lock_guard<std::recursive_mutex> guard(poolLock);
    TXAudio2AudioState& audio = g_XAudio2State;
    if (audio.engine)
        return;
    if (EnabledValue(SoundVariables::enabled.GetValue()) == 0)
    {
        LOG_PRINT(StartPrefix, "Sound disabled.");
        return;
    }
    // CoCreateInstance needs COM to be initialised on the calling thread beforehand.
    HRESULT result = CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2,
                                      reinterpret_cast<void**>(&audio.engine));
    // Initialised only if creation succeeded, since there is no engine to call otherwise. One step
    // then reports whichever of the two calls failed.
    if (SUCCEEDED(result))
        result = audio.engine->Initialize(0, XAUDIO2_ANY_PROCESSOR);
    if (!_Step("creating XAudio2 interface", result))
        return;

    UINT32 count = 0;
    if (!_Step("getting device count", audio.engine->GetDeviceCount(&count)))
        return;
    LOG_PRINT(StartPrefix, "Device count: %d", static_cast<int>(count));
    // Zero devices is not an error of GetDeviceCount, so the failure is raised by hand.
    if (count == 0)
        return _FailStart("getting device details audio", StepFailed);

    const int device = _GetDeviceIndex();
    XAUDIO2_DEVICE_DETAILS details;
    if (!_Step("getting device details", audio.engine->GetDeviceDetails(static_cast<UINT32>(device), &details)))
        return;
    LOG_PRINT(StartPrefix, "Device:     '%s'", TNarrowName(details.DisplayName).text);

    const WAVEFORMATEX& deviceFormat = details.OutputFormat.Format;
    TXAudio2MasterFormat format = {deviceFormat.nChannels, static_cast<int32_t>(deviceFormat.nSamplesPerSec),
                                   deviceFormat.wBitsPerSample, details.OutputFormat.dwChannelMask};
    // Needed although _GetDeviceIndex skips such devices, because its fallback to device 0 can
    // still return a mono one.
    if (!_Step("checking number of channels", format.channels < 2 ? StepFailed : S_OK))
        return;
    if (format.channels > MaxChannels)
    {
        format.channels = MaxChannels;
        LOG_PRINT(StartPrefix, "Channels reduced to 5.1.");
    }
    if (format.sampleRate > MaxSampleRate)
    {
        format.sampleRate = MaxSampleRate;
        LOG_PRINT(StartPrefix, "Samples per second reduced to 44100.");
    }
    if (format.bitsPerSample > MaxBitsPerSample)
    {
        format.bitsPerSample = MaxBitsPerSample;
        LOG_PRINT(StartPrefix, "Bits per sample reduced to 16.");
    }
    LOG_PRINT(StartPrefix, "Format:      %d Hz, %d channels, %d bits, 0x%X type.", format.sampleRate,
              format.channels, format.bitsPerSample, static_cast<uint32_t>(deviceFormat.wFormatTag));
    LOG_PRINT(StartPrefix, "ChannelMask: 0x%X", format.channelMask);
    // Stored before the voices are made, because _StartReverb takes its rate and channel count
    // from here.
    audio.format = format;

    if (!_Step("creating mastering voice",
              audio.engine->CreateMasteringVoice(&audio.masteringVoice, static_cast<UINT32>(format.channels),
                                                 static_cast<UINT32>(format.sampleRate), 0,
                                                 static_cast<UINT32>(device), nullptr)))
        return;
    // Set only once the voice exists, as the callback on the mixing thread reads it.
    audio.masteringAlive.store(1, std::memory_order_release);

    if (audio.pending3D)
    {
        LOG_PRINT(StartPrefix, "Initializing X3DAudio.");
        X3DAudioInitialize(format.channelMask, SpeedOfSound, audio.audio3D);
    }

    LOG_PRINT(StartPrefix, "Initializing reverb parameters.");
    _BuildReverbPresets();
    if (!_StartReverb())
        return;

    // Each variable is given its own value again, now that the mastering and reverb voices exist.
    for (TVariable* volume : SoundVariables::volumesInStartOrder)
        volume->SetFloat(volume->GetValue().ToFloat());
    // Cleared last, so a start that fails in the reverb steps makes the 3-D handle again next
    // time. _Stop does not set it, so the handle is kept over a restart.
    audio.pending3D = 0;
}

// Builds the stereo submix voice with the reverb effect on it, routes it to the mastering voice
// and applies the first preset. On failure _Step has already removed the voices and the engine.
bool TXAudio2SoundManager::_StartReverb()
{
    TXAudio2AudioState& audio = g_XAudio2State;
    const int reverbRate = audio.format.sampleRate < MaxSampleRate ? audio.format.sampleRate : MaxSampleRate;
    LOG_PRINT(StartPrefix, "Reverb sample rate is %d", reverbRate);
    if (!_Step("creating reverb submix voice",
              audio.engine->CreateSubmixVoice(&audio.reverbVoice, 2, static_cast<UINT32>(reverbRate), 0, 0, nullptr,
                                              nullptr)))
        return false;

    IUnknown* effect = nullptr;
    if (!_Step("creating reverb", CoCreateInstance(CLSID_AudioReverb, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                                  reinterpret_cast<void**>(&effect))))
        return false;
    // The effect starts enabled and puts out 2 channels, matching the submix voice it sits on.
    XAUDIO2_EFFECT_DESCRIPTOR descriptor = {effect, TRUE, 2};
    XAUDIO2_EFFECT_CHAIN chain = {1, &descriptor};
    if (!_Step("setting effect chain for reverb", audio.reverbVoice->SetEffectChain(&chain)))
    {
        // The undo in _Step does not know of this local reference, so each exit after the effect's
        // creation has to release it.
        effect->Release();
        return false;
    }

    float levels[MaxMatrixChannels * MaxMatrixChannels];
    const int channels = audio.format.channels;
    // The matrix maps 2 reverb channels to the output channels; with 6 of them, SetOutputMatrix
    // reads 12 levels. The scale then doubles them, so 0.5 becomes 1.0.
    DefaultOutputMatrix(2, channels, levels);
    for (float& level : levels)
        level *= ReverbMatrixScale;
    if (!_Step("setting output matrices on reverb voice",
              audio.reverbVoice->SetOutputMatrix(audio.masteringVoice, 2, static_cast<UINT32>(channels), levels)))
    {
        effect->Release();
        return false;
    }

    // The new effect starts at its own defaults, whatever the last start
    // applied: forget that index so that preset 0 is written.
    reverbIndex = -1;
    SetReverbIndex(0);
    LOG_PRINT(StartPrefix, "Releasing reverb creation interfaces.");
    // The effect chain holds its own reference, so the effect lives on with the voice.
    effect->Release();
    // Set only when every reverb step has worked; CreateDynamicSound refuses to make sounds
    // without it.
    flags |= FlagRunning;
    return true;
}

// Ends audio in the reverse direction of the start: sounds first, then the reverb voice, the
// mastering voice and the engine. Without an engine it does nothing.
void TXAudio2SoundManager::_Stop()
{
    TXAudio2AudioState& audio = g_XAudio2State;
    if (!audio.engine)
        return;
    std::lock_guard<std::recursive_mutex> guard(poolLock);
    // The engine stops first: no buffer end arrives while voices go.
    audio.engine->StopEngine();
    // Without this flag the _UpdatePool below treats every playing sound as ended. Clearing the
    // restored flag as well keeps that same call from replaying a restored list.
    flags &= ~FlagRunning;
    flags &= ~FlagListsRestored;
    for (int i = 0; i < _PoolSize(); ++i)
        sounds[i].Stop(1);
    // Applies changes still waiting under an operation set before the voices are destroyed.
    audio.engine->CommitChanges(XAUDIO2_COMMIT_ALL);
    // These two calls move the playing sounds to the finished list and tear them down, so their
    // voices are gone before the reverb and mastering voices they may feed.
    _UpdatePool(0.0f);
    _ProcessFinished();
    audio.masteringAlive.store(0, std::memory_order_release);
    if (audio.reverbVoice)
        audio.reverbVoice->DestroyVoice();
    audio.reverbVoice = nullptr;
    if (audio.masteringVoice)
        audio.masteringVoice->DestroyVoice();
    audio.masteringVoice = nullptr;
    audio.engine->Release();
    audio.engine = nullptr;
    audio.format = TXAudio2MasterFormat{};
    // Also recovers records that were allocated but never played, which are on no list and so
    // escape _ProcessFinished.
    _ResetLists();
}
