#pragma once
// TXAudio2Sound: a sound of the XAudio2 manager's pool. While it plays it
// owns one source voice fed in place from its sound data's bytes, sending to
// the reverb voice and then the mastering voice. Every update (with the
// manager's time step) counts down the start delay, moves the volume and
// pitch faders, runs the fade-in or fade-out, and sets the voice's volume,
// frequency ratio and output matrices: from the 3-D calculation against the
// listener when the sound has a node, from the default matrix otherwise.
//
// Threads: everything runs on the main thread under the manager's pool lock,
// except OnBufferEnd on the mixing thread, which only sets finishedMark.
// The fields up to serial are the record of cluster images, in this order.

#include "core/math/TVector.h"
#include "engine/sound/TSound.h"
#include "platform/xaudio2/XAudio2.h"
#include "xaudio2/TXAudio2Fader.h"

#include <atomic>
#include <cstdint>

class TClassDescription;
class TScript;
class TXAudio2SoundData;
class TXAudio2SoundGroup;
class TXAudio2VoiceSettings;

class TXAudio2Sound : public TSound
{
public:
    // Flags.
    static constexpr int32_t FlagVoiceStarted = 0x01;
    static constexpr int32_t FlagStopAfterFadeOut = 0x02;
    static constexpr int32_t FlagFadeIn = 0x08;
    static constexpr int32_t FlagFadeOut = 0x18;
    static constexpr int32_t FlagFinished = 0x20;
    static constexpr int32_t FadeBits = 0x18;

    static constexpr float MaxFrequencyRatio = 2.0f;
    static constexpr float DefaultReverbSend = 0.5f;

    TXAudio2Sound() { Reset(); }

    int IsPaused() override { return state == StatePaused; }
    int IsPlaying() override { return state == StatePlaying; }
    int GetPlayState() override { return state; }
    int GetSerial() override { return static_cast<int>(serial); }
    int FindParameter(TName name) override;
    void SetParameter(int id, float value) override;
    void SetParameterObject(int id, void* object) override;
    void Pause() override;
    void Resume(int flag) override;
    void Stop(int immediate) override;
    void Play(int loop) override;
    void OnSyncPoint(int value) override;

    // One update with the manager's time step.
    void Update(float dt);
    // State 0, flags = stop after fade-out, no voice, serial 0, positions and
    // times cleared, levels and faders back to their defaults (rates kept).
    void Reset();
    // Set by OnBufferEnd, and by the worker when the voice has nothing left
    // to play; read by the main update.
    bool IsFinished() const;
    void MarkFinished();
    // Destroys the voice, if any.
    void DestroyVoice();
    // Runs the end script with the sound as its argument.
    void RunEndScript() { _PassToScript(pScriptEnd, true); }
    // Drops the voice word and the end mark without touching the voice: an
    // image's voice word means nothing in this process.
    void ForgetVoice();
    // A sound restored from an image or a saved game: stopped, without
    // voice or end marks, ready to play again.
    void PrepareReplay();
    // The group of the data: its first dependency; null when it has none.
    TXAudio2SoundGroup* Group() const;

    static TClassDescription& Description();

    TXAudio2SoundData* pSoundData = nullptr;
    TScript* pScriptStart = nullptr;
    TScript* pScriptEnd = nullptr;
    TScript* pScriptSyncPoint = nullptr;
    void* pOwner = nullptr;
    int32_t state = StateStopped;
    int32_t flags = FlagStopAfterFadeOut;
    IXAudio2SourceVoice* voice = nullptr;
    TVector lastPosition{0.0f, 0.0f, 0.0f, 1.0f};
    TVector velocity{0.0f, 0.0f, 0.0f, 1.0f};
    float velocityTime = 0.0f;
    float startDelay = 0.0f;
    float fadeInTime = 0.0f;
    float fadeOutTime = 0.0f;
    float fadeLevel = 1.0f;
    float reverbSend = DefaultReverbSend;
    float directLevel = 1.0f;
    float currentVolume = 1.0f;
    float currentPitch = 1.0f;
    TXAudio2Fader volumeFader;
    TXAudio2Fader pitchFader;
    uint32_t serial = 0;
    // Written on the mixing thread: the buffer ended.
    int32_t finishedMark = 0;
    // The channel count of the data the voice plays.
    int32_t sourceChannels = 0;

private:
    // Creates and feeds the voice; false when the data is refused or the
    // voice cannot be made (logged).
    bool _CreateVoice(int loop);
    // Sets the voice's matrices, filters and ratio for a sound with a node,
    // through what the voice was last given.
    void _Position(float dt, float* ratio, TXAudio2VoiceSettings& given);
    // Sets the matrices of a sound without a node.
    void _RouteFlat(TXAudio2VoiceSettings& given);
    // Gives the script the sound as its first argument; runs it when run
    // is set.
    void _PassToScript(TScript* script, bool run);
    bool _DelayPending() const { return !(flags & FlagVoiceStarted) && startDelay > 0.0f; }
};

// The process-wide voice callback: a buffer's end marks its sound (the
// buffer's context) finished while the mastering voice exists.
class TXAudio2VoiceCallback final : public IXAudio2VoiceCallback
{
public:
    void OnVoiceProcessingPassStart(UINT32) override {}
    void OnVoiceProcessingPassEnd() override {}
    void OnStreamEnd() override {}
    void OnBufferStart(void*) override {}
    void OnBufferEnd(void* context) override;
    void OnLoopEnd(void*) override {}
    void OnVoiceError(void*, HRESULT) override {}

    // How many buffer ends arrived; for tests.
    std::atomic<int32_t> bufferEnds{0};
};

extern TXAudio2VoiceCallback g_XAudio2VoiceCallback;
