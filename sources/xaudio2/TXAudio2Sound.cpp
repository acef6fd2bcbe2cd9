// A pooled sound: its parameters, play, stop, pause and resume, and the
// voice it feeds from its sound data.
#include "xaudio2/TXAudio2Sound.h"

#include "core/cluster/TClassDescription.h"
#include "core/math/TRandom.h"
#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "engine/render/scene/ScriptObjectArgument.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/commands/TScript.h"
#include "xaudio2/SoundDataBytes.h"
#include "xaudio2/TXAudio2SoundData.h"
#include "xaudio2/TXAudio2SoundGroup.h"
#include "xaudio2/TXAudio2SoundManager.h"
#include "xaudio2/TXAudio2SoundManager_Private.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

// One object serves all source voices; the buffer context tells it which sound has ended.
TXAudio2VoiceCallback g_XAudio2VoiceCallback;

namespace {

constexpr int32_t ScriptTypeId = 60;
constexpr float TwoToMinus32 = 1.0f / 4294967296.0f;
constexpr const char* PlayErrorPrefix = "TXAudio2Sound::Play(): error: ";

// Null when there is no manager, so public methods test the result before they take its lock.
TXAudio2SoundManager* Manager()
{
    return g_XAudio2SoundManager;
}

} // namespace

// Both statics are built on the first call, which lets initializers elsewhere call this in any
// order. The prototype comes first because the description takes its address.
TClassDescription& TXAudio2Sound::Description()
{
    using F = TFieldDescription;
    static const TXAudio2Sound prototype;
    static TClassDescription description(
        "TSound", TypeId, sizeof(TXAudio2Sound), &prototype, 1,
        {
            F(F::Pointer, "TSound::pScriptSyncPoint", offsetof(TXAudio2Sound, pScriptSyncPoint), ScriptTypeId),
            F(F::Pointer, "TSound::pScriptEnd", offsetof(TXAudio2Sound, pScriptEnd), ScriptTypeId),
            F(F::Pointer, "TSound::pScriptStart", offsetof(TXAudio2Sound, pScriptStart), ScriptTypeId),
            F(F::Pointer, "TSound::pSoundData", offsetof(TXAudio2Sound, pSoundData), TSoundData::TypeId),
            F(F::Pointer, "TNodeObject::pNode", offsetof(TXAudio2Sound, pNode), TNode::TypeId),
        });
    return description;
}

namespace {

// Forces the description to be built during static initialization, even if nothing else asks for
// it.
[[maybe_unused]] TClassDescription& s_XAudio2SoundDescription = TXAudio2Sound::Description();

} // namespace

// Runs on the mixing thread, so it takes no lock and touches atomics alone.
void TXAudio2VoiceCallback::OnBufferEnd(void* context)
{
    if (!g_XAudio2State.masteringAlive.load(std::memory_order_acquire) || !context)
        return;
    static_cast<TXAudio2Sound*>(context)->MarkFinished();
    bufferEnds.fetch_add(1, std::memory_order_relaxed);
}

// The voice pointer is dropped, not destroyed, so a live voice has to go through DestroyVoice
// first. The data, script, owner and node pointers stay as they are.
void TXAudio2Sound::Reset()
{
    state = StateStopped;
    flags = FlagStopAfterFadeOut;
    voice = nullptr;
    serial = 0;
    lastPosition = TVector(0.0f, 0.0f, 0.0f, 1.0f);
    velocity = TVector(0.0f, 0.0f, 0.0f, 1.0f);
    velocityTime = 0.0f;
    startDelay = 0.0f;
    fadeInTime = 0.0f;
    fadeOutTime = 0.0f;
    fadeLevel = 1.0f;
    reverbSend = DefaultReverbSend;
    directLevel = 1.0f;
    currentVolume = 1.0f;
    currentPitch = 1.0f;
    volumeFader.current = volumeFader.target = 1.0f;
    volumeFader.changed = 0;
    pitchFader.current = pitchFader.target = 1.0f;
    pitchFader.changed = 0;
    std::atomic_ref<int32_t>(finishedMark).store(0, std::memory_order_release);
    sourceChannels = 0;
}

