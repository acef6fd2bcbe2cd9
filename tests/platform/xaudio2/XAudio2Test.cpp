#include "AudioFixture.h"
#include "WaitUntil.h"
#include "platform/xaudio2/ComBase.h"
#include "platform/xaudio2/X3DAudio.h"
#include "platform/xaudio2/XAudio2.h"
#include "platform/xaudio2/XAudio2fx.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

using XAudio2StandIn::TCall;

namespace {

// Makes the engine through COM and then initializes it, which is a separate step in this
// interface. The caller owns the single reference and has to Release() it. Failures are noted with
// EXPECT, because ASSERT returns without a value and cannot be used in a function that has a
// result; after a failed creation the caller gets null.
IXAudio2* MakeEngine()
{
    IXAudio2* engine = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2,
                               reinterpret_cast<void**>(&engine)),
              S_OK);
    if (engine)
    {
        EXPECT_EQ(engine->Initialize(0, XAUDIO2_ANY_PROCESSOR), S_OK);
    }
    return engine;
}

// Notes buffer ends and processing passes for a test to poll. The mixing thread writes while the
// test thread reads, which is why the changing fields are atomic. The voice keeps a pointer to the
// object, so it must live until that voice is destroyed.
class TEndCounter : public IXAudio2VoiceCallback
{
public:
    void OnVoiceProcessingPassStart(UINT32) override { ++passes; }
    void OnVoiceProcessingPassEnd() override {}
    void OnStreamEnd() override {}
    void OnBufferStart(void*) override {}
    void OnBufferEnd(void* context) override
    {
        lastContext = context;
        onMixingThread = std::this_thread::get_id() != testThread;
        // Raised last, so a test that sees the count above 0 also sees the context and thread flag
        // stored by the same call.
        ++ends;
    }
    void OnLoopEnd(void*) override {}
    void OnVoiceError(void*, HRESULT) override {}

    std::atomic<int> ends{0};
    std::atomic<int> passes{0};
    std::atomic<void*> lastContext{nullptr};
    std::atomic<bool> onMixingThread{false};
    // Taken at construction, so the object must be made on the test's own thread for the
    // comparison in OnBufferEnd to mean anything.
    std::thread::id testThread = std::this_thread::get_id();
};

// 16-bit mono samples of a 440 Hz tone at 44,100 Hz.
std::vector<int16_t> Tone(int milliseconds)
{
    // Multiplying before dividing keeps short lengths exact: 100 ms gives 44100 * 100 / 1000 =
    // 4410 samples, and 20 ms gives 882. The product has to fit an int, which limits the length to
    // about 48 seconds.
    std::vector<int16_t> samples(44100 * milliseconds / 1000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / 44100.0));
    return samples;
}

WAVEFORMATEX MonoPcm()
{
    // The middle values depend on each other: one 16-bit mono sample is a block of 2 bytes, so a
    // second takes 44100 * 2 = 88200 bytes. The last 0 says that no extra format data follows.
    return {WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
}

} // namespace

TEST_F(AudioTest, CoCreateInstanceKnowsTheEngineAndTheReverbOnly)
{
    const CLSID unknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    // Starts out non-null, so the null check below proves that the failed call cleared it.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    // The reverb's class is known but it is not an engine, so the answer is a missing interface
    // and not an unregistered class.
    EXPECT_EQ(CoCreateInstance(CLSID_AudioReverb, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2, &object),
              E_NOINTERFACE);

    IUnknown* reverb = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_AudioReverb, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&reverb)),
              S_OK);
    // A count of 0 after one Release() shows that creation handed over exactly one reference.
    EXPECT_EQ(reverb->Release(), 0u);
    IXAudio2* engine = MakeEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->Release(), 0u);
}

