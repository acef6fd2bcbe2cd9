/*
 * Starts the manager on prepared save folders and checks which profiles and saved games it lists,
 * what it refuses and what it logs. Initialize needs registered game classes, reads each folder's
 * profile file, lists the saved games by their summaries and then selects a profile. A second
 * Initialize is refused, while _Reload reads everything again under another patch level. The tests
 * write their files first, as loading is what turns them into objects.
 */
#include "PlayerFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace PlayerTesting;
using PlayerProfileManagerTest = PlayerTest;

TEST_F(PlayerProfileManagerTest, InitializeLoadsTheProfilesOfTheSaveFolder)
{
    WriteProfile("ann", 1, u"Ann");
    WriteProfile("bo", 2, u"bo");
    std::filesystem::create_directories(Root() / "save" / "empty");       // no profile file
    WriteFile(Root() / "save" / "plain", "not a folder");                  // ignored
    WriteProfile("carl", 3, u"Dora");                                       // another folder's name
    WriteProfile("dot", 4, u"..");                                          // a name that is no folder
    WriteFile(SavedGamePath("ann", MondayMorning), SavedGameBytes(1, 5));
    // Ids are file times in steps of 100 nanoseconds, so adding 10000 makes this saved game one
    // millisecond newer.
    WriteFile(SavedGamePath("ann", MondayMorning + 10000), SavedGameBytes(1, 6));

    EXPECT_EQ(manager->Initialize(6), 0);
    // Of the six entries in the save folder just ann and bo hold a profile whose name fits its
    // folder.
    ASSERT_EQ(manager->GetProfileCount(), 2);
    ASSERT_NE(manager->GetSettings(), nullptr);
    EXPECT_NE(dynamic_cast<TTestSettings*>(manager->GetSettings()), nullptr);
    // Both indexes are looked up, so the test does not depend on the order of loading.
    const int ann = manager->FindProfileByName(u"ANN");
    const int bo = manager->FindProfileByUid(2);
    ASSERT_GE(ann, 0);
    ASSERT_GE(bo, 0);
    EXPECT_EQ(manager->GetProfile(bo)->uid, 2);
    EXPECT_EQ(manager->GetProfileByUid(1), manager->GetProfile(ann));
    EXPECT_EQ(manager->GetProfileByUid(3), nullptr);
    EXPECT_EQ(manager->FindProfileByUid(3), -1);
    EXPECT_EQ(manager->FindProfileByName(u"Dora"), -1);
    // With two profiles index 2 is the first past the end; GetProfile answers null there and below
    // zero.
    EXPECT_EQ(manager->GetProfile(2), nullptr);
    EXPECT_EQ(manager->GetProfile(-1), nullptr);

    // The saved games are listed newest first, their summaries read.
    TPlayerProfile* annProfile = manager->GetProfile(ann);
    ASSERT_EQ(annProfile->GetSavedGameCount(), 2);
    EXPECT_EQ(annProfile->GetSavedGame(0)->id, MondayMorning + 10000);
    EXPECT_EQ(annProfile->GetSavedGame(1)->id, MondayMorning);
    auto* newest = static_cast<TTestSavedGame*>(annProfile->GetSavedGame(0));
    // Listing reads the summary without loading the game itself. The value 6 shows that it came
    // from the newer file.
    EXPECT_TRUE(newest->preLoaded);
    EXPECT_FALSE(newest->loaded);
    EXPECT_EQ(newest->summary, 6);
    EXPECT_EQ(newest->owner, annProfile);

    EXPECT_EQ(LogLinesHolding("Couldn't read player profile file save/empty/empty.profile.").size(), 1u);
    EXPECT_EQ(LogLinesHolding("Couldn't read player profile file save/plain").size(), 0u);
    EXPECT_EQ(LogLinesHolding("TPlayerProfileManager::_LoadProfiles(): Found player profile ann").size(), 1u);
    EXPECT_EQ(LogLinesHolding("TPlayerProfileManager::_LoadProfiles(): error: Player profile Dora does not belong to "
                              "folder carl.")
                  .size(),
              1u);
    EXPECT_EQ(
        LogLinesHolding("TPlayerProfileManager::_LoadProfiles(): error: Player profile .. does not belong to folder dot.")
            .size(),
        1u);
    EXPECT_EQ(LogLinesHolding("TPlayerProfileManager::Initialize(): start").size(), 1u);
    EXPECT_EQ(LogLinesHolding("TPlayerProfileManager::Initialize(): end").size(), 1u);
    // Refused profiles keep their bytes, moved aside (TPlayerProfileDamagedTest).
    const std::vector<std::string> carl = Tree(Root() / "save" / "carl");
    // A single entry with the damaged prefix means that carl.profile itself is gone; rfind with
    // position 0 matches just at the start.
    ASSERT_EQ(carl.size(), 1u);
    EXPECT_EQ(carl[0].rfind("carl.profile.damaged-", 0), 0u);
}