// An end is reported in two places: Stop sets the flag under the pool lock, the mixing thread sets
// the mark. Keeping them apart spares the mixing thread a read-modify-write of flags, which could
// lose a change made on the main thread.
bool TXAudio2Sound::IsFinished() const
{
    if (flags & FlagFinished)
        return true;
    return std::atomic_ref<const int32_t>(finishedMark).load(std::memory_order_acquire) != 0;
}

void TXAudio2Sound::MarkFinished()
{
    std::atomic_ref<int32_t>(finishedMark).store(1, std::memory_order_release);
}

// Leaves state and flags alone, unlike PrepareReplay.
void TXAudio2Sound::ForgetVoice()
{
    voice = nullptr;
    std::atomic_ref<int32_t>(finishedMark).store(0, std::memory_order_release);
}

// Fade bits, the stop-after-fade-out flag, levels, times and the serial survive, so the next Play
// uses the restored parameters.
void TXAudio2Sound::PrepareReplay()
{
    voice = nullptr;
    state = StateStopped;
    flags &= ~(FlagVoiceStarted | FlagFinished);
    std::atomic_ref<int32_t>(finishedMark).store(0, std::memory_order_release);
}

// May be called repeatedly, as the pointer is cleared. XAudio2 waits for its processing thread
// here, so this must not be called from a voice callback.
void TXAudio2Sound::DestroyVoice()
{
    if (voice)
        voice->DestroyVoice();
    voice = nullptr;
}

// The cast is unchecked: the data's first dependency has to be a sound group.
TXAudio2SoundGroup* TXAudio2Sound::Group() const
{
    if (!pSoundData || pSoundData->dependencies.Count() == 0)
        return nullptr;
    return static_cast<TXAudio2SoundGroup*>(pSoundData->dependencies[0].resource);
}

int TXAudio2Sound::FindParameter(TName)
{
    __Abort("TXAudio2Sound::FindParameter", XAudio2SoundSourceName, __LINE__, "unimplemented");
}

// The Target ids leave the current value for the fader to move; the Now ids set both, which leaves
// the fader at rest. Unknown ids are ignored.
void TXAudio2Sound::SetParameter(int id, float value)
{
    switch (id)
    {
    case ParamVolumeTarget: volumeFader.target = value; break;
    case ParamVolumeNow: volumeFader.current = volumeFader.target = value; break;
    case ParamPitchTarget: pitchFader.target = value; break;
    case ParamPitchNow: pitchFader.current = pitchFader.target = value; break;
    case ParamRandomPitch:
    {
        float pitch = 1.0f;
        // Two draws pull in opposite directions, so results gather around 1. With value 0.2 and
        // draws scaling to 0.75 and 0.25, the pitch is 1 + 0.15 - 0.05 = 1.1. A value of 0 takes
        // no draw from the shared generator.
        if (value != 0.0f)
        {
            const float up = static_cast<float>(g_Random.Next()) * TwoToMinus32 * value;
            const float down = static_cast<float>(g_Random.Next()) * TwoToMinus32 * value;
            pitch = 1.0f + up - down;
        }
        pitchFader.current = pitchFader.target = pitch;
        break;
    }
    case ParamReverbSend: reverbSend = value; break;
    case ParamFadeInTime:
        fadeInTime = value;
        // A playing sound keeps its level, which avoids a jump. Otherwise the fade time set last
        // decides the level: 0 after a fade-in time, 1 after a fade-out time.
        if (state != StatePlaying)
            fadeLevel = 0.0f;
        break;
    case ParamFadeOutTime:
        fadeOutTime = value;
        if (state != StatePlaying)
            fadeLevel = 1.0f;
        break;
    case ParamDirectLevel: directLevel = value; break;
    case ParamStartDelay: startDelay = value; break;
    case ParamFadeLevel: fadeLevel = value; break;
    // The time is for a change of 1.0: 0.5 seconds gives a rate of 2 per second, so a change of
    // 0.5 takes 0.25 seconds.
    case ParamPitchFadeTime: pitchFader.rate = 1.0f / value; break;
    case ParamVolumeFadeTime: volumeFader.rate = 1.0f / value; break;
    default: break;
    }
}

