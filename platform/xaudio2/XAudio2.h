#pragma once
// The audio engine as the sound manager calls it: one engine object made
// through CoCreateInstance (CLSID_XAudio2, IID_IXAudio2) and initialised, the
// output devices it lists, and the voices it makes: one mastering voice on a
// device, submix voices mixed into it and source voices that play submitted
// buffers. Voices send to other voices through output matrices and optional
// low-pass send filters; a voice may run an effect chain (the reverb of
// XAudio2fx.h).
//
// Rules:
// - Calls that take an operation set with a number other than
//   XAUDIO2_COMMIT_NOW wait until CommitChanges applies that set (or
//   XAUDIO2_COMMIT_ALL every set) together.
// - Voices are not COM objects: DestroyVoice ends them. Destroy source and
//   submix voices before the voices they send to, and every voice before the
//   engine's last Release.
// - OnBufferEnd and the other voice callbacks run on the mixing thread.
// - Results are HRESULTs; failures of the mixer come back as its own codes
//   (XAUDIO2_E_INVALID_CALL when no output device can be opened).

#include "platform/win32/WinTypes.h"

// Wave formats.
constexpr WORD WAVE_FORMAT_PCM = 0x0001;
constexpr WORD WAVE_FORMAT_ADPCM = 0x0002;
constexpr WORD WAVE_FORMAT_IEEE_FLOAT = 0x0003;
constexpr WORD WAVE_FORMAT_WMAUDIO2 = 0x0161;
constexpr WORD WAVE_FORMAT_WMAUDIO3 = 0x0162;
constexpr WORD WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// Speaker positions of a channel mask.
constexpr DWORD SPEAKER_FRONT_LEFT = 0x1;
constexpr DWORD SPEAKER_FRONT_RIGHT = 0x2;
constexpr DWORD SPEAKER_FRONT_CENTER = 0x4;
constexpr DWORD SPEAKER_LOW_FREQUENCY = 0x8;
constexpr DWORD SPEAKER_BACK_LEFT = 0x10;
constexpr DWORD SPEAKER_BACK_RIGHT = 0x20;
constexpr DWORD SPEAKER_FRONT_LEFT_OF_CENTER = 0x40;
constexpr DWORD SPEAKER_FRONT_RIGHT_OF_CENTER = 0x80;
constexpr DWORD SPEAKER_BACK_CENTER = 0x100;
constexpr DWORD SPEAKER_SIDE_LEFT = 0x200;
constexpr DWORD SPEAKER_SIDE_RIGHT = 0x400;
constexpr DWORD SPEAKER_STEREO = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
constexpr DWORD SPEAKER_5POINT1 = SPEAKER_STEREO | SPEAKER_FRONT_CENTER | SPEAKER_LOW_FREQUENCY | SPEAKER_BACK_LEFT |
                                  SPEAKER_BACK_RIGHT;
constexpr DWORD SPEAKER_7POINT1 = SPEAKER_5POINT1 | SPEAKER_FRONT_LEFT_OF_CENTER | SPEAKER_FRONT_RIGHT_OF_CENTER;

// Wave format records are byte-packed: sound data carries them as stored.
#pragma pack(push, 1)
struct WAVEFORMATEX
{
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};

struct WAVEFORMATEXTENSIBLE
{
    WAVEFORMATEX Format;
    union
    {
        WORD wValidBitsPerSample;
        WORD wSamplesPerBlock;
        WORD wReserved;
    } Samples;
    DWORD dwChannelMask;
    GUID SubFormat;
};
#pragma pack(pop)

static_assert(sizeof(WAVEFORMATEX) == 18, "a wave format header is 18 bytes");
static_assert(sizeof(WAVEFORMATEXTENSIBLE) == 40, "an extensible wave format is 40 bytes");

extern const CLSID CLSID_XAudio2;
extern const IID IID_IXAudio2;

using XAUDIO2_PROCESSOR = UINT32;
constexpr XAUDIO2_PROCESSOR XAUDIO2_ANY_PROCESSOR = 0xFFFFFFFF;
constexpr XAUDIO2_PROCESSOR XAUDIO2_DEFAULT_PROCESSOR = XAUDIO2_ANY_PROCESSOR;

constexpr UINT32 XAUDIO2_COMMIT_NOW = 0;
constexpr UINT32 XAUDIO2_COMMIT_ALL = 0;
constexpr UINT32 XAUDIO2_DEFAULT_CHANNELS = 0;
constexpr UINT32 XAUDIO2_DEFAULT_SAMPLERATE = 0;
constexpr float XAUDIO2_DEFAULT_FREQ_RATIO = 2.0f;
constexpr UINT32 XAUDIO2_MAX_LOOP_COUNT = 254;
constexpr UINT32 XAUDIO2_LOOP_INFINITE = 255;
constexpr UINT32 XAUDIO2_NO_LOOP_REGION = 0;
constexpr float XAUDIO2_MAX_FILTER_ONEOVERQ = 1.5f;
constexpr float XAUDIO2_MAX_FILTER_FREQUENCY = 1.0f;