TEST_F(AudioTest, AnImposedDeviceTableAnswersTheDeviceCalls)
{
    // A row holds the name, sample rate, channel count, bits per sample, format tag and speaker
    // mask, which the details below read back.
    XAudio2StandIn::SetDeviceTable({{u"Speakers", 96000, 8, 24, WAVE_FORMAT_EXTENSIBLE, SPEAKER_7POINT1},
                                    {u"Headset", 22050, 1, 8, WAVE_FORMAT_PCM, SPEAKER_FRONT_CENTER}});
    IXAudio2* engine = MakeEngine();
    UINT32 count = 0;
    EXPECT_EQ(engine->GetDeviceCount(&count), S_OK);
    EXPECT_EQ(count, 2u);

    XAUDIO2_DEVICE_DETAILS details;
    ASSERT_EQ(engine->GetDeviceDetails(0, &details), S_OK);
    EXPECT_EQ(std::u16string(details.DisplayName), u"Speakers");
    EXPECT_EQ(details.OutputFormat.Format.nSamplesPerSec, 96000u);
    EXPECT_EQ(details.OutputFormat.Format.nChannels, 8);
    EXPECT_EQ(details.OutputFormat.Format.wBitsPerSample, 24);
    EXPECT_EQ(details.OutputFormat.Format.wFormatTag, WAVE_FORMAT_EXTENSIBLE);
    EXPECT_EQ(details.OutputFormat.dwChannelMask, SPEAKER_7POINT1);
    ASSERT_EQ(engine->GetDeviceDetails(1, &details), S_OK);
    EXPECT_EQ(std::u16string(details.DisplayName), u"Headset");
    // With two devices the valid indexes are 0 and 1, so 2 is the first one refused.
    EXPECT_EQ(engine->GetDeviceDetails(2, &details), E_INVALIDARG);

    // The mastering voice opens the real output whatever device is asked for.
    IXAudio2MasteringVoice* master = nullptr;
    ASSERT_EQ(engine->CreateMasteringVoice(&master, 6, 44100, 0, 1, nullptr), S_OK);
    XAUDIO2_VOICE_DETAILS voice;
    master->GetVoiceDetails(&voice);
    // Device 1 is the one-channel headset at 22050 Hz, yet the voice reports the 6 channels and
    // 44100 Hz it was created with.
    EXPECT_EQ(voice.InputChannels, 6u);
    EXPECT_EQ(voice.InputSampleRate, 44100u);
    // Voices are not reference counted: each is ended with DestroyVoice(), before its engine is
    // released.
    master->DestroyVoice();
    engine->Release();
}

TEST_F(AudioTest, AChosenCallFailsWithItsResultAndIsCounted)
{
    XAudio2StandIn::FailCall(TCall::CreateMasteringVoice, XAUDIO2_E_INVALID_CALL);
    IXAudio2* engine = MakeEngine();
    IXAudio2MasteringVoice* master = reinterpret_cast<IXAudio2MasteringVoice*>(1);
    EXPECT_EQ(engine->CreateMasteringVoice(&master), XAUDIO2_E_INVALID_CALL);
    // The count covers calls that were made to fail, too.
    EXPECT_EQ(XAudio2StandIn::CallCount(TCall::CreateMasteringVoice), 1);
    // S_OK lifts the imposed failure, so the next call creates a real voice.
    XAudio2StandIn::FailCall(TCall::CreateMasteringVoice, S_OK);
    EXPECT_EQ(engine->CreateMasteringVoice(&master), S_OK);
    master->DestroyVoice();
    engine->Release();

    // This failure strikes the creation of the engine itself, so it is CoCreateInstance that
    // returns it.
    XAudio2StandIn::FailCall(TCall::CreateEngine, E_OUTOFMEMORY);
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2, &object), E_OUTOFMEMORY);
    EXPECT_EQ(object, nullptr);
}

