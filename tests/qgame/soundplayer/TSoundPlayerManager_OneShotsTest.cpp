/*
 * Checks the sounds that are played and forgotten, and the music sequence: whether a call adds a
 * playing sound, at which node, and which variant it picks. Mute, the suppression count and a
 * missing name are the three ways shown here to keep a call silent. The tests compare the number
 * of playing sounds before and after a call, because loading the level already starts music. The
 * variant lists, the music counter and the random generator are shared outside the player object,
 * so some checks read or seed them directly.
 */
#include "qgame/sound/SoundPlayerFixture.h"

#include "core/math/TRandom.h"

#include <gtest/gtest.h>

#include <functional>

using TPlayerOneShotsTest = SoundPlayerTest;

namespace {

// The name serves both as the sound data to look for and as the trace label, so it has to match
// the data name exactly.
struct TOneShotCase
{
    const char* name;
    std::function<void(TSoundPlayerManager*, TNode*)> play;
};

const TOneShotCase OneShotCases[] = {
    {"HandBrake", [](TSoundPlayerManager* p, TNode* n) { p->PlayHandBrake(n); }},
    {"BrakeVent", [](TSoundPlayerManager* p, TNode* n) { p->PlayBrakeVent(n); }},
    {"ButtonClick", [](TSoundPlayerManager* p, TNode* n) { p->PlayButtonClick(n); }},
    {"ButtonAxeCreak", [](TSoundPlayerManager* p, TNode* n) { p->PlayButtonAxeCreak(n); }},
    {"PullerJointLock", [](TSoundPlayerManager* p, TNode* n) { p->PlayPullerJointLock(n); }},
    {"Debranching", [](TSoundPlayerManager* p, TNode* n) { p->PlayDebranching(n); }},
};

// The mute flag as a saved game restores it.
void SetMute(TSoundPlayerManager* player, int32_t mute)
{
    // The block is exactly the four bytes of the int32_t. A failed ASSERT leaves only this helper,
    // and the calling test goes on.
    ASSERT_EQ(player->SetBlock(TSoundPlayerManager::BlockMute, &mute, 4), 0);
}

} // namespace

TEST_F(TPlayerOneShotsTest, NamedOneShotsPlayOnceAtTheirNodeUnlessMuted)
{
    LoadLevel();
    TNode node;
    for (const TOneShotCase& oneShot : OneShotCases)
    {
        SCOPED_TRACE(oneShot.name);
        oneShot.play(player, &node);
        TXAudio2Sound* sound = LastPlaying(oneShot.name);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->pNode, &node);
        // These sounds get no handle, as the last loop of the test confirms, so a looping one
        // could not be stopped through the player.
        EXPECT_EQ(sound->pSoundData->dataFlags & TXAudio2SoundData::FlagLoop, 0u);

        SetMute(player, 1);
        const size_t before = Playing().size();
        oneShot.play(player, &node);
        EXPECT_EQ(Playing().size(), before);
        // Mute is lifted again so that the next entry of the table can be heard.
        SetMute(player, 0);
    }
    for (int role = TSoundPlayerManager::HandleMusic + 1; role < TSoundPlayerManager::HandleCount; ++role)
        EXPECT_TRUE(player->GetHandle(role).IsEmpty()) << role;
}

TEST_F(TPlayerOneShotsTest, ButtonClickWithoutNodePlaysWithoutPosition)
{
    LoadLevel();
    player->PlayButtonClick();
    TXAudio2Sound* sound = LastPlaying("ButtonClick");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->pNode, nullptr);
}

// Suppression is a count, not a switch. After two raises, one lower leaves it at 1 and dialogs
// stay silent; the second brings it to 0.
TEST_F(TPlayerOneShotsTest, DialogSoundsAreSilentWhileSuppressionIsRaised)
{
    LoadLevel();
    const size_t before = Playing().size();
    player->PlayDialogShown();
    ASSERT_EQ(Playing().size(), before + 1);
    // Only the start of the name is compared, so any numbered variant passes.
    EXPECT_EQ(Playing().back().rfind("DialogShown0", 0), 0u) << Playing().back();
    EXPECT_EQ(LastPlaying(Playing().back())->pNode, nullptr);

    player->RaiseSuppression();
    player->RaiseSuppression();
    player->PlayDialogShown();
    player->PlayDialogHidden();
    player->LowerSuppression();
    player->PlayDialogShown();
    EXPECT_EQ(Playing().size(), before + 1);

    player->LowerSuppression();
    // This lower has no matching raise. The count stays at 0 instead of going to -1, which would
    // upset the next raise.
    player->LowerSuppression();
    EXPECT_EQ(player->GetSuppression(), 0);
    player->PlayDialogShown();
    EXPECT_EQ(Playing().size(), before + 2);
    player->PlayDialogHidden();
    EXPECT_EQ(Playing().size(), before + 2);
}