// Voice, send and buffer flags.
constexpr UINT32 XAUDIO2_VOICE_NOPITCH = 0x0002;
constexpr UINT32 XAUDIO2_VOICE_NOSRC = 0x0004;
constexpr UINT32 XAUDIO2_VOICE_USEFILTER = 0x0008;
constexpr UINT32 XAUDIO2_VOICE_MUSIC = 0x0010;
constexpr UINT32 XAUDIO2_END_OF_STREAM = 0x0040;
constexpr UINT32 XAUDIO2_SEND_USEFILTER = 0x0080;

constexpr HRESULT XAUDIO2_E_INVALID_CALL = static_cast<HRESULT>(0x88960001u);
constexpr HRESULT XAUDIO2_E_XMA_DECODER_ERROR = static_cast<HRESULT>(0x88960002u);
constexpr HRESULT XAUDIO2_E_XAPO_CREATION_FAILED = static_cast<HRESULT>(0x88960003u);
constexpr HRESULT XAUDIO2_E_DEVICE_INVALIDATED = static_cast<HRESULT>(0x88960004u);

enum XAUDIO2_DEVICE_ROLE : int32_t
{
    NotDefaultDevice = 0x0,
    DefaultConsoleDevice = 0x1,
    DefaultMultimediaDevice = 0x2,
    DefaultCommunicationsDevice = 0x4,
    DefaultGameDevice = 0x8,
    GlobalDefaultDevice = 0xF,
    InvalidDeviceRole = ~GlobalDefaultDevice,
};

enum XAUDIO2_FILTER_TYPE : int32_t
{
    LowPassFilter = 0,
    BandPassFilter = 1,
    HighPassFilter = 2,
    NotchFilter = 3,
};

struct XAUDIO2_DEVICE_DETAILS
{
    WCHAR DeviceID[256];
    WCHAR DisplayName[256];
    XAUDIO2_DEVICE_ROLE Role;
    WAVEFORMATEXTENSIBLE OutputFormat;
};

struct XAUDIO2_VOICE_DETAILS
{
    UINT32 CreationFlags;
    UINT32 InputChannels;
    UINT32 InputSampleRate;
};

class IXAudio2Voice;

struct XAUDIO2_SEND_DESCRIPTOR
{
    UINT32 Flags;
    IXAudio2Voice* pOutputVoice;
};

struct XAUDIO2_VOICE_SENDS
{
    UINT32 SendCount;
    XAUDIO2_SEND_DESCRIPTOR* pSends;
};

struct XAUDIO2_EFFECT_DESCRIPTOR
{
    IUnknown* pEffect;
    BOOL InitialState;
    UINT32 OutputChannels;
};

struct XAUDIO2_EFFECT_CHAIN
{
    UINT32 EffectCount;
    XAUDIO2_EFFECT_DESCRIPTOR* pEffectDescriptors;
};

struct XAUDIO2_FILTER_PARAMETERS
{
    XAUDIO2_FILTER_TYPE Type;
    float Frequency;
    float OneOverQ;
};

struct XAUDIO2_BUFFER
{
    UINT32 Flags;
    UINT32 AudioBytes;
    const BYTE* pAudioData;
    UINT32 PlayBegin;
    UINT32 PlayLength;
    UINT32 LoopBegin;
    UINT32 LoopLength;
    UINT32 LoopCount;
    void* pContext;
};

// The packet table of a packet-table (xWMA) buffer.
struct XAUDIO2_BUFFER_WMA
{
    const UINT32* pDecodedPacketCumulativeBytes;
    UINT32 PacketCount;
};

struct XAUDIO2_VOICE_STATE
{
    void* pCurrentBufferContext;
    UINT32 BuffersQueued;
    UINT64 SamplesPlayed;
};

// Called on the mixing thread; implementations return quickly.
class IXAudio2VoiceCallback
{
public:
    virtual void OnVoiceProcessingPassStart(UINT32 bytesRequired) = 0;
    virtual void OnVoiceProcessingPassEnd() = 0;
    virtual void OnStreamEnd() = 0;
    virtual void OnBufferStart(void* bufferContext) = 0;
    virtual void OnBufferEnd(void* bufferContext) = 0;
    virtual void OnLoopEnd(void* bufferContext) = 0;
    virtual void OnVoiceError(void* bufferContext, HRESULT error) = 0;

protected:
    ~IXAudio2VoiceCallback() = default;
};

