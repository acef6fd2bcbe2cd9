// 64 one-shot voices of 0.1 s mixed to their ends through SDL's disk driver
// without delay (into /dev/null), through the sound manager (dynamic sounds,
// updated until all are freed) against raw FAudio (voices made, started and
// destroyed after their buffer ends). The raw mix builds the graph the
// manager builds, read from a started manager: the mastering voice at the
// device's format, the reverb submix with its effect, parameters and output
// matrix, and each voice sending through filters to the reverb and the
// mastering voice with a flat sound's volume, frequency ratio, matrices and
// filters. The ratio is the manager's cost over the mixer's own work.
#include "SoundBench.h"
#include "xaudio2/XAudio2OutputMatrix.h"

#include <FAudio.h>
#include <FAPO.h>
#include <FAudioFX.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

constexpr int VoiceCount = 64;
constexpr int Frames = 44100 / 10;

void UseDiskOutput()
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
}

void BM_ManagerMix(benchmark::State& state)
{
    UseDiskOutput();
    TSoundBench bench(VoiceCount, MonoPcmBytes(Frames), 0);
    bench.manager->_Start();
    for (auto _ : state)
    {
        for (int i = 0; i < VoiceCount; ++i)
            bench.manager->CreateDynamicSound(&bench.data, nullptr, -1, 1);
        do
        {
            bench.manager->ThreadUpdateManager(0.0f);
            bench.manager->UpdateManager(0.0f);
            std::this_thread::yield();
        } while (bench.manager->List(TXAudio2SoundManager::ListFree).count < VoiceCount);
    }
    state.SetItemsProcessed(state.iterations() * VoiceCount);
}
BENCHMARK(BM_ManagerMix)->Unit(benchmark::kMillisecond);

struct TEnds
{
    FAudioVoiceCallback table;
    std::atomic<int> ends{0};

    static void OnBufferEnd(FAudioVoiceCallback* callback, void*)
    {
        ++reinterpret_cast<TEnds*>(callback)->ends;
    }
};

// A flat sound's sends as the manager sets them: levels and filter.
struct TSend
{
    float levels[MaxMatrixChannels * MaxMatrixChannels];
    XAUDIO2_FILTER_PARAMETERS filter;
};

// What the manager builds at its start and for one flat sound.
struct TManagerGraph
{
    TXAudio2MasterFormat format;
    UINT32 reverbRate;
    XAUDIO2FX_REVERB_PARAMETERS reverb;
    float reverbToMaster[2 * MaxMatrixChannels];
    float volume;
    float ratio;
    TSend direct;
    TSend toReverb;
};

TManagerGraph ReadManagerGraph()
{
    TManagerGraph graph = {};
    TSoundBench bench(1, MonoPcmBytes(Frames), 0);
    bench.manager->_Start();
    graph.format = TXAudio2SoundManager::MasterFormat();
    const auto channels = static_cast<UINT32>(graph.format.channels);
    IXAudio2MasteringVoice* master = TXAudio2SoundManager::MasteringVoice();
    IXAudio2SubmixVoice* reverb = TXAudio2SoundManager::ReverbVoice();
    XAUDIO2_VOICE_DETAILS details;
    reverb->GetVoiceDetails(&details);
    graph.reverbRate = details.InputSampleRate;
    reverb->GetEffectParameters(0, &graph.reverb, sizeof(graph.reverb));
    reverb->GetOutputMatrix(master, 2, channels, graph.reverbToMaster);
    const int ends = g_XAudio2VoiceCallback.bufferEnds.load();
    bench.manager->CreateDynamicSound(&bench.data, nullptr, -1, 1);
    bench.manager->UpdateManager(0.0f);
    IXAudio2SourceVoice* voice = bench.sounds[0].voice;
    // The committed calls reach the voice on the mixing thread before it
    // plays; the voice stays until the next update.
    while (g_XAudio2VoiceCallback.bufferEnds.load() == ends)
        std::this_thread::yield();
    voice->GetVolume(&graph.volume);
    voice->GetFrequencyRatio(&graph.ratio);
    voice->GetOutputMatrix(master, 1, channels, graph.direct.levels);
    voice->GetOutputFilterParameters(master, &graph.direct.filter);
    voice->GetOutputMatrix(reverb, 1, 2, graph.toReverb.levels);
    voice->GetOutputFilterParameters(reverb, &graph.toReverb.filter);
    return graph;
}

