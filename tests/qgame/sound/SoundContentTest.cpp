#include "GameSoundFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace SoundDataWriter;

// Sign changes from negative to not negative.
int RisingCrossings(const std::vector<int16_t>& samples)
{
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        crossings += samples[i - 1] < 0 && samples[i] >= 0 ? 1 : 0;
    return crossings;
}

TEST(SoundContent, TonesAndNoiseAreGeneratedTheSameEveryTime)
{
    const std::vector<int16_t> tone = Tone(441.0f, 100, 0.5f);
    ASSERT_EQ(tone.size(), 4410u);
    EXPECT_EQ(tone, Tone(441.0f, 100, 0.5f));
    // 44.1 periods: one rising crossing each after the first.
    EXPECT_NEAR(RisingCrossings(tone), 44, 1);
    EXPECT_EQ(*std::max_element(tone.begin(), tone.end()), 16384);

    const std::vector<int16_t> noise = Noise(7u, 50, 0.25f);
    EXPECT_EQ(noise, Noise(7u, 50, 0.25f));
    EXPECT_NE(noise, Noise(8u, 50, 0.25f));
    for (int16_t sample : noise)
        ASSERT_LE(std::abs(sample), 8192);

    const std::vector<int16_t> faded = Envelope(std::vector<int16_t>(441, 1000), 5, 5);
    EXPECT_EQ(faded.front(), 0);
    EXPECT_EQ(faded[220], 1000);
    EXPECT_EQ(faded.back(), 0);
    EXPECT_EQ(Mix({30000, -30000, 5}, {10000, -10000}), (std::vector<int16_t>{32767, -32768, 5}));
}

TEST(SoundContent, PcmBytesCarryAMonoSixteenBitHeaderAndNoPacketTable)
{
    const std::vector<uint8_t> bytes = Pcm({1, -2});
    const std::vector<uint8_t> expected = {1, 0,    1, 0,    0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2,    0, 16,
                                           0, 0,    0, 0,    0,    0,    0, 1, 0,    0xFE, 0xFF};
    EXPECT_EQ(bytes, expected);
}

TEST_F(SoundContentTest, AVehiclesEightGameSoundsPlayTheirOwnDataAtItsNode)
{
    TNode node;
    EXPECT_EQ(AddVehicleSounds(content, "Tractor", &node), 0);
    StartContent();
    const char* const names[] = {"Tractor_reverse", "Tractor_brakerelease", "Tractor_brakesqueal", "Tractor_idle",
                                 "Tractor_boost",   "Tractor_load",         "Tractor_start",       "Tractor_stop"};
    const bool loops[] = {true, false, false, true, false, true, false, false};
    ASSERT_EQ(g_GameSoundManager->GetSoundCount(), 8);
    for (int i = 0; i < 8; ++i)
    {
        TGameSound* sound = content.GameSound(i);
        EXPECT_EQ(g_GameSoundManager->GetSound(i), sound);
        EXPECT_EQ(sound->pNode, &node);
        EXPECT_EQ(sound->loop != 0, loops[i]) << names[i];
        ASSERT_EQ(sound->count, 1);
        EXPECT_EQ(sound->aSoundData[0]->name, TName(names[i]));
        sound->Start();
        ASSERT_NE(sound->pSound, nullptr) << names[i];
        EXPECT_TRUE(sound->pSound->IsPlaying()) << names[i];
        EXPECT_EQ(Pooled(sound->pSound)->pSoundData, sound->aSoundData[0]);
    }
    // The loops' data join whole periods; every sound has its own bytes.
    const TSoundContent again = [] {
        TSoundContent other;
        AddVehicleSounds(other, "Tractor", nullptr);
        return other;
    }();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(again.sources[i].samples, content.sources[i].samples) << names[i];
}

// A vehicle's game sounds play among the game's effects where the content
// has that group, so that the effects volume governs them.
TEST_F(SoundContentTest, AVehiclesGameSoundsPlayInTheGamesEffectsGroup)
{
    content.groupNames = {"/master/game", GameEffectsSoundGroup};
    AddVehicleSounds(content, "Tractor", nullptr);
    StartContent();
    for (int i = 0; i < g_GameSoundManager->GetSoundCount(); ++i)
    {
        const TSoundData* data = g_GameSoundManager->GetSound(i)->aSoundData[0];
        ASSERT_GT(data->dependencies.Count(), 0);
        EXPECT_EQ(data->dependencies[0].resource->name, TName(GameEffectsSoundGroup)) << data->name.asChar();
    }
}

} // namespace