void TXAudio2Sound::SetParameterObject(int id, void* object)
{
    if (id == ParamStopAfterFadeOut)
    {
        // Starts empty because there may be no manager, in which case the flag is changed without
        // a lock.
        std::unique_lock<std::recursive_mutex> guard;
        if (TXAudio2SoundManager* manager = Manager())
            guard = std::unique_lock<std::recursive_mutex>(manager->PoolLock());
        flags = object ? flags | FlagStopAfterFadeOut : flags & ~FlagStopAfterFadeOut;
        return;
    }
    // For the other ids the pointer itself carries an integer: a pointer word of 1 becomes 1.0.
    const int32_t word = static_cast<int32_t>(reinterpret_cast<intptr_t>(object));
    SetParameter(id, static_cast<float>(word));
}

void TXAudio2Sound::Pause()
{
    TXAudio2SoundManager* manager = Manager();
    if (!manager)
        return;
    std::lock_guard<std::recursive_mutex> guard(manager->PoolLock());
    if (!g_XAudio2State.engine || state == StateStopped || state == StatePaused)
        return;
    state = StatePaused;
    // With this flag cleared, a start delay that is still above zero counts as pending again.
    // Stopping an XAudio2 voice keeps its buffer and position, so Resume continues from the same
    // place.
    flags &= ~FlagVoiceStarted;
    if (voice)
        voice->Stop(0, XAUDIO2_COMMIT_NOW);
}

void TXAudio2Sound::Resume(int flag)
{
    TXAudio2SoundManager* manager = Manager();
    if (!manager)
        return;
    std::lock_guard<std::recursive_mutex> guard(manager->PoolLock());
    if (!g_XAudio2State.engine || state != StatePaused || !flag)
        return;
    state = StatePlaying;
    // Setting the flag also ends any pending start delay, as _DelayPending requires it to be
    // clear.
    flags |= FlagVoiceStarted;
    if (voice)
        voice->Start(0, XAUDIO2_COMMIT_NOW);
}

void TXAudio2Sound::Stop(int immediate)
{
    TXAudio2SoundManager* manager = Manager();
    if (!manager)
        return;
    // Checked under the lock: the main update may free the sound meanwhile.
    std::lock_guard<std::recursive_mutex> guard(manager->PoolLock());
    if (!g_XAudio2State.engine || state == StateStopped || !voice)
        return;
    // A sound still waiting for its start delay has nothing to fade, so it stops at once.
    if (!immediate && fadeOutTime > 0.0f && !_DelayPending())
    {
        // The fade-out value 0x18 contains the fade-in bit 0x08, so this turns a running fade-in
        // into a fade-out.
        flags |= FlagFadeOut;
        return;
    }
    voice->Stop(0, XAUDIO2_COMMIT_NOW);
    // State and voice stay as they are; IsFinished now returns true, which is how the main update
    // learns of the stop.
    flags |= FlagFinished;
}

void TXAudio2Sound::Play(int loop)
{
    TXAudio2SoundManager* manager = Manager();
    if (!g_XAudio2State.engine || !manager)
        return;
    std::lock_guard<std::recursive_mutex> guard(manager->PoolLock());
    if (!pSoundData || pSoundData->Request() != 0)
    {
        manager->_OnPlayFailed(this);
        return;
    }
    // Sets 0x08 and clears 0x10, so flags of 0x1A become 0x0A. This comes before the state test,
    // so Play on a sound that is fading out turns it back to fading in.
    if (fadeInTime > 0.0f)
        flags = (flags | FlagFadeIn) & ~(FadeBits & ~FlagFadeIn);
    // Going on with a paused or playing sound would overwrite the pointer to its voice.
    if (state != StateStopped)
        return;
    if (!manager->_CanSoundPlay() || !_CreateVoice(loop))
    {
        manager->_OnPlayFailed(this);
        return;
    }
    // Gives the first velocity a fresh starting point instead of the place where the sound last
    // played.
    lastPosition = pNode ? pNode->worldMatrix.GetRow(3) : TVector(0.0f, 0.0f, 0.0f, 1.0f);
    velocityTime = 0.0f;
    // A zero step gives the new voice its levels and routing without moving the faders.
    Update(0.0f);
    state = StatePlaying;
    manager->_OnSoundPlayed(this);
    // The start script runs now, while the other two just receive their argument. It runs under
    // the pool lock, which is recursive, so the script can call Pause or Stop on this sound.
    _PassToScript(pScriptStart, true);
    _PassToScript(pScriptSyncPoint, false);
    _PassToScript(pScriptEnd, false);
}

