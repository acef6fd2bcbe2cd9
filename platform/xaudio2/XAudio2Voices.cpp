// The voices: one class per kind over a shared implementation of the voice
// calls, each call translated to the mixer's with its operation set.
#include "platform/xaudio2/StandInObjects.h"
#include "platform/xaudio2/XAudio2StandIn.h"

#include <cstddef>
#include <new>

namespace XAudio2StandIn {

namespace {

// CreateSource casts the caller's format pointer instead of copying the record, so size and layout
// must agree. A mismatch would make the mixer read wrong rates or channel counts.
static_assert(sizeof(FAudioWaveFormatEx) == sizeof(WAVEFORMATEX), "the mixer reads wave formats as stored");
static_assert(offsetof(FAudioWaveFormatEx, cbSize) == offsetof(WAVEFORMATEX, cbSize), "same wave format layout");
static_assert(XAUDIO2_END_OF_STREAM == FAUDIO_END_OF_STREAM && XAUDIO2_LOOP_INFINITE == FAUDIO_LOOP_INFINITE &&
                  XAUDIO2_VOICE_USEFILTER == FAUDIO_VOICE_USEFILTER && XAUDIO2_SEND_USEFILTER == FAUDIO_SEND_USEFILTER,
              "flags pass to the mixer unchanged");

// Copies field by field, but the filter type crosses by its number, so both enumerations have to
// number their types alike.
FAudioFilterParameters ToNative(const XAUDIO2_FILTER_PARAMETERS& parameters)
{
    return {static_cast<FAudioFilterType>(parameters.Type), parameters.Frequency, parameters.OneOverQ};
}

// Joins a public voice interface with TNativeVoice, which holds the mixer's voice and the list of
// its effects. The Create functions below fill both in after construction, and a voice reaches the
// caller only once the mixer has accepted it.
template <class Interface>
class TVoice : public Interface, public TNativeVoice
{
public:
    void GetVoiceDetails(XAUDIO2_VOICE_DETAILS* details) override
    {
        FAudioVoiceDetails found;
        FAudioVoice_GetVoiceDetails(native, &found);
        // Fields are read into plain locals first, because the mixer's records are packed and may
        // be misaligned; the same is done in GetOutputFilterParameters and GetState.
        const uint32_t creationFlags = found.CreationFlags;
        const uint32_t channels = found.InputChannels;
        const uint32_t rate = found.InputSampleRate;
        *details = {creationFlags, channels, rate};
    }

    HRESULT SetOutputVoices(const XAUDIO2_VOICE_SENDS* sends) override
    {
        // The translated list points into a vector inside this object, so the object has to live
        // until the mixer call returns.
        TTranslatedSends translated(sends);
        if (translated.bad)
            return E_INVALIDARG;
        return static_cast<HRESULT>(FAudioVoice_SetOutputVoices(native, translated.Get()));
    }

    HRESULT SetEffectChain(const XAUDIO2_EFFECT_CHAIN* chain) override
    {
        if (HRESULT failure = Enter(TCall::SetEffectChain))
            return failure;
        TTranslatedChain translated(chain);
        if (translated.bad)
            return E_INVALIDARG;
        // The effect list is replaced only after the mixer accepts the chain. If it refuses, the
        // old list still matches the chain that is playing, and effect indices keep their meaning.
        const uint32_t result = FAudioVoice_SetEffectChain(native, translated.Get());
        if (result == 0)
            effects = translated.Effects();
        return static_cast<HRESULT>(result);
    }

    HRESULT EnableEffect(UINT32 effectIndex, UINT32 operationSet) override
    {
        return static_cast<HRESULT>(FAudioVoice_EnableEffect(native, effectIndex, operationSet));
    }

    HRESULT DisableEffect(UINT32 effectIndex, UINT32 operationSet) override
    {
        return static_cast<HRESULT>(FAudioVoice_DisableEffect(native, effectIndex, operationSet));
    }

