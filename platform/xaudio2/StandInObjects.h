#pragma once
// The stand-in's objects over FAudio: the engine, the three kinds of voice
// and the reverb effect. Only the stand-in's sources include this header.

#include "platform/win32/TComObject.h"
#include "platform/xaudio2/XAudio2.h"

#include <FAPO.h>
#include <FAudio.h>

#include <vector>

namespace XAudio2StandIn {

// What every voice of the stand-in is under its interface: the mixer's voice.
class TNativeVoice
{
public:
    virtual ~TNativeVoice() = default;
    FAudioVoice* native = nullptr;
    // The effects of the voice's chain, in chain order.
    std::vector<FAPO*> effects;
};

// The mixer's voice behind a voice interface (null when the voice is not one
// of the stand-in's).
FAudioVoice* NativeOf(IXAudio2Voice* voice);

// The reverb effect: one FAPO with COM reference counting around it.
class TReverbEffect final : public TComObject<IUnknown>
{
public:
    explicit TReverbEffect(FAPO* effect) : effect(effect) {}

    HRESULT QueryInterface(REFIID interfaceId, void** object) override;

    FAPO* effect;

private:
    ~TReverbEffect() override;
};

// The sends and effect chain of a call, translated for the mixer; null
// pointers stay null. Holds the translated arrays while the call runs.
struct TTranslatedSends
{
    explicit TTranslatedSends(const XAUDIO2_VOICE_SENDS* sends);
    const FAudioVoiceSends* Get() const { return valid ? &list : nullptr; }

    bool valid = false;
    bool bad = false;
    std::vector<FAudioSendDescriptor> descriptors;
    FAudioVoiceSends list{};
};

struct TTranslatedChain
{
    explicit TTranslatedChain(const XAUDIO2_EFFECT_CHAIN* chain);
    FAudioEffectChain* Get() { return valid ? &list : nullptr; }

    bool valid = false;
    bool bad = false;
    std::vector<FAudioEffectDescriptor> descriptors;
    FAudioEffectChain list{};
    std::vector<FAPO*> Effects() const;
};

// Makes the voices of an engine; the results are HRESULTs.
HRESULT CreateMastering(FAudio* audio, IXAudio2MasteringVoice** voice, UINT32 channels, UINT32 rate, UINT32 flags,
                        UINT32 device, const XAUDIO2_EFFECT_CHAIN* effects);
HRESULT CreateSubmix(FAudio* audio, IXAudio2SubmixVoice** voice, UINT32 channels, UINT32 rate, UINT32 flags,
                     UINT32 stage, const XAUDIO2_VOICE_SENDS* sends, const XAUDIO2_EFFECT_CHAIN* effects);
HRESULT CreateSource(FAudio* audio, IXAudio2SourceVoice** voice, const WAVEFORMATEX* format, UINT32 flags,
                     float maxRatio, IXAudio2VoiceCallback* callback, const XAUDIO2_VOICE_SENDS* sends,
                     const XAUDIO2_EFFECT_CHAIN* effects);

// A new engine object with one reference; E_OUTOFMEMORY when the mixer
// cannot make one.
HRESULT CreateEngine(IXAudio2** engine);
// A new reverb effect with one reference.
HRESULT CreateReverb(IUnknown** effect);

} // namespace XAudio2StandIn