FAudioFilterParameters Native(const XAUDIO2_FILTER_PARAMETERS& filter)
{
    return {static_cast<FAudioFilterType>(filter.Type), filter.Frequency, filter.OneOverQ};
}

void BM_RawMix(benchmark::State& state)
{
    UseDiskOutput();
    const TManagerGraph graph = ReadManagerGraph();
    const auto channels = static_cast<uint32_t>(graph.format.channels);
    const auto rate = static_cast<uint32_t>(graph.format.sampleRate);
    const std::vector<uint8_t> bytes = MonoPcmBytes(Frames);
    FAudio* audio = nullptr;
    FAudioMasteringVoice* master = nullptr;
    FAudioSubmixVoice* reverb = nullptr;
    FAPO* effect = nullptr;
    if (FAudioCreate(&audio, 0, FAUDIO_DEFAULT_PROCESSOR) != 0 ||
        FAudio_CreateMasteringVoice(audio, &master, channels, rate, 0, 0, nullptr) != 0 ||
        FAudio_CreateSubmixVoice(audio, &reverb, 2, graph.reverbRate, 0, 0, nullptr, nullptr) != 0 ||
        FAudioCreateReverb(&effect, 0) != 0)
    {
        state.SkipWithError("no audio");
        return;
    }
    FAudioEffectDescriptor descriptor = {effect, 1, 2};
    FAudioEffectChain chain = {1, &descriptor};
    FAudioVoice_SetEffectChain(reverb, &chain);
    effect->Release(effect);
    FAudioVoice_SetEffectParameters(reverb, 0, &graph.reverb, sizeof(graph.reverb), FAUDIO_COMMIT_NOW);
    FAudioVoice_SetOutputMatrix(reverb, master, 2, channels, graph.reverbToMaster, FAUDIO_COMMIT_NOW);

    FAudioWaveFormatEx format = {1, 1, 44100, 88200, 2, 16, 0};
    FAudioSendDescriptor outputs[2] = {{FAUDIO_SEND_USEFILTER, reverb}, {FAUDIO_SEND_USEFILTER, master}};
    const FAudioVoiceSends sends = {2, outputs};
    const FAudioFilterParameters directFilter = Native(graph.direct.filter);
    const FAudioFilterParameters reverbFilter = Native(graph.toReverb.filter);
    TEnds ends;
    ends.table = {};
    ends.table.OnBufferEnd = &TEnds::OnBufferEnd;
    std::vector<FAudioSourceVoice*> voices(VoiceCount);
    for (auto _ : state)
    {
        ends.ends = 0;
        for (FAudioSourceVoice*& voice : voices)
        {
            FAudio_CreateSourceVoice(audio, &voice, &format, 0, 2.0f, &ends.table, &sends, nullptr);
            FAudioBuffer buffer = {};
            buffer.Flags = FAUDIO_END_OF_STREAM;
            buffer.AudioBytes = static_cast<uint32_t>(bytes.size() - 22);
            buffer.pAudioData = bytes.data() + 22;
            FAudioSourceVoice_SubmitSourceBuffer(voice, &buffer, nullptr);
            FAudioVoice_SetVolume(voice, graph.volume, FAUDIO_COMMIT_NOW);
            FAudioSourceVoice_SetFrequencyRatio(voice, graph.ratio, FAUDIO_COMMIT_NOW);
            FAudioVoice_SetOutputMatrix(voice, master, 1, channels, graph.direct.levels, FAUDIO_COMMIT_NOW);
            FAudioVoice_SetOutputFilterParameters(voice, master, &directFilter, FAUDIO_COMMIT_NOW);
            FAudioVoice_SetOutputMatrix(voice, reverb, 1, 2, graph.toReverb.levels, FAUDIO_COMMIT_NOW);
            FAudioVoice_SetOutputFilterParameters(voice, reverb, &reverbFilter, FAUDIO_COMMIT_NOW);
            FAudioSourceVoice_Start(voice, 0, 0);
        }
        while (ends.ends < VoiceCount)
            std::this_thread::yield();
        for (FAudioSourceVoice* voice : voices)
            FAudioVoice_DestroyVoice(voice);
    }
    state.SetItemsProcessed(state.iterations() * VoiceCount);
    FAudioVoice_DestroyVoice(reverb);
    FAudioVoice_DestroyVoice(master);
    FAudio_Release(audio);
}
BENCHMARK(BM_RawMix)->Unit(benchmark::kMillisecond);

} // namespace