    HRESULT SetEffectParameters(UINT32 effectIndex, const void* parameters, UINT32 size, UINT32 operationSet) override
    {
        if (HRESULT failure = Enter(TCall::SetEffectParameters))
            return failure;
        // Immediate parameters go straight to the effect, which hands them
        // to the mixing thread itself (the mixer's own route keeps a copy
        // that it never frees).
        if (operationSet == XAUDIO2_COMMIT_NOW && effectIndex < effects.size())
        {
            // The effect's function returns no result, so the caller gets S_OK whatever the effect
            // makes of the block.
            effects[effectIndex]->SetParameters(effects[effectIndex], parameters, size);
            return S_OK;
        }
        // Reached for a deferred change or an index outside the known effects. A change made under
        // set 5, for example, waits in the mixer until CommitChanges(5).
        return static_cast<HRESULT>(
            FAudioVoice_SetEffectParameters(native, effectIndex, parameters, size, operationSet));
    }

    HRESULT GetEffectParameters(UINT32 effectIndex, void* parameters, UINT32 size) override
    {
        // Reads from the same effect object that immediate changes are written to, so both sides
        // of that route agree. Other indices are left to the mixer to judge.
        if (effectIndex < effects.size())
        {
            effects[effectIndex]->GetParameters(effects[effectIndex], parameters, size);
            return S_OK;
        }
        return static_cast<HRESULT>(FAudioVoice_GetEffectParameters(native, effectIndex, parameters, size));
    }

    HRESULT SetFilterParameters(const XAUDIO2_FILTER_PARAMETERS* parameters, UINT32 operationSet) override
    {
        const FAudioFilterParameters converted = ToNative(*parameters);
        return static_cast<HRESULT>(FAudioVoice_SetFilterParameters(native, &converted, operationSet));
    }

    HRESULT SetOutputFilterParameters(IXAudio2Voice* destination, const XAUDIO2_FILTER_PARAMETERS* parameters,
                                      UINT32 operationSet) override
    {
        if (HRESULT failure = Enter(TCall::SetOutputFilterParameters))
            return failure;
        const FAudioFilterParameters converted = ToNative(*parameters);
        // A null destination stays null, which the mixer takes to mean the voice's single output.
        return static_cast<HRESULT>(
            FAudioVoice_SetOutputFilterParameters(native, NativeOf(destination), &converted, operationSet));
    }

    void GetOutputFilterParameters(IXAudio2Voice* destination, XAUDIO2_FILTER_PARAMETERS* parameters) override
    {
        FAudioFilterParameters found;
        FAudioVoice_GetOutputFilterParameters(native, NativeOf(destination), &found);
        const FAudioFilterType type = found.Type;
        const float frequency = found.Frequency;
        const float oneOverQ = found.OneOverQ;
        *parameters = {static_cast<XAUDIO2_FILTER_TYPE>(type), frequency, oneOverQ};
    }

    HRESULT SetVolume(float volume, UINT32 operationSet) override
    {
        if (HRESULT failure = Enter(TCall::SetVolume))
            return failure;
        return static_cast<HRESULT>(FAudioVoice_SetVolume(native, volume, operationSet));
    }

    void GetVolume(float* volume) override { FAudioVoice_GetVolume(native, volume); }

    HRESULT SetOutputMatrix(IXAudio2Voice* destination, UINT32 sourceChannels, UINT32 destinationChannels,
                            const float* levels, UINT32 operationSet) override
    {
        if (HRESULT failure = Enter(TCall::SetOutputMatrix))
            return failure;
        // The levels are laid out by destination channel, each row holding one level per source
        // channel. From 2 channels to 6, that is 12 floats.
        return static_cast<HRESULT>(FAudioVoice_SetOutputMatrix(native, NativeOf(destination), sourceChannels,
                                                                destinationChannels, levels, operationSet));
    }

    void GetOutputMatrix(IXAudio2Voice* destination, UINT32 sourceChannels, UINT32 destinationChannels,
                         float* levels) override
    {
        FAudioVoice_GetOutputMatrix(native, NativeOf(destination), sourceChannels, destinationChannels, levels);
    }

    void DestroyVoice() override
    {
        // The mixer's voice must go first: a source voice's callback table lies inside this
        // object, and the mixer could otherwise call through freed memory. The caller's pointer is
        // dead after this.
        FAudioVoice_DestroyVoice(native);
        delete this;
    }

protected:
    // Protected, so that code holding a TVoice ends it through DestroyVoice, which also destroys
    // the mixer's voice.
    virtual ~TVoice() = default;
};

class TMasteringVoice final : public TVoice<IXAudio2MasteringVoice>
{
};

class TSubmixVoice final : public TVoice<IXAudio2SubmixVoice>
{
};

// The mixer calls back through a table of functions; the table leads this
// record, so each function finds the interface it forwards to.
struct TCallbackBridge
{
    FAudioVoiceCallback table;
    // Null when the voice was created without a callback. The forwarders below don't test for it,
    // because Callback then keeps the table from the mixer.
    IXAudio2VoiceCallback* target;

