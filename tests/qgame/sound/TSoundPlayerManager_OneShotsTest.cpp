/*
 * Checks the player's one-shot sounds: which sound data a call plays, at which node, and what
 * keeps it silent, namely the mute flag, raised suppression or a name without sound data. After a
 * call the tests look the new sound up in the pool's playing list by its data name, since named
 * one-shots leave the player's handles empty. Music is the exception: it goes into a handle of its
 * own. Random choices are predicted with a second generator given the same seed.
 */
#include "SoundPlayerFixture.h"

#include "core/math/TRandom.h"

#include <gtest/gtest.h>

#include <functional>

using TPlayerOneShotsTest = SoundPlayerTest;

namespace {

struct TOneShotCase
{
    // Serves both as the name of the sound data expected in the pool and as the trace label of a
    // failure.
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
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(player->SetBlock(TSoundPlayerManager::BlockMute, &mute, 4), 0);
}

} // namespace

TEST_F(TPlayerOneShotsTest, NamedOneShotsPlayOnceAtTheirNodeUnlessMuted)
{
    StartAudio();
    TNode node;
    for (const TOneShotCase& oneShot : OneShotCases)
    {
        SCOPED_TRACE(oneShot.name);
        oneShot.play(player, &node);
        TXAudio2Sound* sound = LastPlaying(oneShot.name);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->pNode, &node);
        EXPECT_EQ(sound->pSoundData->dataFlags & TXAudio2SoundData::FlagLoop, 0u);

        SetMute(player, 1);
        // Sounds of earlier cases are still in the list, so silence is measured as an unchanged
        // count, not as an empty list.
        const size_t before = Playing().size();
        oneShot.play(player, &node);
        EXPECT_EQ(Playing().size(), before);
        SetMute(player, 0);
    }
    for (int role = 0; role < TSoundPlayerManager::HandleCount; ++role)
        EXPECT_TRUE(player->GetHandle(role).IsEmpty()) << role;
}

TEST_F(TPlayerOneShotsTest, ButtonClickWithoutNodePlaysWithoutPosition)
{
    StartAudio();
    player->PlayButtonClick();
    TXAudio2Sound* sound = LastPlaying("ButtonClick");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->pNode, nullptr);
}

// Suppression is a counter, not a switch: two raises need two lowers, so the call after the first
// lower is still silent. A third lower leaves it at 0 instead of going to -1, which would throw
// off the next raise.
TEST_F(TPlayerOneShotsTest, DialogSoundsAreSilentWhileSuppressionIsRaised)
{
    StartAudio();
    player->PlayDialogShown();
    ASSERT_EQ(Playing().size(), 1u);
    EXPECT_EQ(Playing()[0].rfind("DialogShown0", 0), 0u) << Playing()[0];
    EXPECT_EQ(LastPlaying(Playing()[0])->pNode, nullptr);

    player->RaiseSuppression();
    player->RaiseSuppression();
    player->PlayDialogShown();
    player->PlayDialogHidden();
    player->LowerSuppression();
    player->PlayDialogShown();
    EXPECT_EQ(Playing().size(), 1u);

    player->LowerSuppression();
    player->LowerSuppression();
    EXPECT_EQ(player->GetSuppression(), 0);
    player->PlayDialogShown();
    EXPECT_EQ(Playing().size(), 2u);
    // Even with suppression back at 0, hiding a dialog adds no sound.
    player->PlayDialogHidden();
    EXPECT_EQ(Playing().size(), 2u);
}