TEST_F(AudioTest, ASourceVoicePlaysItsBufferToTheEndThroughTheMixer)
{
    IXAudio2* engine = MakeEngine();
    IXAudio2MasteringVoice* master = nullptr;
    ASSERT_EQ(engine->CreateMasteringVoice(&master, 2, 44100), S_OK);
    TEndCounter callback;
    XAUDIO2_SEND_DESCRIPTOR send = {0, master};
    // The send list names the voices that this one feeds. The tests that pass no list rely on the
    // default, which is the mastering voice.
    XAUDIO2_VOICE_SENDS sends = {1, &send};
    const WAVEFORMATEX format = MonoPcm();
    IXAudio2SourceVoice* source = nullptr;
    ASSERT_EQ(engine->CreateSourceVoice(&source, &format, XAUDIO2_VOICE_USEFILTER, 2.0f, &callback, &sends), S_OK);

    // XAudio2 reads the audio from the caller's memory while it plays, so the samples must stay
    // alive and unchanged until the buffer has ended or the voice is gone.
    const std::vector<int16_t> samples = Tone(100);
    int context = 7;
    XAUDIO2_BUFFER buffer = {};
    buffer.Flags = XAUDIO2_END_OF_STREAM;
    // Counted in bytes, not samples: 4410 samples of 2 bytes make 8820.
    buffer.AudioBytes = static_cast<UINT32>(samples.size() * 2);
    buffer.pAudioData = reinterpret_cast<const BYTE*>(samples.data());
    buffer.pContext = &context;
    ASSERT_EQ(source->SubmitSourceBuffer(&buffer), S_OK);
    XAUDIO2_VOICE_STATE state;
    source->GetState(&state);
    // The voice has not been started, so the mixer cannot have used the buffer up yet and the
    // count is certain to be 1.
    EXPECT_EQ(state.BuffersQueued, 1u);
    ASSERT_EQ(source->Start(0, XAUDIO2_COMMIT_NOW), S_OK);

    EXPECT_TRUE(WaitUntil([&] { return callback.ends > 0; }));
    // The pointer given as pContext comes back unchanged; its address is compared, not the value
    // behind it.
    EXPECT_EQ(callback.lastContext.load(), &context);
    EXPECT_TRUE(callback.onMixingThread);
    source->GetState(&state);
    // Read without another wait: once the end callback has been seen, the buffer must already have
    // left the queue.
    EXPECT_EQ(state.BuffersQueued, 0u);
    // The source goes first, because a voice cannot be destroyed while another still sends to it.
    // Once it is gone no more callbacks arrive, so the local callback and samples may go out of
    // scope.
    source->DestroyVoice();
    master->DestroyVoice();
    engine->Release();
}

TEST_F(AudioTest, ABufferWithLoopCount255PlaysUntilStopped)
{
    IXAudio2* engine = MakeEngine();
    IXAudio2MasteringVoice* master = nullptr;
    ASSERT_EQ(engine->CreateMasteringVoice(&master, 2, 44100), S_OK);
    TEndCounter callback;
    const WAVEFORMATEX format = MonoPcm();
    IXAudio2SourceVoice* source = nullptr;
    ASSERT_EQ(engine->CreateSourceVoice(&source, &format, 0, 2.0f, &callback), S_OK);
    const std::vector<int16_t> samples = Tone(20);
    XAUDIO2_BUFFER buffer = {};
    buffer.Flags = XAUDIO2_END_OF_STREAM;
    buffer.AudioBytes = static_cast<UINT32>(samples.size() * 2);
    buffer.pAudioData = reinterpret_cast<const BYTE*>(samples.data());
    // This constant is the 255 of the test's name. The loop start and length stay 0, which makes
    // the whole buffer the loop.
    buffer.LoopCount = XAUDIO2_LOOP_INFINITE;
    ASSERT_EQ(source->SubmitSourceBuffer(&buffer), S_OK);
    ASSERT_EQ(source->Start(), S_OK);

    // Past the buffer's length, the buffer is still queued and has not ended.
    XAUDIO2_VOICE_STATE state;
    EXPECT_TRUE(WaitUntil([&] {
        source->GetState(&state);
        // The buffer holds 882 samples, so a count above 2646 means that it has played through at
        // least three times.
        return state.SamplesPlayed > 3 * samples.size();
    })) << state.SamplesPlayed;
    EXPECT_EQ(state.BuffersQueued, 1u);
    EXPECT_EQ(callback.ends, 0);
    ASSERT_EQ(source->Stop(), S_OK);
    source->DestroyVoice();
    master->DestroyVoice();
    engine->Release();
}