    static IXAudio2VoiceCallback* Of(FAudioVoiceCallback* callback)
    {
        // The mixer hands back the address of the table. As the table is the first member, that is
        // also the address of the bridge, and the cast recovers the whole record.
        return reinterpret_cast<TCallbackBridge*>(callback)->target;
    }
    static void OnBufferEnd(FAudioVoiceCallback* callback, void* context) { Of(callback)->OnBufferEnd(context); }
    static void OnBufferStart(FAudioVoiceCallback* callback, void* context) { Of(callback)->OnBufferStart(context); }
    static void OnLoopEnd(FAudioVoiceCallback* callback, void* context) { Of(callback)->OnLoopEnd(context); }
    static void OnStreamEnd(FAudioVoiceCallback* callback) { Of(callback)->OnStreamEnd(); }
    static void OnVoiceError(FAudioVoiceCallback* callback, void* context, uint32_t error)
    {
        // The code changes from unsigned to HRESULT with its bits kept, so a failure code still
        // has its top bit set and tests as a failure.
        Of(callback)->OnVoiceError(context, static_cast<HRESULT>(error));
    }
    static void OnPassEnd(FAudioVoiceCallback* callback) { Of(callback)->OnVoiceProcessingPassEnd(); }
    static void OnPassStart(FAudioVoiceCallback* callback, uint32_t bytes)
    {
        Of(callback)->OnVoiceProcessingPassStart(bytes);
    }
};

static_assert(offsetof(TCallbackBridge, table) == 0, "the mixer's table leads the bridge");

// Adds playback and the buffer queue to the shared calls. The bridge is a member, so the table's
// address holds as long as the voice does, and no separate allocation has to be freed.
class TSourceVoice final : public TVoice<IXAudio2SourceVoice>
{
public:
    explicit TSourceVoice(IXAudio2VoiceCallback* callback)
    {
        // Filled by position, in the order of the mixer's table. OnBufferEnd and OnBufferStart
        // have the same signature, so swapping them would compile and quietly report starts as
        // ends.
        bridge.table = {&TCallbackBridge::OnBufferEnd, &TCallbackBridge::OnBufferStart, &TCallbackBridge::OnLoopEnd,
                        &TCallbackBridge::OnStreamEnd, &TCallbackBridge::OnVoiceError,  &TCallbackBridge::OnPassEnd,
                        &TCallbackBridge::OnPassStart};
        bridge.target = callback;
    }

    // Null tells the mixer to make no callbacks at all. The bridge's table is filled in either
    // way, so the target alone decides.
    FAudioVoiceCallback* Callback() { return bridge.target ? &bridge.table : nullptr; }

    HRESULT Start(UINT32 flags, UINT32 operationSet) override
    {
        if (HRESULT failure = Enter(TCall::Start))
            return failure;
        // With an operation set other than the immediate one, the start waits for the commit.
        // Several voices started under one set therefore begin together.
        return static_cast<HRESULT>(FAudioSourceVoice_Start(native, flags, operationSet));
    }

    HRESULT Stop(UINT32 flags, UINT32 operationSet) override
    {
        if (HRESULT failure = Enter(TCall::Stop))
            return failure;
        return static_cast<HRESULT>(FAudioSourceVoice_Stop(native, flags, operationSet));
    }

    HRESULT SubmitSourceBuffer(const XAUDIO2_BUFFER* buffer, const XAUDIO2_BUFFER_WMA* packets) override
    {
        if (HRESULT failure = Enter(TCall::SubmitSourceBuffer))
            return failure;
        if (!buffer)
            return E_POINTER;
        // Voices of packet-table formats are refused at creation, so a
        // packet table never reaches a voice that could play it.
        if (packets)
            return XAUDIO2_E_INVALID_CALL;
        // Another match by position. The audio pointer is passed on and the samples are not
        // copied, so the caller must keep them in place until the mixer has finished with the
        // buffer. The context pointer comes back unchanged in the buffer callbacks and in
        // GetState.
        FAudioBuffer converted = {buffer->Flags,      buffer->AudioBytes, buffer->pAudioData,
                                  buffer->PlayBegin,  buffer->PlayLength, buffer->LoopBegin,
                                  buffer->LoopLength, buffer->LoopCount,  buffer->pContext};
        return static_cast<HRESULT>(FAudioSourceVoice_SubmitSourceBuffer(native, &converted, nullptr));
    }