TEST_F(TPlayerOneShotsTest, TreeSoundsPlayAVariantAtTheTreeWithRandomPitch)
{
    StartAudio();
    TNode tree;
    for (int i = 0; i < 12; ++i)
    {
        player->PlayTreeFalling(&tree);
        player->PlayTreeLanding(&tree);
    }
    int falling = 0;
    int landing = 0;
    const TSoundIndexList& playing = List(TXAudio2SoundManager::ListPlaying);
    for (int i = 0; i < playing.count; ++i)
    {
        TXAudio2Sound* sound = manager->Sound(playing.entries[i]);
        const std::string name = DataName(sound);
        // The search may match at position 0 only, which makes it a test for the prefix; the
        // result counts as 0 or 1.
        falling += name.rfind("TreeFalling0", 0) == 0;
        landing += name.rfind("TreeLanding0", 0) == 0;
        EXPECT_EQ(sound->pNode, &tree);
        EXPECT_GT(sound->pitchFader.current, 0.75f);
        EXPECT_LT(sound->pitchFader.current, 1.25f);
    }
    EXPECT_EQ(falling, 12);
    EXPECT_EQ(landing, 12);
    EXPECT_EQ(SoundPlayerSounds::Variants(SoundPlayerSounds::TreeFalling).emitter, &tree);
}

// GetInt includes its bound, so the row is 0 to 2 and the column 0 to 7, and row * 8 + column
// spans the 24 emitters: row 2, column 7 gives 23. The row is drawn before the column; swapping
// the draws would pick other emitters for the same seeds.
TEST_F(TPlayerOneShotsTest, ButtonAxePlaysAtTheMenuEmitterOfARandomRowAndColumn)
{
    MakeNodes(TSoundPlayerManager::MenuEmitterCount);
    for (int i = 0; i < TSoundPlayerManager::MenuEmitterCount; ++i)
        TSoundPlayerManager::s_MenuEmitters[i].Set(TClusterHandle::Make(TNode::TypeId, i));
    StartAudio();
    for (uint32_t seed : {1u, 7u, 4661u})
    {
        TRandom expected(seed);
        const uint32_t row = expected.GetInt(2);
        const uint32_t column = expected.GetInt(7);
        g_Random.Seed(seed);
        player->PlayButtonAxe();
        TNode* emitter = &nodes[row * 8 + column];
        EXPECT_EQ(SoundPlayerSounds::Variants(SoundPlayerSounds::ButtonAxe).emitter, emitter);
        const std::string name = Playing().back();
        EXPECT_EQ(name.rfind("ButtonAxe0", 0), 0u) << name;
        EXPECT_EQ(LastPlaying(name)->pNode, emitter);
    }
}

TEST_F(TPlayerOneShotsTest, MusicPlaysTheNextEntryIntoItsHandleAndWrapsAfterEight)
{
    StartAudio();
    std::vector<std::string> played;
    for (int i = 0; i < 9; ++i)
    {
        player->PlayNextMusic();
        ASSERT_FALSE(player->GetHandle(TSoundPlayerManager::HandleMusic).IsEmpty());
        // Read right after the call, because the next one puts another sound into the same handle.
        played.push_back(DataName(Handle(TSoundPlayerManager::HandleMusic)));
        EXPECT_EQ(Handle(TSoundPlayerManager::HandleMusic)->pNode, nullptr);
    }
    TSoundList& music = SoundPlayerSounds::Variants(SoundPlayerSounds::Music);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(played[i], music.Entry(i).GetText());
    EXPECT_EQ(played[8], played[0]);
    // The ninth play took entry 0 again, so entry 1 is next.
    EXPECT_EQ(TSoundPlayerManager::s_MusicCounter, 1);
}

TEST_F(TPlayerOneShotsTest, AMissingNameIsLoggedOncePerLoadAndPlaysNothing)
{
    // The argument names the sound left out of the data. The failed lookup is remembered, so two
    // clicks log one line; the unload forgets it and the next click logs again.
    StartAudio({"ButtonClick"});
    player->PlayButtonClick();
    player->PlayButtonClick();
    EXPECT_TRUE(Playing().empty());
    EXPECT_EQ(LogLines("TSoundReference::Get(): error: 'ButtonClick': no such sound").size(), 1u);
    player->OnClusterUnload();
    player->PlayButtonClick();
    EXPECT_EQ(LogLines("TSoundReference::Get(): error: 'ButtonClick': no such sound").size(), 2u);
}
