/*
 * Adds, selects, renames and deletes player profiles through the manager, and checks that the
 * return code, the list in memory, the files under the save folder and the log agree. Profile
 * files written by a test have to be there before Initialize, which reads them into the list. The
 * selection runs through the tests: game.settings holds the uid of the selected profile, or 0 for
 * none, so a change of selection shows in that file. The selected and deselected counters of
 * TTestProfile tell whether a hook ran and how often.
 */
#include "PlayerFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace PlayerTesting;
using PlayerProfileEditTest = PlayerTest;

// The profile lives on the heap because it stays in the manager's list after a successful
// AddProfile; the test does not delete it.
TTestProfile* NewProfile(int64_t uid, const char16_t* name)
{
    auto* profile = new TTestProfile;
    profile->uid = uid;
    profile->name.Set(name);
    return profile;
}

// GetProfile gives null for an index out of range, so a caller that dereferences the result must
// pass a listed index.
TTestProfile* TestProfile(TPlayerProfileManager* manager, int index)
{
    return static_cast<TTestProfile*>(manager->GetProfile(index));
}

TEST_F(PlayerProfileEditTest, AnEmptySaveFolderGetsItsDefaultProfile)
{
    ASSERT_EQ(manager->Initialize(6), 0);
    // With no profile to select the index is -1, and loading alone does not create the save
    // folder.
    EXPECT_EQ(manager->GetSelectedIndex(), -1);
    EXPECT_FALSE(std::filesystem::exists(Root() / "save"));

    TTestProfile* player = NewProfile(7, u"Player");
    ASSERT_EQ(manager->AddProfile(player), 0);
    // The first profile added becomes the selected one without a call to SelectProfile: the index
    // goes from -1 to 0, the hook runs once and the settings are written.
    EXPECT_EQ(manager->GetProfileCount(), 1);
    EXPECT_EQ(manager->GetSelectedIndex(), 0);
    EXPECT_EQ(player->selected, 1);
    // The folder and file take the name in lower case, while the name stored inside keeps its
    // case.
    EXPECT_EQ(ReadWholeFile(Root() / "save" / "player" / "player.profile"), ProfileBytes(7, u"Player"));
    // The settings of uid 7 without game data.
    EXPECT_EQ(ReadWholeFile(Root() / "save" / "game.settings"),
              Bytes({0x30, 0x30, 0x30, 0x31, 0x06, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(LogLinesHolding("TPlayerProfileManager::AddProfile(): Adding player profile Player").size(), 1u);
    EXPECT_EQ(LogLinesHolding("TPlayerProfileManager::SelectProfile(): Selected player profile 'Player'").size(), 1u);
}

TEST_F(PlayerProfileEditTest, TheSettingsSelectTheirProfileOrTheFirst)
{
    WriteProfile("ann", 1, u"Ann");
    WriteProfile("bo", 2, u"Bo");
    WriteFile(Root() / "save" / "game.settings", Header() + Int64(2));
    ASSERT_EQ(manager->Initialize(6), 0);
    // Looking the index up by uid keeps the check independent of the order in which the folders
    // were loaded.
    EXPECT_EQ(manager->GetSelectedIndex(), manager->FindProfileByUid(2));
    EXPECT_EQ(TestProfile(manager, manager->GetSelectedIndex())->selected, 1);

    // A second manager starts on the same files, since the first one refuses another Initialize.
    // The global points at it while it is in use.
    TPlayerProfileManager second;
    g_PlayerProfileManager = &second;
    WriteFile(Root() / "save" / "game.settings", Header() + Int64(42));
    ASSERT_EQ(second.Initialize(6), 0);
    EXPECT_EQ(second.GetSelectedIndex(), 0);
    EXPECT_EQ(LogLinesHolding("TPlayerProfileManager::_LoadSettings(): error: Invalid selected profile uid 42 in "
                              "settings.")
                  .size(),
              1u);
    // Falling back to index 0 also rewrites the settings, so the unknown uid 42 is gone from the
    // file and the next start finds a uid that exists.
    EXPECT_EQ(ReadWholeFile(Root() / "save" / "game.settings"), Header() + Int64(second.GetProfile(0)->uid));
    // This has to happen before second goes out of scope, or the global would point at a destroyed
    // object.
    g_PlayerProfileManager = manager;
}

TEST_F(PlayerProfileEditTest, SelectingSavesTheSettingsAndRunsTheHooks)
{
    WriteProfile("ann", 1, u"Ann");
    WriteProfile("bo", 2, u"Bo");
    ASSERT_EQ(manager->Initialize(6), 0);
    ASSERT_EQ(manager->GetSelectedIndex(), 0);
    TTestProfile* ann = TestProfile(manager, 0);

    // The selected index again: nothing saved, no hook.
    std::filesystem::remove(Root() / "save" / "game.settings");
    // The file was removed first, so a save would bring it back. The count of 1 still comes from
    // the selection made by Initialize.
    EXPECT_EQ(manager->SelectProfile(0), 0);
    EXPECT_FALSE(std::filesystem::exists(Root() / "save" / "game.settings"));
    EXPECT_EQ(ann->selected, 1);
    EXPECT_EQ(ann->deselected, 0);

    EXPECT_EQ(manager->SelectProfile(-1), 0);
    EXPECT_EQ(manager->GetSelectedIndex(), -1);
    EXPECT_EQ(ReadWholeFile(Root() / "save" / "game.settings"), Header() + Int64(0));
    EXPECT_EQ(ann->deselected, 1);
    EXPECT_EQ(LogLinesHolding("TPlayerProfileManager::SelectProfile(): Deselected player profile 'Ann'").size(), 1u);
    EXPECT_EQ(LogLinesHolding("TPlayerProfileManager::SelectProfile(): Selected player profile '<none>'").size(), 1u);

    // Two profiles allow -1, 0 and 1, so 2 is the first index refused, and the selection stays at
    // none.
    EXPECT_EQ(manager->SelectProfile(2), 1);
    EXPECT_EQ(LogLinesHolding("TPlayerProfileManager::SelectProfile(): error: Index 2 out of range [-1, 0-2].").size(),
              1u);
    EXPECT_EQ(manager->SelectProfile(1), 0);
    EXPECT_EQ(TestProfile(manager, 1)->selected, 1);
    EXPECT_EQ(ReadWholeFile(Root() / "save" / "game.settings"), Header() + Int64(2));
}

// The settings must be saved before the selection changes or a hook runs. That is why a failed
// save leaves the index at 0, with no select counted for Bo and no deselect for Ann.
TEST_F(PlayerProfileEditTest, AFailedSettingsSaveKeepsTheSelection)
{
    WriteProfile("ann", 1, u"Ann");
    WriteProfile("bo", 2, u"Bo");
    ASSERT_EQ(manager->Initialize(6), 0);
    const std::string before = ReadWholeFile(Root() / "save" / "game.settings");
    static_cast<TTestSettings*>(manager->GetSettings())->failSave = true;
    EXPECT_EQ(manager->SelectProfile(1), 1);
    EXPECT_EQ(manager->GetSelectedIndex(), 0);
    EXPECT_EQ(TestProfile(manager, 1)->selected, 0);
    EXPECT_EQ(TestProfile(manager, 0)->deselected, 0);
    EXPECT_EQ(ReadWholeFile(Root() / "save" / "game.settings"), before);

    // A failed profile save keeps the old profile file.
    const std::string profileBefore = ReadWholeFile(Root() / "save" / "ann" / "ann.profile");
    TestProfile(manager, 0)->failSave = true;
    EXPECT_EQ(manager->SaveProfile(manager->GetProfile(0)), 1);
    EXPECT_EQ(ReadWholeFile(Root() / "save" / "ann" / "ann.profile"), profileBefore);
    // Comparing the whole tree also shows that neither failed save left a partly written file
    // behind.
    EXPECT_EQ(Tree(Root() / "save"), std::vector<std::string>({"ann", "ann/ann.profile", "bo", "bo/bo.profile",
                                                               "game.settings"}));
}

// RenameProfile returns 0 when done, 1 for a name another profile has, 2 when the destination
// folder exists and 3 for a bad index.
TEST_F(PlayerProfileEditTest, RenamingMovesTheFolderOnlyForANewName)
{
    WriteProfile("ann", 1, u"Ann");
    WriteProfile("bo", 2, u"Bo");
    WriteFile(SavedGamePath("ann", MondayMorning), SavedGameBytes(1));
    ASSERT_EQ(manager->Initialize(6), 0);
    const int ann = manager->FindProfileByUid(1);

    // Other case: the stored name changes, nothing moves.
    EXPECT_EQ(manager->RenameProfile(ann, u"ANN"), 0);
    EXPECT_EQ(ReadWholeFile(Root() / "save" / "ann" / "ann.profile"), ProfileBytes(1, u"ANN"));
    // Case is ignored when names are compared, so "bO" meets Bo. The log already names the profile
    // 'ANN', which shows that the rename before took effect.
    EXPECT_EQ(manager->RenameProfile(ann, u"bO"), 1);
    EXPECT_EQ(LogLinesHolding("Can't rename player profile 'ANN' to 'bO'. A player profile exists with same name.")
                  .size(),
              1u);

    // A new name moves the folder with its saved games.
    EXPECT_EQ(manager->RenameProfile(ann, u"Cara"), 0);
    // Both the folder and the profile file in it change name: ann/ann.profile becomes
    // cara/cara.profile.
    EXPECT_FALSE(std::filesystem::exists(Root() / "save" / "ann"));
    EXPECT_EQ(ReadWholeFile(Root() / "save" / "cara" / "cara.profile"), ProfileBytes(1, u"Cara"));
    EXPECT_TRUE(std::filesystem::exists(SavedGamePath("cara", MondayMorning)));
    // The refresh reads the folder again under the new name; finding the one saved game shows that
    // the profile's path follows its name.
    ASSERT_EQ(manager->GetProfile(ann)->RefreshSavedGames(), 0);
    EXPECT_EQ(manager->GetProfile(ann)->GetSavedGameCount(), 1);
    EXPECT_EQ(LogLinesHolding("TPlayerProfileManager::RenameProfile(): Renaming player profile 'ANN' to 'Cara'").size(),
              1u);
    // The selected profile's rename saves the settings too.
    EXPECT_EQ(manager->GetSelectedIndex(), ann);

    // An existing destination folder.
    std::filesystem::create_directories(Root() / "save" / "dora");
    // No profile is called Dora, so the check of the list passes; the folder on disk is what
    // refuses the name, which keeps its contents from being mixed with Cara's.
    EXPECT_EQ(manager->RenameProfile(ann, u"Dora"), 2);
    EXPECT_EQ(LogLinesHolding("Can't rename player profile 'Cara' to 'Dora'. Destination folder 'save/dora' exists.")
                  .size(),
              1u);
    EXPECT_TRUE(std::filesystem::exists(Root() / "save" / "cara" / "cara.profile"));
    EXPECT_EQ(manager->RenameProfile(2, u"X"), 3);
    EXPECT_EQ(LogLinesHolding("TPlayerProfileManager::_CheckIndex(): error: Player profile index 2 out of range.")
                  .size(),
              1u);
}

TEST_F(PlayerProfileEditTest, DeletingMovesTheSelection)
{
    WriteProfile("ann", 1, u"Ann");
    WriteProfile("bo", 2, u"Bo");
    WriteProfile("cy", 3, u"Cy");
    ASSERT_EQ(manager->Initialize(6), 0);
    ASSERT_EQ(manager->SelectProfile(1), 0);

    EXPECT_EQ(manager->DeleteProfile(1), 0);
    EXPECT_FALSE(std::filesystem::exists(Root() / "save" / "bo"));
    ASSERT_EQ(manager->GetProfileCount(), 2);
    // The deleted profile was the selected one, so the selection moves to index 0 rather than to
    // the profile that slid into index 1.
    EXPECT_EQ(manager->GetSelectedIndex(), 0);
    EXPECT_EQ(LogLinesHolding("TPlayerProfileManager::DeleteProfile(): Deleting player profile Bo.").size(), 1u);

    // A folder removed by hand: 2, and the profile stays, deselected.
    std::filesystem::remove_all(Root() / "save" / "ann");
    EXPECT_EQ(manager->DeleteProfile(0), 2);
    EXPECT_EQ(manager->GetProfileCount(), 2);
    // The deselection is not undone when the folder cannot be deleted, so an index of -1 does not
    // mean that the list is empty.
    EXPECT_EQ(manager->GetSelectedIndex(), -1);
    EXPECT_EQ(LogLinesHolding("TPlayerProfileManager::DeleteProfile(): error: Can't delete player profile file "
                              "save/ann.")
                  .size(),
              1u);

    // Index 1 is Cy now, who moved down from 2 when Bo was deleted.
    ASSERT_EQ(manager->SelectProfile(1), 0);
    EXPECT_EQ(manager->DeleteProfile(1), 0);
    EXPECT_EQ(manager->GetSelectedIndex(), 0);
    // An empty folder is enough for the delete to succeed; the profile file itself need not be
    // there.
    std::filesystem::create_directories(Root() / "save" / "ann");
    EXPECT_EQ(manager->DeleteProfile(0), 0);
    EXPECT_EQ(manager->GetProfileCount(), 0);
    EXPECT_EQ(manager->GetSelectedIndex(), -1);
    // The list is empty, so even index 0 is out of range.
    EXPECT_EQ(manager->DeleteProfile(0), 3);
    EXPECT_EQ(Tree(Root() / "save"), std::vector<std::string>({"game.settings"}));
    EXPECT_EQ(ReadWholeFile(Root() / "save" / "game.settings"), Header() + Int64(0));
}

} // namespace