TEST_F(PlayerProfileManagerTest, ASecondInitializeIsRefused)
{
    WriteProfile("ann", 1, u"Ann");
    ASSERT_EQ(manager->Initialize(6), 0);
    // The refusal comes before any loading, so Ann is not listed twice.
    EXPECT_EQ(manager->Initialize(6), 1);
    EXPECT_EQ(LogLinesHolding("TPlayerProfileManager::Initialize(): error: Already initialized.").size(), 1u);
    EXPECT_EQ(manager->GetProfileCount(), 1);
}

TEST_F(PlayerProfileManagerTest, InitializeNeedsTheGameClasses)
{
    TPlayerProfileManager::RegisterGameClasses(TPlayerProfileManager::GameClassProfile, nullptr);
    EXPECT_EQ(manager->Initialize(6), 1);
    // The classes are checked before the settings object is made, so a refused start leaves it
    // null.
    EXPECT_EQ(manager->GetSettings(), nullptr);
    EXPECT_EQ(
        LogLinesHolding("TPlayerProfileManager::Initialize(): error: Game classes not registered.").size(), 1u);

    // Without a saved-game factory profiles load but list no saved game.
    RegisterTestClasses();
    TPlayerProfileManager::RegisterGameClasses(TPlayerProfileManager::GameClassSavedGame, nullptr);
    WriteProfile("ann", 1, u"Ann");
    WriteFile(SavedGamePath("ann", MondayMorning), SavedGameBytes(1));
    // The same manager can start now, because the refused attempt did not count as an
    // initialization.
    EXPECT_EQ(manager->Initialize(6), 0);
    ASSERT_EQ(manager->GetProfileCount(), 1);
    EXPECT_EQ(manager->GetProfile(0)->GetSavedGameCount(), 0);
}

TEST_F(PlayerProfileManagerTest, AMissingSaveFolderLoadsNothing)
{
    EXPECT_EQ(manager->Initialize(6), 0);
    EXPECT_EQ(manager->GetProfileCount(), 0);
    // Loading must not create the folder; the first write does that.
    EXPECT_FALSE(std::filesystem::exists(Root() / "save"));
}

TEST_F(PlayerProfileManagerTest, ReloadingStoresThePatchLevelAndSelectsAgain)
{
    WriteProfile("ann", 1, u"Ann");
    ASSERT_EQ(manager->Initialize(5), 0);
    EXPECT_EQ(manager->expectedPatchLevel, 5);
    // The profile file carries level 6 while 5 is expected. A difference is logged as old
    // whichever number is higher, and the profile loads all the same.
    EXPECT_EQ(LoadLevels(), std::vector<int32_t>({6}));
    EXPECT_EQ(LogLinesHolding("Container has old patch level 6, expected 5.").size(), 1u);
    EXPECT_EQ(manager->GetSelectedIndex(), 0);
    // The settings were written with level 5.
    EXPECT_EQ(manager->_Reload(6), 0);
    EXPECT_EQ(manager->expectedPatchLevel, 6);
    // The profile matches level 6 this time, so the one line comes from the settings.
    EXPECT_EQ(LogLinesHolding("Container has old patch level 5, expected 6.").size(), 1u);
    ASSERT_EQ(manager->GetProfileCount(), 1);
    EXPECT_EQ(manager->GetSelectedIndex(), 0);
    // The count is 1 and not 2 because the reload makes a new profile object and selects it once.
    EXPECT_EQ(static_cast<TTestProfile*>(manager->GetProfile(0))->selected, 1);
}

} // namespace