void TXAudio2Sound::OnSyncPoint(int value)
{
    if (!pScriptSyncPoint)
        return;
    pScriptSyncPoint->Prepare();
    TScript::SetArgument(0, TVariableValue::Int(value), pScriptSyncPoint);
    TVariableValue result;
    pScriptSyncPoint->Run(&result);
}

// Prepare comes before the argument is set, and is left out when the script is not to run yet. The
// script's result is discarded.
void TXAudio2Sound::_PassToScript(TScript* script, bool run)
{
    if (!script)
        return;
    if (run)
        script->Prepare();
    TScript::SetArgument(0, MakeScriptObjectArgument(this), script);
    if (!run)
        return;
    TVariableValue result;
    script->Run(&result);
}

// Needs pSoundData and a manager, both checked by Play, and the pool lock held. Each failure
// returns with voice null, so no half-made voice is left behind.
bool TXAudio2Sound::_CreateVoice(int loop)
{
    const TXAudio2AudioState& audio = g_XAudio2State;
    const char* name = pSoundData->name.asChar();
    const uint8_t* bytes = pSoundData->ReadData(0, 0);
    if (!bytes)
    {
        LOG_ERROR(PlayErrorPrefix, "'%s': the sound data cannot be read", name);
        return false;
    }
    TSoundDataBytes parsed;
    if (const char* fault = ParseSoundDataBytes(bytes, pSoundData->size, &parsed))
    {
        LOG_ERROR(PlayErrorPrefix, "'%s': bad sound data (%s)", name, fault);
        return false;
    }
    // The data's flag decides this, not the parsed packet count; it also selects the send filters
    // and the submit call below.
    const bool packets = (pSoundData->dataFlags & TXAudio2SoundData::FlagPacketTable) != 0;
    const UINT32 sendFlags = packets ? 0 : XAUDIO2_SEND_USEFILTER;
    // Output 0 is the reverb voice and output 1 the mastering voice.
    XAUDIO2_SEND_DESCRIPTOR outputs[2] = {{sendFlags, audio.reverbVoice}, {sendFlags, audio.masteringVoice}};
    const XAUDIO2_VOICE_SENDS sends = {2, outputs};
    HRESULT result = audio.engine->CreateSourceVoice(&voice, parsed.format, 0, MaxFrequencyRatio,
                                                     &g_XAudio2VoiceCallback, &sends);
    if (FAILED(result))
    {
        voice = nullptr;
        LOG_ERROR(PlayErrorPrefix, "'%s': no voice for the sound data [0x%X]", name, static_cast<uint32_t>(result));
        return false;
    }
    // A loop of -1 leaves the choice to the data's flag; 0 plays once, and other values loop.
    const bool looping = loop == -1 ? (pSoundData->dataFlags & TXAudio2SoundData::FlagLoop) != 0 : loop != 0;
    XAUDIO2_BUFFER buffer = {};
    buffer.Flags = packets ? 0 : XAUDIO2_END_OF_STREAM;
    buffer.AudioBytes = parsed.audioBytes;
    buffer.pAudioData = parsed.audio;
    buffer.LoopCount = looping ? XAUDIO2_LOOP_INFINITE : 0;
    // OnBufferEnd gets this pointer back, so the sound must stay at its address while the voice
    // exists.
    buffer.pContext = this;
    // XAudio2 copies both descriptors during the submit, so they can be locals; the audio bytes
    // they point to must outlive the playback.
    const XAUDIO2_BUFFER_WMA table = {reinterpret_cast<const UINT32*>(parsed.packetTable), parsed.packetCount};
    result = voice->SubmitSourceBuffer(&buffer, packets ? &table : nullptr);
    if (FAILED(result))
    {
        DestroyVoice();
        LOG_ERROR(PlayErrorPrefix, "'%s': the voice refused the sound data [0x%X]", name,
                  static_cast<uint32_t>(result));
        return false;
    }
    sourceChannels = parsed.channels;
    // Settings remembered for an earlier voice do not describe the new one, which starts from
    // XAudio2's defaults.
    if (TXAudio2VoiceSettings* given = Manager()->_VoiceSettings(this))
        given->Forget();
    return true;
}
