/*
 * Saves, lists, loads and deletes the saved games of a profile and checks the files in its folder
 * along with the list. A saved game's id is a file time that also names its file, so ids must be
 * unique within a folder, and a clock the tests can replace supplies them. SaveGame puts its
 * result at the front, while RefreshSavedGames rebuilds the list from disk, newest first, and
 * leaves out files with a bad time or another owner. Loading and deleting then work on listed
 * entries.
 */
#include "PlayerFixture.h"

#include "core/system/FileAttributes.h"

#include <gtest/gtest.h>

namespace {

using namespace PlayerTesting;
using PlayerSavedGamesTest = PlayerTest;

// Every name in a folder, sorted.
std::vector<std::string> FolderNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    // A folder that does not exist gives an empty list, where directory_iterator would throw.
    if (std::filesystem::exists(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    // The iterator's order is unspecified, so the names are sorted to compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(PlayerSavedGamesTest, SavesGoToTheFrontAndNeverMeetATakenName)
{
    TTestProfile* ann = AddTestProfile(1, u"Ann");
    // Nothing has made the profile's folder yet; the save creates it. The argument ends up in
    // userValue of the new saved game.
    TPlayerSavedGame* first = ann->SaveGame(4);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, MondayMorning);
    EXPECT_EQ(first->owner, ann);
    EXPECT_EQ(first->userValue, 4);
    EXPECT_EQ(ReadWholeFile(SavedGamePath("ann", MondayMorning)), SavedGameBytes(1));

    // The clock stands still: the second save takes the next millisecond.
    TPlayerSavedGame* second = ann->SaveGame(0);
    ASSERT_NE(second, nullptr);
    // The name for MondayMorning is taken, so the id moves on by 10000 steps of 100 nanoseconds,
    // which is one millisecond, and the first file is not overwritten.
    EXPECT_EQ(second->id, MondayMorning + 10000);
    ASSERT_EQ(ann->GetSavedGameCount(), 2);
    EXPECT_EQ(ann->GetSavedGame(0), second);
    EXPECT_EQ(ann->GetSavedGame(1), first);
    EXPECT_EQ(FolderNames(Root() / "save" / "ann"),
              std::vector<std::string>({std::to_string(MondayMorning) + ".save",
                                        std::to_string(MondayMorning + 10000) + ".save"}));
    EXPECT_EQ(LogLinesHolding("TPlayerProfile::SaveGame(): Success.").size(), 2u);

    // A save inserts without sorting: an earlier clock still goes first.
    TPlayerProfile::Clock = [] { return MondayMorning - 5; };
    TPlayerSavedGame* third = ann->SaveGame(0);
    ASSERT_NE(third, nullptr);
    // Its id is the lowest of the three, yet it stands first until the refresh below sorts the
    // list and puts it last.
    EXPECT_EQ(ann->GetSavedGame(0), third);
    EXPECT_EQ(ann->RefreshSavedGames(), 0);
    ASSERT_EQ(ann->GetSavedGameCount(), 3);
    EXPECT_EQ(ann->GetSavedGame(0)->id, MondayMorning + 10000);
    EXPECT_EQ(ann->GetSavedGame(2)->id, MondayMorning - 5);
}

TEST_F(PlayerSavedGamesTest, AFailedSaveLeavesNoFile)
{
    TTestProfile* ann = AddTestProfile(1, u"Ann");
    ASSERT_NE(ann->SaveGame(0), nullptr);
    const std::string kept = ReadWholeFile(SavedGamePath("ann", MondayMorning));
    // The flag is static because SaveGame creates the saved game itself, so a test has no object
    // to set it on beforehand.
    TTestSavedGame::failSaves = true;
    EXPECT_EQ(ann->SaveGame(0), nullptr);
    EXPECT_EQ(LogLinesHolding("TPlayerProfile::SaveGame(): Failed.").size(), 1u);
    // The failed save was due the next millisecond's name, as the first was taken. Its file must
    // be gone and the earlier one untouched.
    EXPECT_EQ(FolderNames(Root() / "save" / "ann"), std::vector<std::string>({std::to_string(MondayMorning) + ".save"}));
    EXPECT_EQ(ReadWholeFile(SavedGamePath("ann", MondayMorning)), kept);
    EXPECT_EQ(ann->GetSavedGameCount(), 1);

    // A folder that cannot be made: a plain file stands in its place.
    TTestSavedGame::failSaves = false;
    TTestProfile* bo = AddTestProfile(2, u"Bo");
    // A folder cannot be created where a file of the same name stands, so this failure comes
    // before any saved game is written.
    WriteFile(Root() / "save" / "bo", "a file");
    EXPECT_EQ(bo->SaveGame(0), nullptr);
    EXPECT_EQ(LogLinesHolding("TPlayerProfile::SaveGame(): error: Unable to create saved game file 'save/bo/" +
                              std::to_string(MondayMorning) + ".save'.")
                  .size(),
              1u);
    // Both ways of failing end with this line, one from each half of the test.
    EXPECT_EQ(LogLinesHolding("TPlayerProfile::SaveGame(): Failed.").size(), 2u);
}

TEST_F(PlayerSavedGamesTest, AListedSavedGameLoadsInFull)
{
    TTestProfile* ann = AddTestProfile(1, u"Ann");
    WriteFile(SavedGamePath("ann", MondayMorning), SavedGameBytes(1, 77));
    ASSERT_EQ(ann->RefreshSavedGames(), 0);
    ASSERT_EQ(ann->GetSavedGameCount(), 1);
    auto* listed = static_cast<TTestSavedGame*>(ann->GetSavedGame(0));
    EXPECT_TRUE(listed->preLoaded);
    EXPECT_FALSE(listed->loaded);
    // Cleared so that the 77 checked below can come just from the full load, not from the listing.
    listed->summary = 0;
    EXPECT_EQ(listed->Load(3), 0);
    EXPECT_TRUE(listed->loaded);
    EXPECT_EQ(listed->summary, 77);
    EXPECT_EQ(listed->userValue, 3);
    // The listing read the file once for its summary and Load read it again, which makes two
    // lines.
    EXPECT_EQ(LogLinesHolding("TPlayerProfile::LoadGame(): done").size(), 2u);

    // A file cut short loads with errors; a missing one does not open.
    WriteFile(SavedGamePath("ann", MondayMorning), SavedGameBytes(1).substr(0, 17));
    // Both failures return 1, so the log is what tells a damaged file from a missing one.
    EXPECT_EQ(listed->Load(0), 1);
    EXPECT_EQ(LogLinesHolding("TPlayerProfile::LoadGame(): done with errors").size(), 1u);
    std::filesystem::remove(SavedGamePath("ann", MondayMorning));
    EXPECT_EQ(listed->Load(0), 1);
    EXPECT_EQ(LogLinesHolding("TPlayerProfile::LoadGame(): error: Unable to load saved game file 'save/ann/" +
                              std::to_string(MondayMorning) + ".save'.")
                  .size(),
              1u);
}

TEST_F(PlayerSavedGamesTest, LegacyNamesBecomeFileTimesAndBadTimesStay)
{
    TTestProfile* ann = AddTestProfile(1, u"Ann");
    const std::filesystem::path folder = Root() / "save" / "ann";
    // 2024-05-06, an ignored digit, 07:08:09.010.
    WriteFile(folder / "202405069070809010.save", SavedGameBytes(1, 5));
    // 1999-12-31 23:00 as a file time; month 13 as a legacy name; a legacy
    // name of 2 and 17 zeros (year 2000, month 0).
    const char* const refused[] = {"125911548000000000.save", "202413069070809010.save", "200000000000000000.save"};
    for (const char* name : refused)
        WriteFile(folder / name, SavedGameBytes(1));

    // Refused files do not make the refresh fail; it returns 0 and lists what it could use.
    ASSERT_EQ(ann->RefreshSavedGames(), 0);
    ASSERT_EQ(ann->GetSavedGameCount(), 1);
    // The digits split into 2024, 05, 06, the ignored 9, then 07, 08, 09 and 010, which is the
    // moment MondayMorning stands for.
    EXPECT_EQ(ann->GetSavedGame(0)->id, MondayMorning);
    EXPECT_EQ(static_cast<TTestSavedGame*>(ann->GetSavedGame(0))->summary, 5);
    EXPECT_FALSE(std::filesystem::exists(folder / "202405069070809010.save"));
    // The file was renamed to its file time with its contents unchanged.
    EXPECT_EQ(ReadWholeFile(SavedGamePath("ann", MondayMorning)), SavedGameBytes(1, 5));
    for (const char* name : refused)
    {
        // A file without a usable time stays under its name and is logged once.
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
        EXPECT_EQ(LogLinesHolding(std::string("TPlayerProfile::RefreshSavedGames(): error: Can't get a valid "
                                              "timestamp from saved game '") +
                                  name + "'.")
                      .size(),
                  1u)
            << name;
    }
}

TEST_F(PlayerSavedGamesTest, SavedGamesListOnlyUnderTheirOwner)
{
    TTestProfile* ann = AddTestProfile(1, u"Ann");
    TTestProfile* bo = AddTestProfile(2, u"Bo");
    // The uid inside the file decides who owns a saved game, not the folder it lies in.
    WriteFile(SavedGamePath("ann", MondayMorning), SavedGameBytes(2));          // Bo's
    WriteFile(SavedGamePath("ann", MondayMorning + 10000), SavedGameBytes(99)); // nobody's: the first profile's
    WriteFile(SavedGamePath("bo", MondayMorning), SavedGameBytes(99));

    ASSERT_EQ(ann->RefreshSavedGames(), 0);
    ASSERT_EQ(ann->GetSavedGameCount(), 1);
    // No profile has uid 99, so the file counts as the first profile's, and that is Ann.
    EXPECT_EQ(ann->GetSavedGame(0)->id, MondayMorning + 10000);
    ASSERT_EQ(bo->RefreshSavedGames(), 0);
    // The same rule keeps uid 99 out of Bo's list: it counts as Ann's, so the log says 1 where 2
    // was expected.
    EXPECT_EQ(bo->GetSavedGameCount(), 0);
    const std::string prefix = "TPlayerProfile::RefreshSavedGames(): error: Invalid player profile uid ";
    EXPECT_EQ(LogLinesHolding(prefix + "(2, expected 1) while pre-loading.").size(), 1u);
    EXPECT_EQ(LogLinesHolding(prefix + "(1, expected 2) while pre-loading.").size(), 1u);
    // Files that were not listed stay.
    EXPECT_TRUE(std::filesystem::exists(SavedGamePath("ann", MondayMorning)));
    EXPECT_TRUE(std::filesystem::exists(SavedGamePath("bo", MondayMorning)));
}

TEST_F(PlayerSavedGamesTest, DeletingNeedsAFileThatMayBeDeleted)
{
    TTestProfile* ann = AddTestProfile(1, u"Ann");
    for (int i = 0; i < 3; ++i)
        WriteFile(SavedGamePath("ann", MondayMorning + i * 10000), SavedGameBytes(1));
    ASSERT_EQ(ann->RefreshSavedGames(), 0);
    ASSERT_EQ(ann->GetSavedGameCount(), 3);

    // Newest first: index 0 is the last written, index 2 the first.
    ASSERT_EQ(__SetFileAttributes(FileAttributeReadOnly, SavedGamePath("ann", MondayMorning + 20000).c_str()), 0);
    EXPECT_EQ(ann->DeleteSavedGame(0), 1);
    std::filesystem::remove(SavedGamePath("ann", MondayMorning));
    // A file that is already gone also counts as a failed delete, and its entry stays in the list
    // until a refresh.
    EXPECT_EQ(ann->DeleteSavedGame(2), 1);
    EXPECT_EQ(ann->GetSavedGameCount(), 3);
    EXPECT_EQ(LogLinesHolding("TPlayerProfile::DeleteSavedGame(): error: Error deleting saved game 'save/ann/").size(),
              2u);
    EXPECT_TRUE(std::filesystem::exists(SavedGamePath("ann", MondayMorning + 20000)));

    // Kept to show that the same object moves from index 2 to 1 when the entry before it is
    // removed.
    TPlayerSavedGame* last = ann->GetSavedGame(2);
    EXPECT_EQ(ann->DeleteSavedGame(1), 0);
    EXPECT_FALSE(std::filesystem::exists(SavedGamePath("ann", MondayMorning + 10000)));
    ASSERT_EQ(ann->GetSavedGameCount(), 2);
    EXPECT_EQ(ann->GetSavedGame(1), last);

    // Outside the list: a bad index.
    EXPECT_EQ(ann->DeleteSavedGame(2), 3);
    EXPECT_EQ(ann->DeleteSavedGame(-1), 3);
    EXPECT_EQ(ann->GetSavedGame(2), nullptr);
    EXPECT_EQ(ann->GetSavedGame(-1), nullptr);
    EXPECT_EQ(ann->GetSavedGameCount(), 2);
}

} // namespace
