// The sound manager's main update with 200 playing 3-D sounds (each moving
// a little per frame) against the same per-voice calls made straight on
// FAudio and F3DAudio: 3-D calculation, two output matrices, two send
// filters, volume and frequency ratio, and one commit per update. The ratio
// is the cost of the manager's bookkeeping (pool, faders, fades, groups).
#include "SoundBench.h"
#include "engine/system/nodes/TNode.h"

#include <F3DAudio.h>
#include <FAudio.h>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Also the size of the sound pool, so the creation loop fills the pool exactly and the check after
// the timed loop can expect every sound to be playing.
constexpr int SoundCount = 200;
constexpr int Frames = 44100 / 2;

void UseDummyOutput()
{
    // The last argument 0 keeps a driver already set in the environment, so the benchmark can be
    // run on another output without rebuilding.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

void BM_ManagerUpdate(benchmark::State& state)
{
    UseDummyOutput();
    TSoundBench bench(SoundCount, MonoPcmBytes(Frames), TXAudio2SoundData::FlagLoop);
    bench.manager->_Start();
    // Sized once, before the node addresses are handed to the sounds. Growing this vector later
    // would move the nodes and leave those pointers dangling.
    std::vector<TNode> nodes(SoundCount);
    for (int i = 0; i < SoundCount; ++i)
    {
        nodes[i].worldMatrix = TMatrix(1.0f);
        // A grid 20 wide and 10 deep. Sound 45 gets x = 5 - 10 = -5 and z = 2 * 2 = 4.
        // BM_RawUpdate places its emitters by the same formula, so change both together.
        nodes[i].worldMatrix.m[12] = static_cast<float>(i % 20) - 10.0f;
        nodes[i].worldMatrix.m[14] = static_cast<float>(i / 20) * 2.0f;
        if (!bench.manager->CreateDynamicSound(&bench.data, &nodes[i], -1, 1))
            state.SkipWithError("no sound");
    }
    // One update before timing, so that the first pass over newly created sounds is not measured.
    bench.manager->UpdateManager(0.0f);
    for (auto _ : state)
    {
        for (TNode& node : nodes)
            node.worldMatrix.m[14] += 0.01f;
        bench.manager->UpdateManager(0.0f);
    }
    // A sound that had ended would make later updates cheaper, so the result counts only if all
    // 200 are still playing.
    if (bench.manager->List(TXAudio2SoundManager::ListPlaying).count != SoundCount)
        state.SkipWithError("the sounds stopped");
    state.SetItemsProcessed(state.iterations() * SoundCount);
}
BENCHMARK(BM_ManagerUpdate)->Unit(benchmark::kMicrosecond);

void BM_RawUpdate(benchmark::State& state)
{
    UseDummyOutput();
    const std::vector<uint8_t> bytes = MonoPcmBytes(Frames);
    FAudio* audio = nullptr;
    FAudioMasteringVoice* master = nullptr;
    FAudioSubmixVoice* submix = nullptr;
    if (FAudioCreate(&audio, 0, FAUDIO_DEFAULT_PROCESSOR) != 0 ||
        FAudio_CreateMasteringVoice(audio, &master, 2, 44100, 0, 0, nullptr) != 0 ||
        FAudio_CreateSubmixVoice(audio, &submix, 2, 44100, 0, 0, nullptr, nullptr) != 0)
    {
        state.SkipWithError("no audio");
        return;
    }
    F3DAUDIO_HANDLE handle;
    F3DAudioInitialize(SPEAKER_STEREO, 343.5f, handle);
    // 16-bit mono PCM: 2 bytes per frame, 44100 * 2 = 88200 bytes per second. It must agree with
    // the header that MonoPcmBytes writes, since that header is skipped below.
    FAudioWaveFormatEx format = {1, 1, 44100, 88200, 2, 16, 0};
    std::vector<FAudioSourceVoice*> voices(SoundCount);
    std::vector<F3DAUDIO_EMITTER> emitters(SoundCount);
    // The emitters keep a pointer to this array, so it has to outlive the timed loop.
    float azimuths[2] = {0.0f, 0.0f};
    for (int i = 0; i < SoundCount; ++i)
    {
        // Without the filter flag on a send, the output filter calls in the timed loop would have
        // no effect on it.
        FAudioSendDescriptor sends[2] = {{FAUDIO_SEND_USEFILTER, submix}, {FAUDIO_SEND_USEFILTER, master}};
        FAudioVoiceSends list = {2, sends};
        FAudio_CreateSourceVoice(audio, &voices[i], &format, 0, 2.0f, nullptr, &list, nullptr);
        FAudioBuffer buffer = {};
        // The samples start after 22 bytes of header, which leaves 22050 * 2 = 44100 bytes. FAudio
        // plays from this memory without copying it, so the vector must live until the voices are
        // destroyed.
        buffer.AudioBytes = static_cast<uint32_t>(bytes.size() - 22);
        buffer.pAudioData = bytes.data() + 22;
        buffer.LoopCount = FAUDIO_LOOP_INFINITE;
        FAudioSourceVoice_SubmitSourceBuffer(voices[i], &buffer, nullptr);
        FAudioSourceVoice_Start(voices[i], 0, 0);
        emitters[i] = {};
        emitters[i].OrientFront = {0, 0, 1};
        emitters[i].OrientTop = {0, 1, 0};
        emitters[i].Position = {static_cast<float>(i % 20) - 10.0f, 0.0f, static_cast<float>(i / 20) * 2.0f};
        emitters[i].ChannelCount = 1;
        emitters[i].pChannelAzimuths = azimuths;
        // No curves are set, so the F3DAudio defaults apply to the distance divided by this
        // scaler. Emitter 0 starts 10 units away, at 0.1.
        emitters[i].CurveDistanceScaler = 100.0f;
        emitters[i].DopplerScaler = 0.1f;
    }
    F3DAUDIO_LISTENER listener = {};
    listener.OrientFront = {0, 0, 1};
    listener.OrientTop = {0, 1, 0};
    // Set 0 is FAUDIO_COMMIT_NOW, which would apply each call at once, so the numbering starts at
    // 1.
    uint32_t set = 1;
    for (auto _ : state)
    {
        for (int i = 0; i < SoundCount; ++i)
        {
            // Only the position moves. Emitter and listener velocities stay zero, so the Doppler
            // factor works out at 1, yet it is still calculated and sent.
            emitters[i].Position.z += 0.01f;
            float matrix[2];
            F3DAUDIO_DSP_SETTINGS settings = {};
            settings.pMatrixCoefficients = matrix;
            settings.SrcChannelCount = 1;
            settings.DstChannelCount = 2;
            // F3DAudio fills in only the results asked for by flag; each field of settings read
            // below needs its flag here.
            F3DAudioCalculate(handle, &listener, &emitters[i],
                              F3DAUDIO_CALCULATE_MATRIX | F3DAUDIO_CALCULATE_LPF_DIRECT |
                                  F3DAUDIO_CALCULATE_LPF_REVERB | F3DAUDIO_CALCULATE_REVERB |
                                  F3DAUDIO_CALCULATE_DOPPLER,
                              &settings);
            FAudioVoice_SetOutputMatrix(voices[i], master, 1, 2, matrix, set);
            const float direct = settings.LPFDirectCoefficient;
            const float reverb = settings.LPFReverbCoefficient;
            // Turns a coefficient from 0 to 1 into the filter's frequency value: 1 gives 2 *
            // sin(pi / 6) = 1, fully open, and 0.75 gives about 0.765.
            FAudioFilterParameters directFilter = {FAudioLowPassFilter, 2.0f * std::sin(3.14159265f / 6.0f * direct),
                                                   1.0f};
            FAudioFilterParameters reverbFilter = {FAudioLowPassFilter, 2.0f * std::sin(3.14159265f / 6.0f * reverb),
                                                   1.0f};
            FAudioVoice_SetOutputFilterParameters(voices[i], master, &directFilter, set);
            FAudioVoice_SetOutputFilterParameters(voices[i], submix, &reverbFilter, set);
            const float level = settings.ReverbLevel;
            float reverbMatrix[2] = {level, level};
            FAudioVoice_SetOutputMatrix(voices[i], submix, 1, 2, reverbMatrix, set);
            FAudioVoice_SetVolume(voices[i], 1.0f, set);
            FAudioSourceVoice_SetFrequencyRatio(voices[i], settings.DopplerFactor, set);
        }
        // Applies the six deferred calls of all 200 voices together, 1,200 in one commit.
        FAudio_CommitOperationSet(audio, set);
        // When the counter wraps to 0 it goes on to 1, as 0 does not name a deferred set.
        set = set + 1 == 0 ? 1 : set + 1;
    }
    state.SetItemsProcessed(state.iterations() * SoundCount);
    // Voices go before the submix, and the submix before the mastering voice, because a voice that
    // others still send to cannot be destroyed.
    for (FAudioSourceVoice* voice : voices)
        FAudioVoice_DestroyVoice(voice);
    FAudioVoice_DestroyVoice(submix);
    FAudioVoice_DestroyVoice(master);
    FAudio_Release(audio);
}
BENCHMARK(BM_RawUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