class IXAudio2Voice
{
public:
    virtual void GetVoiceDetails(XAUDIO2_VOICE_DETAILS* details) = 0;
    virtual HRESULT SetOutputVoices(const XAUDIO2_VOICE_SENDS* sends) = 0;
    virtual HRESULT SetEffectChain(const XAUDIO2_EFFECT_CHAIN* chain) = 0;
    virtual HRESULT EnableEffect(UINT32 effectIndex, UINT32 operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual HRESULT DisableEffect(UINT32 effectIndex, UINT32 operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual HRESULT SetEffectParameters(UINT32 effectIndex, const void* parameters, UINT32 parametersByteSize,
                                        UINT32 operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual HRESULT GetEffectParameters(UINT32 effectIndex, void* parameters, UINT32 parametersByteSize) = 0;
    virtual HRESULT SetFilterParameters(const XAUDIO2_FILTER_PARAMETERS* parameters,
                                        UINT32 operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual HRESULT SetOutputFilterParameters(IXAudio2Voice* destination, const XAUDIO2_FILTER_PARAMETERS* parameters,
                                              UINT32 operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual void GetOutputFilterParameters(IXAudio2Voice* destination, XAUDIO2_FILTER_PARAMETERS* parameters) = 0;
    virtual HRESULT SetVolume(float volume, UINT32 operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual void GetVolume(float* volume) = 0;
    // levels[destination channel x sourceChannels + source channel].
    virtual HRESULT SetOutputMatrix(IXAudio2Voice* destination, UINT32 sourceChannels, UINT32 destinationChannels,
                                    const float* levels, UINT32 operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual void GetOutputMatrix(IXAudio2Voice* destination, UINT32 sourceChannels, UINT32 destinationChannels,
                                 float* levels) = 0;
    virtual void DestroyVoice() = 0;

protected:
    ~IXAudio2Voice() = default;
};

class IXAudio2SourceVoice : public IXAudio2Voice
{
public:
    virtual HRESULT Start(UINT32 flags = 0, UINT32 operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual HRESULT Stop(UINT32 flags = 0, UINT32 operationSet = XAUDIO2_COMMIT_NOW) = 0;
    // The buffer's bytes are read in place until its OnBufferEnd.
    virtual HRESULT SubmitSourceBuffer(const XAUDIO2_BUFFER* buffer, const XAUDIO2_BUFFER_WMA* packets = nullptr) = 0;
    virtual HRESULT FlushSourceBuffers() = 0;
    virtual void GetState(XAUDIO2_VOICE_STATE* state) = 0;
    virtual HRESULT SetFrequencyRatio(float ratio, UINT32 operationSet = XAUDIO2_COMMIT_NOW) = 0;
    virtual void GetFrequencyRatio(float* ratio) = 0;

protected:
    ~IXAudio2SourceVoice() = default;
};

class IXAudio2SubmixVoice : public IXAudio2Voice
{
protected:
    ~IXAudio2SubmixVoice() = default;
};

class IXAudio2MasteringVoice : public IXAudio2Voice
{
protected:
    ~IXAudio2MasteringVoice() = default;
};

class IXAudio2 : public IUnknown
{
public:
    virtual HRESULT GetDeviceCount(UINT32* count) = 0;
    virtual HRESULT GetDeviceDetails(UINT32 index, XAUDIO2_DEVICE_DETAILS* details) = 0;
    virtual HRESULT Initialize(UINT32 flags = 0, XAUDIO2_PROCESSOR processor = XAUDIO2_DEFAULT_PROCESSOR) = 0;
    virtual HRESULT CreateSourceVoice(IXAudio2SourceVoice** voice, const WAVEFORMATEX* format, UINT32 flags = 0,
                                      float maxFrequencyRatio = XAUDIO2_DEFAULT_FREQ_RATIO,
                                      IXAudio2VoiceCallback* callback = nullptr,
                                      const XAUDIO2_VOICE_SENDS* sends = nullptr,
                                      const XAUDIO2_EFFECT_CHAIN* effects = nullptr) = 0;
    virtual HRESULT CreateSubmixVoice(IXAudio2SubmixVoice** voice, UINT32 inputChannels, UINT32 inputSampleRate,
                                      UINT32 flags = 0, UINT32 processingStage = 0,
                                      const XAUDIO2_VOICE_SENDS* sends = nullptr,
                                      const XAUDIO2_EFFECT_CHAIN* effects = nullptr) = 0;
    virtual HRESULT CreateMasteringVoice(IXAudio2MasteringVoice** voice,
                                         UINT32 inputChannels = XAUDIO2_DEFAULT_CHANNELS,
                                         UINT32 inputSampleRate = XAUDIO2_DEFAULT_SAMPLERATE, UINT32 flags = 0,
                                         UINT32 deviceIndex = 0, const XAUDIO2_EFFECT_CHAIN* effects = nullptr) = 0;
    virtual HRESULT StartEngine() = 0;
    virtual void StopEngine() = 0;
    virtual HRESULT CommitChanges(UINT32 operationSet) = 0;

protected:
    ~IXAudio2() = default;
};
