// 64 one-shot voices of 0.1 s mixed to their ends through SDL's disk driver
// without delay (into /dev/null), through the sound manager (dynamic sounds,
// updated until all are freed) against raw FAudio (voices made, started and
// destroyed after their buffer ends). The ratio is the manager's cost over
// the mixer's own work.
#include "SoundBench.h"

#include <FAudio.h>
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

void BM_RawMix(benchmark::State& state)
{
    UseDiskOutput();
    const std::vector<uint8_t> bytes = MonoPcmBytes(Frames);
    FAudio* audio = nullptr;
    FAudioMasteringVoice* master = nullptr;
    if (FAudioCreate(&audio, 0, FAUDIO_DEFAULT_PROCESSOR) != 0 ||
        FAudio_CreateMasteringVoice(audio, &master, 2, 44100, 0, 0, nullptr) != 0)
    {
        state.SkipWithError("no audio");
        return;
    }
    FAudioWaveFormatEx format = {1, 1, 44100, 88200, 2, 16, 0};
    TEnds ends;
    ends.table = {};
    ends.table.OnBufferEnd = &TEnds::OnBufferEnd;
    std::vector<FAudioSourceVoice*> voices(VoiceCount);
    for (auto _ : state)
    {
        ends.ends = 0;
        for (FAudioSourceVoice*& voice : voices)
        {
            FAudio_CreateSourceVoice(audio, &voice, &format, 0, 2.0f, &ends.table, nullptr, nullptr);
            FAudioBuffer buffer = {};
            buffer.Flags = FAUDIO_END_OF_STREAM;
            buffer.AudioBytes = static_cast<uint32_t>(bytes.size() - 22);
            buffer.pAudioData = bytes.data() + 22;
            FAudioSourceVoice_SubmitSourceBuffer(voice, &buffer, nullptr);
            FAudioSourceVoice_Start(voice, 0, 0);
        }
        while (ends.ends < VoiceCount)
            std::this_thread::yield();
        for (FAudioSourceVoice* voice : voices)
            FAudioVoice_DestroyVoice(voice);
    }
    state.SetItemsProcessed(state.iterations() * VoiceCount);
    FAudioVoice_DestroyVoice(master);
    FAudio_Release(audio);
}
BENCHMARK(BM_RawMix)->Unit(benchmark::kMillisecond);

} // namespace