TEST_F(TPlayerOneShotsTest, TreeSoundsPlayAVariantAtTheTreeWithRandomPitch)
{
    LoadLevel();
    TNode tree;
    for (int i = 0; i < 12; ++i)
    {
        player->PlayTreeFalling(&tree);
        player->PlayTreeLanding(&tree);
    }
    int falling = 0;
    int landing = 0;
    // No update runs after the calls, so all twelve rounds are still in the playing list when it
    // is counted.
    const TSoundIndexList& playing = List(TXAudio2SoundManager::ListPlaying);
    for (int i = 0; i < playing.count; ++i)
    {
        TXAudio2Sound* sound = manager->Sound(playing.entries[i]);
        const std::string name = DataName(sound);
        falling += name.rfind("TreeFalling0", 0) == 0;
        landing += name.rfind("TreeLanding0", 0) == 0;
        if (name.rfind("Tree", 0) != 0)
            continue;
        EXPECT_EQ(sound->pNode, &tree);
        // The random pitch stays within a quarter of the normal pitch 1 on either side.
        EXPECT_GT(sound->pitchFader.current, 0.75f);
        EXPECT_LT(sound->pitchFader.current, 1.25f);
    }
    EXPECT_EQ(falling, 12);
    EXPECT_EQ(landing, 12);
    // The variant list keeps the node it was last played at.
    EXPECT_EQ(SoundPlayerSounds::Variants(SoundPlayerSounds::TreeFalling).emitter, &tree);
}

TEST_F(TPlayerOneShotsTest, ButtonAxePlaysAtTheMenuEmitterOfARandomRowAndColumn)
{
    LoadLevel();
    for (uint32_t seed : {1u, 7u, 4661u})
    {
        // A second generator with the same seed predicts the choice. That works only while
        // PlayButtonAxe draws the row first and the column second, with no other draw from
        // g_Random before them.
        TRandom expected(seed);
        const uint32_t row = expected.GetInt(2);
        const uint32_t column = expected.GetInt(7);
        g_Random.Seed(seed);
        player->PlayButtonAxe();
        // The menu emitters are numbered row by row, eight to a row: row 1 and column 3 give node
        // 11.
        TNode* emitter = LevelNode(static_cast<int>(row * 8 + column));
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(SoundPlayerSounds::Variants(SoundPlayerSounds::ButtonAxe).emitter, emitter);
        const std::string name = Playing().back();
        EXPECT_EQ(name.rfind("ButtonAxe0", 0), 0u) << name;
        EXPECT_EQ(LastPlaying(name)->pNode, emitter);
    }
}

// The load played the first entry; eight more calls wrap to it again.
TEST_F(TPlayerOneShotsTest, MusicPlaysTheNextEntryIntoItsHandleAndWrapsAfterEight)
{
    LoadLevel();
    std::vector<std::string> played;
    for (int i = 0; i < 9; ++i)
    {
        if (i > 0)
            player->PlayNextMusic();
        ASSERT_FALSE(player->GetHandle(TSoundPlayerManager::HandleMusic).IsEmpty());
        played.push_back(DataName(Handle(TSoundPlayerManager::HandleMusic)));
        EXPECT_EQ(Handle(TSoundPlayerManager::HandleMusic)->pNode, nullptr);
    }
    TSoundList& music = SoundPlayerSounds::Variants(SoundPlayerSounds::Music);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(played[i], music.Entry(i).GetText());
    EXPECT_EQ(played[8], played[0]);
    // The load and the first seven calls use entries 0 to 7. The eighth call plays entry 0 again
    // and moves the counter on to 1.
    EXPECT_EQ(TSoundPlayerManager::s_MusicCounter, 1);
}

TEST_F(TPlayerOneShotsTest, AMissingNameIsLoggedOncePerLoadAndPlaysNothing)
{
    // The level is loaded without the data for this name, so the lookup fails.
    LoadLevel({"ButtonClick"});
    const size_t before = Playing().size();
    player->PlayButtonClick();
    player->PlayButtonClick();
    EXPECT_EQ(Playing().size(), before);
    EXPECT_EQ(LogLines("TSoundReference::Get(): error: 'ButtonClick': no such sound").size(), 1u);
    // Unloading forgets that the failure was reported, so the next call looks again and logs a
    // second line.
    player->OnClusterUnload();
    player->PlayButtonClick();
    EXPECT_EQ(LogLines("TSoundReference::Get(): error: 'ButtonClick': no such sound").size(), 2u);
}
