// The engine object: device list, voice creation, engine start and stop and
// the commit of operation sets, over one FAudio instance.
#include "platform/xaudio2/ComBase.h"
#include "platform/xaudio2/StandInObjects.h"
#include "platform/xaudio2/XAudio2StandIn.h"
#include "platform/win32/TComObject.h"

#include <cstring>
#include <new>

namespace XAudio2StandIn {

namespace {

// The version of the engine's behaviour FAudio is asked for: 2.7, whose
// device list the manager reads.
constexpr uint8_t EngineVersion = 7;

// Owns one FAudio reference for its whole life and answers the interface calls from it. Calls that
// begin with Enter are counted and can be stopped there: any non-zero result set for the call is
// returned before the mixer or the caller's output arguments are touched.
class TEngine final : public TComObject<IXAudio2>
{
public:
    // Takes over the caller's FAudio reference without adding one, so whoever builds the engine
    // must not release that reference afterwards.
    explicit TEngine(FAudio* audio) : audio(audio) {}

    HRESULT QueryInterface(REFIID interfaceId, void** object) override
    {
        return _Answer(interfaceId, object, {IID_IXAudio2, IID_IUnknown});
    }

    HRESULT GetDeviceCount(UINT32* count) override
    {
        if (HRESULT failure = Enter(TCall::GetDeviceCount))
            return failure;
        // An imposed table wins over the mixer's list, and an empty one counts as imposed: the
        // answer is then 0 devices, not the real count.
        if (const std::vector<TDevice>* table = DeviceTable())
        {
            *count = static_cast<UINT32>(table->size());
            return S_OK;
        }
        // The count starts at zero and is written even when the mixer reports an error, so the
        // caller then reads whatever the mixer left there.
        uint32_t found = 0;
        const uint32_t result = FAudio_GetDeviceCount(audio, &found);
        *count = found;
        return static_cast<HRESULT>(result);
    }

    HRESULT GetDeviceDetails(UINT32 index, XAUDIO2_DEVICE_DETAILS* details) override
    {
        if (HRESULT failure = Enter(TCall::GetDeviceDetails))
            return failure;
        if (!details)
            return E_POINTER;
        // Cleared before either source fills it. _FromTable relies on this: it writes no
        // terminators, and an index out of range leaves a zeroed record behind the error.
        memset(details, 0, sizeof(*details));
        if (const std::vector<TDevice>* table = DeviceTable())
            return _FromTable(*table, index, details);
        FAudioDeviceDetails found;
        const uint32_t result = FAudio_GetDeviceDetails(audio, index, &found);
        if (result != 0)
            return static_cast<HRESULT>(result);
        // The mixer's records are byte-packed: every field is copied out.
        for (int i = 0; i < 256; ++i)
        {
            // The cast through uint16_t keeps the 16 bits as they are, without sign extension if
            // WCHAR is wider. A unit 0xFFE9 is held as -23 and comes out as 65513.
            const int16_t id = found.DeviceID[i];
            const int16_t name = found.DisplayName[i];
            details->DeviceID[i] = static_cast<WCHAR>(static_cast<uint16_t>(id));
            details->DisplayName[i] = static_cast<WCHAR>(static_cast<uint16_t>(name));
        }
        const FAudioDeviceRole role = found.Role;
        details->Role = static_cast<XAUDIO2_DEVICE_ROLE>(role);
        memcpy(&details->OutputFormat, &found.OutputFormat, sizeof(details->OutputFormat));
        return S_OK;
    }

    HRESULT Initialize(UINT32 flags, XAUDIO2_PROCESSOR processor) override
    {
        if (HRESULT failure = Enter(TCall::Initialize))
            return failure;
        // CreateEngine only constructs the FAudio object, so this call has to come before voices
        // are created.
        return static_cast<HRESULT>(FAudio_Initialize(audio, flags, processor));
    }

    HRESULT CreateSourceVoice(IXAudio2SourceVoice** voice, const WAVEFORMATEX* format, UINT32 flags,
                              float maxFrequencyRatio, IXAudio2VoiceCallback* callback,
                              const XAUDIO2_VOICE_SENDS* sends, const XAUDIO2_EFFECT_CHAIN* effects) override
    {
        if (HRESULT failure = Enter(TCall::CreateSourceVoice))
            return failure;
        return CreateSource(audio, voice, format, flags, maxFrequencyRatio, callback, sends, effects);
    }

