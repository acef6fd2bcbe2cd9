#include "SoundPoolFixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

using SoundDataWriter::ConstantPcm;

TEST_F(SoundPoolTest, AOneShotPlaysToItsEndAndIsFreedAtTheNextUpdate)
{
    TXAudio2SoundData* data = AddData("shot", ConstantPcm(1, 60, 8000));
    Start();
    TFinishedRecorder recorder;
    manager->AddSoundMethods(&recorder);
    manager->AddSoundMethods(&recorder);
    TRecordingScript endScript;
    const int endsBefore = g_XAudio2VoiceCallback.bufferEnds;

    TSound* sound = manager->CreateDynamicSound(data, nullptr, -1, 0);
    ASSERT_NE(sound, nullptr);
    static_cast<TXAudio2Sound*>(sound)->pScriptEnd = &endScript;
    sound->Play(-1);
    EXPECT_EQ(sound->GetPlayState(), TSound::StatePlaying);
    EXPECT_TRUE(InList(TXAudio2SoundManager::ListPlaying, sound));
    EXPECT_FALSE(InList(TXAudio2SoundManager::ListFree, sound));

    ASSERT_TRUE(UpdateUntil([&] { return recorder.finished.size() == 1; }));
    EXPECT_EQ(g_XAudio2VoiceCallback.bufferEnds - endsBefore, 1);
    EXPECT_EQ(recorder.finished[0], sound);
    EXPECT_EQ(endScript.runs, 1);
    EXPECT_EQ(endScript.lastArgument, reinterpret_cast<intptr_t>(sound));
    EXPECT_EQ(sound->GetPlayState(), TSound::StateStopped);
    EXPECT_EQ(static_cast<TXAudio2Sound*>(sound)->pSoundData, nullptr);
    EXPECT_TRUE(InList(TXAudio2SoundManager::ListFree, sound));
    EXPECT_EQ(List(TXAudio2SoundManager::ListPlaying).count, 0);
    EXPECT_EQ(List(TXAudio2SoundManager::ListFinished).count, 0);
    manager->RemoveSoundMethods(&recorder);
}

TEST_F(SoundPoolTest, TheMixCarriesTheSoundAtItsGroupsVolume)
{
    const std::filesystem::path mix = Root() / "mix.raw";
    driver.reset();
    driver = std::make_unique<EnvironmentOverride>("SDL_AUDIODRIVER", "disk");
    EnvironmentOverride file("SDL_DISKAUDIOFILE", mix.string());
    TXAudio2SoundData* data = AddData("hum", ConstantPcm(1, 200, 16384));
    Start();
    group.SetVolume(0.5f);
    TSound* sound = manager->CreateDynamicSound(data, nullptr, -1, 0);
    ASSERT_NE(sound, nullptr);
    // Only the direct path: the reverb adds its own tail.
    sound->SetParameter(TSound::ParamReverbSend, 0.0f);
    sound->Play(-1);
    ASSERT_TRUE(UpdateUntil([&] { return InList(TXAudio2SoundManager::ListFree, sound); }));
    manager->_Stop();

    // The output is interleaved stereo floats: the mono sound reaches both
    // sides at 0.5 x 0.5.
    std::ifstream in(mix, std::ios::binary);
    std::vector<float> samples;
    float value;
    while (in.read(reinterpret_cast<char*>(&value), sizeof(value)))
        samples.push_back(value);
    int level = 0;
    for (size_t i = 0; i + 1 < samples.size(); i += 2)
    {
        if (std::fabs(samples[i] - 0.25f) < 0.01f && std::fabs(samples[i + 1] - 0.25f) < 0.01f)
            ++level;
    }
    float peak = 0.0f;
    for (float sample : samples)
        peak = std::max(peak, std::fabs(sample));
    EXPECT_GT(level, 44100 / 10) << samples.size();
    EXPECT_LT(peak, 0.3f);
}