TEST_F(AudioTest, ChangesOfAnOperationSetWaitForItsCommit)
{
    IXAudio2* engine = MakeEngine();
    IXAudio2MasteringVoice* master = nullptr;
    ASSERT_EQ(engine->CreateMasteringVoice(&master, 2, 44100), S_OK);
    // The voice plays a loop, so its passes show the mixer at work.
    TEndCounter callback;
    const WAVEFORMATEX format = MonoPcm();
    IXAudio2SourceVoice* source = nullptr;
    ASSERT_EQ(engine->CreateSourceVoice(&source, &format, 0, 2.0f, &callback), S_OK);
    const std::vector<int16_t> samples = Tone(20);
    XAUDIO2_BUFFER buffer = {};
    buffer.AudioBytes = static_cast<UINT32>(samples.size() * 2);
    buffer.pAudioData = reinterpret_cast<const BYTE*>(samples.data());
    buffer.LoopCount = XAUDIO2_LOOP_INFINITE;
    ASSERT_EQ(source->SubmitSourceBuffer(&buffer), S_OK);
    ASSERT_EQ(source->Start(), S_OK);

    // The 5 names an operation set, so the call only records the change until CommitChanges(5).
    ASSERT_EQ(source->SetVolume(0.25f, 5), S_OK);
    // Waiting for three more passes gives the mixer real chances to apply the change too early.
    // Without that wait, a volume still at its initial 1.0 would prove little.
    const int passesBefore = callback.passes;
    EXPECT_TRUE(WaitUntil([&] { return callback.passes >= passesBefore + 3; }));
    float volume = 0.0f;
    source->GetVolume(&volume);
    EXPECT_EQ(volume, 1.0f);
    // A commit takes effect at the mixer's next pass.
    ASSERT_EQ(engine->CommitChanges(5), S_OK);
    EXPECT_TRUE(WaitUntil([&] {
        source->GetVolume(&volume);
        // An exact comparison works because 0.25 has an exact binary form.
        return volume == 0.25f;
    })) << volume;

    const float levels[4] = {1.0f, 0.0f, 0.375f, 0.8f};
    // One source channel to two outputs takes two levels, so just the first two of the four count:
    // 1.0 for the left side and 0.0 for the right.
    ASSERT_EQ(source->SetOutputMatrix(master, 1, 2, levels, 6), S_OK);
    ASSERT_EQ(engine->CommitChanges(6), S_OK);
    float read[2] = {};
    // The mixer's own matrix sends mono to both sides: wait for the second.
    EXPECT_TRUE(WaitUntil([&] {
        source->GetOutputMatrix(master, 1, 2, read);
        return read[0] == 1.0f && read[1] == 0.0f;
    })) << read[0] << " " << read[1];
    ASSERT_EQ(source->Stop(), S_OK);
    source->DestroyVoice();
    master->DestroyVoice();
    engine->Release();
}

TEST_F(AudioTest, PacketTableVoicesAreRefused)
{
    IXAudio2* engine = MakeEngine();
    IXAudio2MasteringVoice* master = nullptr;
    ASSERT_EQ(engine->CreateMasteringVoice(&master, 2, 44100), S_OK);
    // This compressed format comes in packets and needs a table of their decoded sizes beside each
    // buffer. The voice is already refused at creation, before any data is submitted.
    const WAVEFORMATEX format = {WAVE_FORMAT_WMAUDIO2, 2, 44100, 6000, 2230, 16, 0};
    // Non-null beforehand, so the check shows that the refusal wrote null.
    IXAudio2SourceVoice* source = reinterpret_cast<IXAudio2SourceVoice*>(1);
    EXPECT_EQ(engine->CreateSourceVoice(&source, &format), E_INVALIDARG);
    EXPECT_EQ(source, nullptr);
    master->DestroyVoice();
    engine->Release();
}