    HRESULT FlushSourceBuffers() override
    {
        return static_cast<HRESULT>(FAudioSourceVoice_FlushSourceBuffers(native));
    }

    void GetState(XAUDIO2_VOICE_STATE* state) override
    {
        FAudioVoiceState found;
        // Flags of 0 ask for the full state, including the count of samples played.
        FAudioSourceVoice_GetState(native, &found, 0);
        void* context = found.pCurrentBufferContext;
        const uint32_t queued = found.BuffersQueued;
        const uint64_t played = found.SamplesPlayed;
        *state = {context, queued, played};
    }

    HRESULT SetFrequencyRatio(float ratio, UINT32 operationSet) override
    {
        if (HRESULT failure = Enter(TCall::SetFrequencyRatio))
            return failure;
        // The mixer clamps the ratio to the maximum given when the voice was created. With a
        // maximum of 2.0, a request for 3.0 plays at 2.0.
        return static_cast<HRESULT>(FAudioSourceVoice_SetFrequencyRatio(native, ratio, operationSet));
    }

    void GetFrequencyRatio(float* ratio) override { FAudioSourceVoice_GetFrequencyRatio(native, ratio); }

private:
    TCallbackBridge bridge{};
};

} // namespace

// Casts sideways from the interface to the TNativeVoice base of the same object, which needs
// run-time type information. A null voice, or one of a foreign class, gives null.
FAudioVoice* NativeOf(IXAudio2Voice* voice)
{
    TNativeVoice* found = voice ? dynamic_cast<TNativeVoice*>(voice) : nullptr;
    return found ? found->native : nullptr;
}

// A null list and an empty list are kept apart by the valid flag. To the mixer, null means the
// default output, while a list with no entries means no output at all.
TTranslatedSends::TTranslatedSends(const XAUDIO2_VOICE_SENDS* sends)
{
    if (!sends)
        return;
    valid = true;
    for (UINT32 i = 0; i < sends->SendCount; ++i)
    {
        FAudioVoice* output = NativeOf(sends->pSends[i].pOutputVoice);
        // Once set, the flag stays set. One send without a usable output spoils the whole list,
        // and callers refuse it before the mixer sees it.
        bad = bad || !output;
        descriptors.push_back({sends->pSends[i].Flags, output});
    }
    // The address is taken after the last push_back, since a growing vector moves its elements and
    // would leave an earlier pointer dangling.
    list.SendCount = static_cast<uint32_t>(descriptors.size());
    list.pSends = descriptors.data();
}

// Follows the same pattern as the sends: a null chain leaves valid unset, and a single unusable
// effect marks the whole chain bad.
TTranslatedChain::TTranslatedChain(const XAUDIO2_EFFECT_CHAIN* chain)
{
    if (!chain)
        return;
    valid = true;
    for (UINT32 i = 0; i < chain->EffectCount; ++i)
    {
        const XAUDIO2_EFFECT_DESCRIPTOR& descriptor = chain->pEffectDescriptors[i];
        // The mixer needs its own effect object, which can be reached only through TReverbEffect.
        // An effect of any other class, or a null one, makes the chain bad.
        TReverbEffect* effect = descriptor.pEffect ? dynamic_cast<TReverbEffect*>(descriptor.pEffect) : nullptr;
        bad = bad || !effect;
        descriptors.push_back({effect ? effect->effect : nullptr, descriptor.InitialState, descriptor.OutputChannels});
    }
    list.EffectCount = static_cast<uint32_t>(descriptors.size());
    list.pEffectDescriptors = descriptors.data();
}

// Keeps the order of the chain, so the index a caller passes to SetEffectParameters picks the same
// effect here as in the mixer. The pointers are plain and add no references; the mixer's chain
// holds those for as long as it uses the effects.
std::vector<FAPO*> TTranslatedChain::Effects() const
{
    std::vector<FAPO*> found;
    for (const FAudioEffectDescriptor& descriptor : descriptors)
        found.push_back(descriptor.pEffect);
    return found;
}

HRESULT CreateMastering(FAudio* audio, IXAudio2MasteringVoice** voice, UINT32 channels, UINT32 rate, UINT32 flags,
                        UINT32 device, const XAUDIO2_EFFECT_CHAIN* effects)
{
    *voice = nullptr;
    // Translation comes before allocation, so a bad chain is refused with nothing to undo. There
    // are no sends to translate, as a mastering voice feeds the device.
    TTranslatedChain chain(effects);
    if (chain.bad)
        return E_INVALIDARG;
    TMasteringVoice* made = new (std::nothrow) TMasteringVoice();
    if (!made)
        return E_OUTOFMEMORY;
    made->effects = chain.Effects();
    const uint32_t result = FAudio_CreateMasteringVoice(audio, &made->native, channels, rate, flags, device, chain.Get());
    if (result != 0)
    {
        // The mixer made no voice, so just the wrapper is deleted; DestroyVoice would try to
        // destroy a native voice that does not exist.
        delete static_cast<TNativeVoice*>(made);
        return static_cast<HRESULT>(result);
    }
    *voice = made;
    return S_OK;
}

HRESULT CreateSubmix(FAudio* audio, IXAudio2SubmixVoice** voice, UINT32 channels, UINT32 rate, UINT32 flags,
                     UINT32 stage, const XAUDIO2_VOICE_SENDS* sends, const XAUDIO2_EFFECT_CHAIN* effects)
{
    *voice = nullptr;
    TTranslatedSends outputs(sends);
    TTranslatedChain chain(effects);
    // Both translations are checked together, so a bad send and a bad effect give the same error,
    // and the mixer is not called for either.
    if (outputs.bad || chain.bad)
        return E_INVALIDARG;
    TSubmixVoice* made = new (std::nothrow) TSubmixVoice();
    if (!made)
        return E_OUTOFMEMORY;
    // Recorded before the mixer call, which is harmless if that call fails, because the wrapper is
    // then deleted along with its list.
    made->effects = chain.Effects();
    const uint32_t result =
        FAudio_CreateSubmixVoice(audio, &made->native, channels, rate, flags, stage, outputs.Get(), chain.Get());
    if (result != 0)
    {
        delete static_cast<TNativeVoice*>(made);
        return static_cast<HRESULT>(result);
    }
    *voice = made;
    return S_OK;
}

HRESULT CreateSource(FAudio* audio, IXAudio2SourceVoice** voice, const WAVEFORMATEX* format, UINT32 flags,
                     float maxRatio, IXAudio2VoiceCallback* callback, const XAUDIO2_VOICE_SENDS* sends,
                     const XAUDIO2_EFFECT_CHAIN* effects)
{
    *voice = nullptr;
    // The tag is read from the format just below, so the null check has to come first.
    if (!format)
        return E_POINTER;
    // This build of the mixer decodes no packet-table (xWMA) data.
    const WORD tag = format->wFormatTag;
    // Refusing these formats here is what SubmitSourceBuffer counts on when it turns down packet
    // tables.
    if (tag == WAVE_FORMAT_WMAUDIO2 || tag == WAVE_FORMAT_WMAUDIO3)
        return E_INVALIDARG;
    TTranslatedSends outputs(sends);
    TTranslatedChain chain(effects);
    if (outputs.bad || chain.bad)
        return E_INVALIDARG;
    // The callback goes into the constructor so that the bridge is complete before the mixer
    // receives its table in the call below.
    TSourceVoice* made = new (std::nothrow) TSourceVoice(callback);
    if (!made)
        return E_OUTOFMEMORY;
    made->effects = chain.Effects();
    const uint32_t result =
        FAudio_CreateSourceVoice(audio, &made->native, reinterpret_cast<const FAudioWaveFormatEx*>(format), flags,
                                 maxRatio, made->Callback(), outputs.Get(), chain.Get());
    // The caller's pointer is still null at this point and is set only after success, so a failed
    // creation never exposes a half-made voice.
    if (result != 0)
    {
        delete static_cast<TNativeVoice*>(made);
        return static_cast<HRESULT>(result);
    }
    *voice = made;
    return S_OK;
}

} // namespace XAudio2StandIn
