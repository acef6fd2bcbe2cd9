/*
 * Checks how player names become paths: case folding, which names may be folders, and where
 * profiles and saved games end up on disk. The plain tests call the path functions directly, while
 * the fixture tests go through a profile's save, load, refresh and delete calls and compare
 * snapshots of the folder tree. A changed save folder is set back by the fixture afterwards.
 */
#include "PlayerFixture.h"

#include "qgame/player/PlayerPaths.h"

#include <gtest/gtest.h>

namespace {

using namespace PlayerTesting;
using PlayerPathsTest = PlayerTest;

TEST(PlayerPaths, CaseFoldsTheSameInEveryLocale)
{
    // The pairs cover different distances between cases: Latin-1 capitals lie 0x20 below their
    // small letters, U+0100 and U+0141 just one below, and U+0178 folds down to U+00FF. The
    // multiplication sign U+00D7 sits among the capitals but must stay, as adding 0x20 would make
    // it the division sign.
    const std::pair<char16_t, char16_t> cases[] = {
        {u'A', u'a'},           {u'z', u'z'},           {u'0', u'0'},           {u'\u00C4', u'\u00E4'},
        {u'\u00D7', u'\u00D7'}, {u'\u00DE', u'\u00FE'}, {u'\u0100', u'\u0101'}, {u'\u0141', u'\u0142'},
        {u'\u0178', u'\u00FF'}, {u'\u017D', u'\u017E'}, {u'\u03A9', u'\u03C9'}, {u'\u0401', u'\u0451'},
        {u'\u0416', u'\u0436'}, {u'\uFF21', u'\uFF41'}, {u'\u4E2D', u'\u4E2D'},
    };
    for (const auto& [unit, folded] : cases)
        EXPECT_EQ(PlayerPaths::FoldCase(unit), folded) << static_cast<int>(unit);
    EXPECT_TRUE(PlayerPaths::EqualIgnoringCase(u"\u00C4nne", u"\u00E4NNE"));
    // A name that merely begins with the other is not equal to it.
    EXPECT_FALSE(PlayerPaths::EqualIgnoringCase(u"Ann", u"Anna"));
}

TEST(PlayerPaths, OnlySafeNamesAreFolders)
{
    for (const char16_t* name : {u"Ann", u"a b", u"x.y", u"...", u"\u00C4"})
        EXPECT_TRUE(PlayerPaths::IsFolderName(name)) << PlayerPaths::Utf8(name);
    // The limit is 31 units: 31 pass and 32 are refused.
    const std::u16string longest(31, u'a');
    EXPECT_TRUE(PlayerPaths::IsFolderName(longest.c_str()));
    const std::u16string tooLong(32, u'a');
    EXPECT_FALSE(PlayerPaths::IsFolderName(tooLong.c_str()));
    // Refused are the empty name, the two dot names, separators, the drive colon, wildcards,
    // quotes, angle brackets, the pipe and control characters. Three dots pass above because only
    // "." and ".." refer to other folders.
    for (const char16_t* name : {u"", u".", u"..", u"a/b", u"a\\b", u"c:d", u"a*", u"a?", u"a\"", u"a<", u"a>",
                                 u"a|", u"a\tb", u"\u001F"})
        EXPECT_FALSE(PlayerPaths::IsFolderName(name)) << PlayerPaths::Utf8(name);
}

TEST_F(PlayerPathsTest, NamesThatAreNoFolderTouchNoFile)
{
    // Decoys where an unchecked name would reach: the folder above the save
    // folder, the save folder itself and a folder beside it.
    const std::string game = std::to_string(MondayMorning) + ".save";
    // Each decoy carries the frozen clock's file name and owner uid 1, the uid of the profile
    // below, so neither name nor owner gives a reason to pass it over.
    WriteFile(Root() / game, SavedGameBytes(1));
    WriteFile(Root() / "save" / game, SavedGameBytes(1));
    WriteFile(Root() / "save" / "a" / game, SavedGameBytes(1));
    WriteFile(Root() / "save" / "c:d" / game, SavedGameBytes(1));
    WriteFile(Root() / "x" / game, SavedGameBytes(1));
    const std::vector<std::string> before = Snapshot(Root());

    for (const char16_t* name : {u"..", u".", u"", u"a/b", u"..\\x", u"c:d"})
    {
        const std::string text = PlayerPaths::Utf8(name);
        manager->profiles.Clear();
        TTestProfile* profile = AddTestProfile(1, name);
        EXPECT_EQ(profile->SaveGame(0), nullptr) << text;
        EXPECT_EQ(profile->RefreshSavedGames(), 0) << text;
        EXPECT_EQ(profile->GetSavedGameCount(), 0) << text;

        // The game is put into the list by hand because the refresh finds none. Its id matches the
        // decoys' file names, so a load or delete with an unchecked path would hit one.
        auto* savedGame = new TTestSavedGame;
        savedGame->id = MondayMorning;
        savedGame->owner = profile;
        profile->savedGames.Add(savedGame);
        EXPECT_EQ(profile->LoadGame(savedGame, 0), 1) << text;
        EXPECT_FALSE(savedGame->loaded) << text;
        EXPECT_EQ(profile->DeleteSavedGame(0), 1) << text;
        // A refused delete also keeps the list entry, so list and disk do not drift apart.
        EXPECT_EQ(profile->GetSavedGameCount(), 1) << text;
        EXPECT_EQ(Snapshot(Root()), before) << text;
        delete profile;
    }
    // Drops the pointer to the profile deleted in the last pass before TearDown deletes the
    // manager.
    manager->profiles.Clear();
    // The quotes in the message matter: '..' does not match the lines for '.' or '..\x', so
    // exactly one line per call is expected.
    for (const char* call : {"SaveGame", "LoadGame", "RefreshSavedGames", "DeleteSavedGame"})
        EXPECT_EQ(LogLinesHolding(std::string("TPlayerProfile::") + call +
                                  "(): error: Player profile name '..' can not name a folder.")
                      .size(),
                  1u)
            << call;
}

TEST_F(PlayerPathsTest, AProfileKeepsEverythingInItsLowerCaseFolder)
{
    TTestProfile* alice = AddTestProfile(1, u"Alice");
    ASSERT_NE(alice->SaveGame(0), nullptr);
    ASSERT_EQ(alice->RefreshSavedGames(), 0);
    ASSERT_EQ(alice->GetSavedGameCount(), 1);
    EXPECT_EQ(alice->GetSavedGame(0)->Load(0), 0);
    // The snapshot holds the folder and one file with its bytes, which proves that nothing was
    // written under "Alice" or anywhere else in the save folder.
    EXPECT_EQ(Snapshot(Root() / "save"),
              std::vector<std::string>({"alice", "alice/" + std::to_string(MondayMorning) + ".save:" +
                                                     SavedGameBytes(1)}));
    EXPECT_EQ(alice->DeleteSavedGame(0), 0);
    // Deleting the last game leaves the empty profile folder in place.
    EXPECT_EQ(Snapshot(Root() / "save"), std::vector<std::string>({"alice"}));
    EXPECT_EQ(PlayerPaths::Utf8(PlayerPaths::ProfileFile(u"Alice")), "save/alice/alice.profile");
}

TEST_F(PlayerPathsTest, TheSaveFolderKeepsItsCaseAndExpandsItsReferences)
{
    SetSaveFolder("Save Dir");
    TTestProfile* alice = AddTestProfile(1, u"Alice");
    ASSERT_NE(alice->SaveGame(0), nullptr);
    EXPECT_TRUE(std::filesystem::exists(Root() / "Save Dir" / "alice" / (std::to_string(MondayMorning) + ".save")));
    EXPECT_FALSE(std::filesystem::exists(Root() / "save dir"));

    // The variable must exist before the folder is read: $(place)\Games then becomes Field/Games,
    // with the backslash turned into a slash. Only the profile's part of the path is lower-cased.
    commands->SetEnvironment(TName("place", 1), TName("Field", 1));
    SetSaveFolder("$(place)\\Games");
    EXPECT_EQ(PlayerPaths::Utf8(PlayerPaths::SaveFolder()), "Field/Games");
    EXPECT_EQ(PlayerPaths::Utf8(PlayerPaths::SavedGameFile(u"\u00C4nne", 12)), "Field/Games/\u00E4nne/12.save");
    EXPECT_EQ(PlayerPaths::Utf8(PlayerPaths::SaveFolderFile(u"game.settings")), "Field/Games/game.settings");
}

} // namespace