TEST_F(AudioTest, TheReverbTakesTheConvertedRoomOnASubmixVoice)
{
    IXAudio2* engine = MakeEngine();
    IXAudio2MasteringVoice* master = nullptr;
    ASSERT_EQ(engine->CreateMasteringVoice(&master, 2, 44100), S_OK);
    IXAudio2SubmixVoice* submix = nullptr;
    ASSERT_EQ(engine->CreateSubmixVoice(&submix, 2, 44100), S_OK);
    IUnknown* reverb = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_AudioReverb, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&reverb)),
              S_OK);
    // The effect starts enabled and puts out 2 channels, matching the submix voice it is placed
    // on.
    XAUDIO2_EFFECT_DESCRIPTOR descriptor = {reverb, TRUE, 2};
    XAUDIO2_EFFECT_CHAIN chain = {1, &descriptor};
    ASSERT_EQ(submix->SetEffectChain(&chain), S_OK);
    // The chain holds a reference of its own by now, so the test can give up the one from
    // creation.
    reverb->Release();

    const XAUDIO2FX_REVERB_I3DL2_PARAMETERS forest = XAUDIO2FX_I3DL2_PRESET_FOREST;
    XAUDIO2FX_REVERB_PARAMETERS native;
    ReverbConvertI3DL2ToNative(&forest, &native);
    EXPECT_EQ(native.WetDryMix, 100.0f);
    EXPECT_FLOAT_EQ(native.DecayTime, 1.49f);
    ASSERT_EQ(submix->SetEffectParameters(0, &native, sizeof(native), XAUDIO2_COMMIT_NOW), S_OK);
    // The effect takes new parameters at its next processing pass.
    XAUDIO2FX_REVERB_PARAMETERS read = {};
    EXPECT_TRUE(WaitUntil([&] {
        // The blocks are compared only after a successful read, and byte for byte, so the effect
        // has to return the parameters exactly as they were set.
        return submix->GetEffectParameters(0, &read, sizeof(read)) == S_OK &&
               memcmp(&read, &native, sizeof(read)) == 0;
    }));
    submix->DestroyVoice();
    master->DestroyVoice();
    engine->Release();
}

TEST_F(AudioTest, TheMixReachesTheOutputWhileTheMasteringVoiceLives)
{
    // Has to come before the mastering voice is created, since the output opens then and takes its
    // driver and file from the environment.
    UseDiskOutput();
    IXAudio2* engine = MakeEngine();
    IXAudio2MasteringVoice* master = nullptr;
    ASSERT_EQ(engine->CreateMasteringVoice(&master, 2, 44100), S_OK);
    // No source voice exists, so the file can only grow if the mixer writes silence as well. The
    // first wait shows that the output opened, the second that it keeps running.
    ASSERT_TRUE(WaitUntil([&] { return MixSize() > 0; }));
    const uintmax_t early = MixSize();
    EXPECT_TRUE(WaitUntil([&] { return MixSize() > early; }));
    master->DestroyVoice();
    engine->Release();
    // Nothing is written once the output is closed. A pause can only show
    // a write that should not come; a slow machine cannot fail it.
    const uintmax_t closed = MixSize();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(MixSize(), closed);
}

TEST_F(AudioTest, The3DCalculationPlacesAnEmitterOnTheSpeakers)
{
    X3DAUDIO_HANDLE handle;
    X3DAudioInitialize(SPEAKER_STEREO, X3DAUDIO_SPEED_OF_SOUND, handle);
    // Zero-filling puts the listener at the origin and leaves its velocity at 0. The emitter is
    // zero-filled too, hence the Doppler factor of 1 expected at the end.
    X3DAUDIO_LISTENER listener = {};
    listener.OrientFront = {0, 0, 1};
    listener.OrientTop = {0, 1, 0};
    X3DAUDIO_EMITTER emitter = {};
    float azimuth = 0.0f;
    emitter.OrientFront = {0, 0, 1};
    emitter.OrientTop = {0, 1, 0};
    // With front along +z and top along +y, the left-handed axes of X3DAudio put +x to the
    // listener's right.
    emitter.Position = {10, 0, 0};
    emitter.ChannelCount = 1;
    emitter.pChannelAzimuths = &azimuth;
    emitter.CurveDistanceScaler = 1.0f;
    emitter.DopplerScaler = 1.0f;
    float matrix[2] = {};
    X3DAUDIO_DSP_SETTINGS settings = {};
    // The results go into the caller's array, which must hold source channels times destination
    // channels, here 1 * 2 floats: index 0 for the left speaker and 1 for the right.
    settings.pMatrixCoefficients = matrix;
    settings.SrcChannelCount = 1;
    settings.DstChannelCount = 2;
    X3DAudioCalculate(handle, &listener, &emitter,
                      X3DAUDIO_CALCULATE_MATRIX | X3DAUDIO_CALCULATE_DOPPLER | X3DAUDIO_CALCULATE_LPF_DIRECT |
                          X3DAUDIO_CALCULATE_REVERB,
                      &settings);
    // To the right, ten units away, nothing moving.
    EXPECT_GT(matrix[1], matrix[0]);
    EXPECT_FLOAT_EQ(settings.EmitterToListenerDistance, 10.0f);
    EXPECT_FLOAT_EQ(settings.DopplerFactor, 1.0f);
}