    HRESULT CreateSubmixVoice(IXAudio2SubmixVoice** voice, UINT32 inputChannels, UINT32 inputSampleRate,
                              UINT32 flags, UINT32 processingStage, const XAUDIO2_VOICE_SENDS* sends,
                              const XAUDIO2_EFFECT_CHAIN* effects) override
    {
        if (HRESULT failure = Enter(TCall::CreateSubmixVoice))
            return failure;
        return CreateSubmix(audio, voice, inputChannels, inputSampleRate, flags, processingStage, sends, effects);
    }

    HRESULT CreateMasteringVoice(IXAudio2MasteringVoice** voice, UINT32 inputChannels, UINT32 inputSampleRate,
                                 UINT32 flags, UINT32 deviceIndex, const XAUDIO2_EFFECT_CHAIN* effects) override
    {
        if (HRESULT failure = Enter(TCall::CreateMasteringVoice))
            return failure;
        // An imposed device table only describes devices: the voice opens the
        // real output.
        if (DeviceTable())
            deviceIndex = 0;
        // With a table in place, a request for device 2 reaches the mixer as device 0. The
        // channels and rate still go through as the caller gave them and are not taken from the
        // table.
        return CreateMastering(audio, voice, inputChannels, inputSampleRate, flags, deviceIndex, effects);
    }

    // Starting and stopping have no TCall value, so neither is counted nor can be made to fail.
    HRESULT StartEngine() override { return static_cast<HRESULT>(FAudio_StartEngine(audio)); }
    void StopEngine() override { FAudio_StopEngine(audio); }

    HRESULT CommitChanges(UINT32 operationSet) override
    {
        if (HRESULT failure = Enter(TCall::CommitChanges))
            return failure;
        // Applies the changes that voices queued under this operation set, so that they take
        // effect together.
        return static_cast<HRESULT>(FAudio_CommitOperationSet(audio, operationSet));
    }

private:
    // Gives back the reference received in the constructor. Being private, it keeps outside code
    // from deleting the engine directly.
    ~TEngine() override { FAudio_Release(audio); }

    // Builds a details record from one table entry. The record must arrive zeroed, as
    // GetDeviceDetails leaves it.
    static HRESULT _FromTable(const std::vector<TDevice>& table, UINT32 index, XAUDIO2_DEVICE_DETAILS* details)
    {
        if (index >= table.size())
            return E_INVALIDARG;
        const TDevice& device = table[index];
        // Stops at 255 units so that the last of the 256 stays zero and ends the name; a longer
        // name is cut.
        for (size_t i = 0; i < device.name.size() && i < 255; ++i)
            details->DisplayName[i] = device.name[i];
        // The id is the word with the last digit of the index: index 3 gives "device3".
        const std::u16string id = u"device" + std::u16string(1, static_cast<char16_t>(u'0' + index % 10));
        for (size_t i = 0; i < id.size(); ++i)
            details->DeviceID[i] = id[i];
        // The first entry plays the part of the system's default device, so the order of the table
        // matters.
        details->Role = index == 0 ? GlobalDefaultDevice : NotDefaultDevice;
        WAVEFORMATEX& format = details->OutputFormat.Format;
        format.wFormatTag = device.formatTag;
        format.nChannels = device.channels;
        format.nSamplesPerSec = device.sampleRate;
        format.wBitsPerSample = device.bitsPerSample;
        // Bytes per frame, from which the next line gets bytes per second: 2 channels of 16 bits
        // give 4, and at 44100 Hz that makes 176400.
        format.nBlockAlign = static_cast<WORD>(device.channels * device.bitsPerSample / 8);
        format.nAvgBytesPerSec = format.nBlockAlign * device.sampleRate;
        // The count of bytes that follow the basic header in the extensible layout, 40 - 18 = 22.
        format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
        details->OutputFormat.Samples.wValidBitsPerSample = device.bitsPerSample;
        details->OutputFormat.dwChannelMask = device.channelMask;
        return S_OK;
    }

    FAudio* audio;
};

} // namespace

// The output is null on each failing path, and the FAudio reference is either handed to the engine
// or released here.
HRESULT CreateEngine(IXAudio2** engine)
{
    *engine = nullptr;
    FAudio* audio = nullptr;
    // This constructs the object without initialising it, which leaves the flags and processor to
    // the caller's later Initialize.
    if (FAudioCOMConstructEXT(&audio, EngineVersion) != 0 || !audio)
        return E_OUTOFMEMORY;
    *engine = new (std::nothrow) TEngine(audio);
    if (!*engine)
    {
        // No engine exists to own the reference, so its destructor will not release it.
        FAudio_Release(audio);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

} // namespace XAudio2StandIn
