// The load/save window and the saved-games list: saving returns to the
// game, the list shows the selected profile's saved games under a header,
// loading and continuing go through the fader, and deleting asks first.
#include "LoadSaveFixture.h"

#include "game/frontend/SavedGameCell.h"

#include <fstream>
#include <map>

namespace {

// These tests drive the load/save windows by clicks and compare the open dialogs, the profile's
// saved games, the files on disk and the level calls recorded in flow. SaveAt prepares saved
// games, and the list shows them newest first below a header, so row 1 is the latest save. Loading
// takes effect only after a fade, which is why tests run the menu for 2.5 s before they read
// flow.calls. The last tests need no window: they check the cell texts and level keys, and look up
// the screens' text ids in the language files.
TEST_F(LoadSaveScreensTest, TheWindowsAreBuiltWithSaveAndLoadDisabled)
{
    for (const char* name : {"LoadSave", "ButtonAxeLoadSave", "Profiles", "LoadGame", "Edit",
                             "ProfileInfoTotalTime", "ProfileInfoTotalLogCount", "ProfileInfoTotalGameCount"})
        EXPECT_NE(Item(name), nullptr) << name;
    EXPECT_FALSE(IsOn(LoadSaveButton("LoadSaveSave")));
    EXPECT_FALSE(IsOn(LoadSaveButton("LoadSaveLoad")));
    EXPECT_TRUE(IsOn(LoadSaveButton("LoadSaveLeaderboard")));
    EXPECT_TRUE(IsOn(LoadSaveButton("LoadSaveProfiles")));
    EXPECT_FALSE(IsOn(menu->loadGame.aSavedGameButton[0]));
    EXPECT_FALSE(IsOn(menu->loadGame.aSavedGameButton[1]));
}

TEST_F(LoadSaveScreensTest, SaveNeedsARunningGameAndLoadASavedGame)
{
    struct TCase
    {
        bool inGame;
        bool savedGame;
        bool selected;
        bool save;
        bool load;
    };
    // Saving depends on the running game and loading on a saved game, and the last case shows that
    // both also need a selected profile.
    const TCase cases[] = {
        {false, false, true, false, false}, {true, false, true, true, false}, {false, true, true, false, true},
        {true, true, true, true, true},     {true, true, false, false, false},
    };
    for (const TCase& entry : cases)
    {
        // The cases share one menu and one profile, so dialogs left by the case before are closed
        // and the window opens with the new state.
        while (menu->GetDialogDepth() > 0)
            menu->CloseDialog();
        if (entry.savedGame && profile->GetSavedGameCount() == 0)
            SaveAt(3);
        if (!entry.savedGame)
        {
            // Deleting index 0 repeatedly empties the list. The assertion also keeps the loop from
            // running forever when a deletion fails, since the count would then never drop.
            while (profile->GetSavedGameCount() > 0)
                ASSERT_EQ(profile->DeleteSavedGame(0), 0);
        }
        // A selectedUid of 0 stands for no selected profile.
        profiles->GetSettings()->selectedUid = entry.selected ? profile->uid : 0;
        flow.inGame = entry.inGame;
        OpenLoadSave();
        EXPECT_EQ(IsOn(LoadSaveButton("LoadSaveSave")), entry.save) << entry.inGame << entry.savedGame;
        EXPECT_EQ(IsOn(LoadSaveButton("LoadSaveLoad")), entry.load) << entry.inGame << entry.savedGame;
    }
}

TEST_F(LoadSaveScreensTest, SavingWritesTheSaveAndReturnsToTheGameAtOnce)
{
    flow.inGame = true;
    menu->ShowMenu(TMenuView::Menu, TMenuSwitch::Unforced);
    OpenLoadSave();
    ASSERT_EQ(OpenDialogs(), (std::vector<std::string>{"LoadSave"}));
    ClickButton(LoadSaveButton("LoadSaveSave"));
    EXPECT_TRUE(OpenDialogs().empty());
    // The game's clock runs at full speed as soon as the click returns, before the menu has had
    // time to go.
    EXPECT_FLOAT_EQ(timer->GetScale(), 1.0f);
    Run(1.0f);
    EXPECT_FALSE(Visible("MainUI"));
    // The profile's list and the disk are checked separately, as either could be updated without
    // the other.
    EXPECT_EQ(profile->GetSavedGameCount(), 1);
    EXPECT_EQ(SaveFileCount(u"Ann"), 1);
    // The HUD's notice says so for its 4 s.
    EXPECT_TRUE(Visible("WarningBG"));
    EXPECT_STREQ(Item("InfoLabel")->text.c_str(), "HUDGameSaved");
    // Together with the second already run this makes 5.5 s, past the end of the notice.
    Run(4.5f);
    EXPECT_FALSE(Visible("WarningBG"));
}

TEST_F(LoadSaveScreensTest, AFailedSaveStaysInTheMenuAndShowsSaveFailed)
{
    // This makes the save fail and has to come before the click. The menu then stays up with the
    // error above the load/save window, and the profile gains no entry.
    RegisterSavedGames(false);
    flow.inGame = true;
    menu->ShowMenu(TMenuView::Menu, TMenuSwitch::Unforced);
    OpenLoadSave();
    ClickButton(LoadSaveButton("LoadSaveSave"));
    EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{"LoadSave", "SaveFailed"}));
    EXPECT_TRUE(Visible("MainUI"));
    EXPECT_EQ(profile->GetSavedGameCount(), 0);
}

TEST_F(LoadSaveScreensTest, TheListHasAHeaderAndARowPerSavedGameAndOnlyGameRowsEnableTheButtons)
{
    SaveAt(3);
    SaveAt(-8);
    OpenWindow("LoadSaveLoad");
    TUIGrid* grid = menu->loadGame.pSavedGamesGrid;
    ASSERT_EQ(OpenDialogs(), (std::vector<std::string>{"LoadSave", "LoadGame"}));
    EXPECT_EQ(grid->rowCount, 3);
    struct TCase
    {
        int row;
        bool enabled;
    };
    // Two saves and the header make rows 0 to 2. Row 3 is one past the end and -1 is no selection;
    // neither may enable the buttons, nor may the header.
    for (const TCase& entry : {TCase{0, false}, TCase{1, true}, TCase{2, true}, TCase{3, false}, TCase{-1, false}})
    {
        grid->SetSelectedRow(entry.row);
        EXPECT_EQ(IsOn(menu->loadGame.aSavedGameButton[0]), entry.enabled) << entry.row;
        EXPECT_EQ(IsOn(menu->loadGame.aSavedGameButton[1]), entry.enabled) << entry.row;
    }
    // The newest comes first.
    ASSERT_NE(menu->GetSavedGameOfRow(1), nullptr);
    // The game saved last, at level -8, is in row 1, and the one from level 3 is in row 2.
    EXPECT_EQ(menu->GetSavedGameOfRow(1)->levelCode, -8);
    EXPECT_EQ(menu->GetSavedGameOfRow(3), nullptr);
}

TEST_F(LoadSaveScreensTest, WithoutASelectedProfileTheListHasNoRowsAndTheActionsDoNothing)
{
    SaveAt(3);
    // The save is made first and the profile deselected afterwards, so a file exists that the
    // actions below could wrongly delete or load.
    profiles->GetSettings()->selectedUid = 0;
    OpenWindow("LoadSaveLeaderboard");
    // The load button is disabled without a selected profile, so the window is opened by its name.
    menu->ShowDialog(TName("LoadGame"));
    Run(0.5f);
    EXPECT_EQ(menu->loadGame.pSavedGamesGrid->rowCount, 0);
    // The field is written directly, so the handlers meet a selected row that the empty list does
    // not have.
    menu->loadGame.pSavedGamesGrid->selectedRow = 1;
    menu->loadGame.OnDeleteGameConfirmed(nullptr);
    menu->loadGame.OnLoadSelectedGame(nullptr);
    // Three seconds outlast the fade, so a load begun by mistake would show up in flow.calls.
    Run(3.0f);
    EXPECT_EQ(SaveFileCount(u"Ann"), 1);
    EXPECT_TRUE(flow.calls.empty());
    EXPECT_FALSE(IsOn(menu->loadGame.aSavedGameButton[0]));
}

TEST_F(LoadSaveScreensTest, DeletingAsksAndRemovesTheFileAndTheRow)
{
    SaveAt(3);
    SaveAt(4);
    OpenWindow("LoadSaveLoad");
    TUIGrid* grid = menu->loadGame.pSavedGamesGrid;
    // Row 2 is the older save, from level 3; deleting it has to leave level 4 in row 1.
    grid->SetSelectedRow(2);
    // Button 0 deletes and button 1 loads. The click only opens the question; the file goes when
    // that is confirmed.
    ClickButton(menu->loadGame.aSavedGameButton[0]);
    ASSERT_EQ(OpenDialogs().back(), "GameDeleteConfirm");
    PressCaption("GameDeleteConfirm", "ContinueAnyway");
    Run(0.5f);
    EXPECT_EQ(SaveFileCount(u"Ann"), 1);
    EXPECT_EQ(grid->rowCount, 2);
    // The selection moved up to the last row that remains.
    EXPECT_EQ(grid->selectedRow, 1);
    EXPECT_EQ(menu->GetSavedGameOfRow(1)->levelCode, 4);
    // A confirmation on the header deletes nothing.
    grid->SetSelectedRow(0);
    // The handler is called directly because the button is disabled on the header row, so the
    // handler has to check the row itself.
    menu->loadGame.OnDeleteGameConfirmed(nullptr);
    EXPECT_EQ(SaveFileCount(u"Ann"), 1);
}

TEST_F(LoadSaveScreensTest, LoadingFadesLeavesTheLevelAndJoinsTheSavedOne)
{
    SaveAt(3);
    SaveAt(5);
    OpenWindow("LoadSaveLoad");
    // Row 2 holds the older save, level 3, so the test would notice if the newest were loaded
    // whatever the selection.
    menu->loadGame.pSavedGamesGrid->SetSelectedRow(2);
    ClickButton(menu->loadGame.aSavedGameButton[1]);
    EXPECT_EQ(menu->showMenuAfterRebuild, 0);
    Run(2.5f);
    // The order matters: the running level is left before the saved one is joined.
    EXPECT_EQ(flow.calls, (std::vector<std::string>{"LeaveLevel", "JoinLevel"}));
    ASSERT_NE(flow.joined, nullptr);
    EXPECT_EQ(flow.joined->levelCode, 3);
    EXPECT_TRUE(OpenDialogs().empty());
}

// A saved game that disappeared between the choice and the fade is a
// failed load, never a read past the list.
TEST_F(LoadSaveScreensTest, ASavedGameGoneBeforeTheFadeEndsInLoadFailed)
{
    SaveAt(3);
    OpenWindow("LoadSaveLoad");
    menu->loadGame.pSavedGamesGrid->SetSelectedRow(1);
    ClickButton(menu->loadGame.aSavedGameButton[1]);
    // The deletion falls between the click and the end of the fade, so the choice was valid when
    // made and no longer is when the load happens.
    ASSERT_EQ(profile->DeleteSavedGame(0), 0);
    Run(2.5f);
    // Not even LeaveLevel is called: the saved game is looked up before the current level is given
    // up.
    EXPECT_TRUE(flow.calls.empty());
    EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{"LoadFailed"}));
    EXPECT_TRUE(Visible("MainUI"));
}

TEST_F(LoadSaveScreensTest, ContinueLoadsTheNewestSaveOnceAndThenFollowsTheRunningGame)
{
    SaveAt(3);
    SaveAt(7);
    Run(0.2f);
    ASSERT_FALSE(menu->mainMenu.pMainContinue->IsDisabled());
    ClickMain("MainContinue");
    Run(2.5f);
    EXPECT_EQ(flow.calls, (std::vector<std::string>{"LeaveLevel", "JoinLevel"}));
    ASSERT_NE(flow.joined, nullptr);
    EXPECT_EQ(flow.joined->levelCode, 7);
    EXPECT_EQ(menu->showMenuAfterRebuild, 0);
    // The first load's calls are cleared so that anything found afterwards comes from the second
    // Continue, which must not load the save again.
    flow.calls.clear();
    menu->mainMenu.OnContinue(nullptr);
    Run(2.5f);
    EXPECT_TRUE(flow.calls.empty());
}

TEST_F(LoadSaveScreensTest, TheCellsShowDateTimeLevelCountsTimeAndGameType)
{
    TFernhollowSavedGame saved;
    // The date and time columns come from the id, a file time: the date is written day first, and
    // both are padded with zeros, so 8:05:09 becomes "08:05:09".
    saved.id = FileTimeOf(2012, 2, 1, 8, 5, 9);
    saved.levelCode = -8;
    saved.parameters.gametype = 0;
    saved.parameters.treecount = 3;
    saved.parameters.targettrees = 10;
    saved.parameters.logcount = 4;
    saved.parameters.targetlogs = 12;
    saved.parameters.elapsedtime = 75.0f;
    auto text = [&](int column, int row, int selected) {
        const TUIGridCell cell{column, row, 100.0f, 50.0f, 80.0f, 34.0f, selected};
        // Row 0 is the header and has no saved game, hence the null. The same null on a row below
        // the header gives an empty cell, as the end of this test checks.
        const TLeaderboardCellText shown = GetSavedGameCellText(cell, row == 0 ? nullptr : &saved, 0);
        return shown;
    };
    auto wide = [](const char* s) { return std::u16string(s, s + strlen(s)); };
    EXPECT_EQ(text(0, 1, 0).text, wide("01.02.2012"));
    EXPECT_EQ(text(1, 1, 0).text, wide("08:05:09"));
    EXPECT_STREQ(text(2, 1, 0).textId.asChar(), "LevelBonus8Title");
    // Trees come before logs, each as the count reached over its target: 3 of 10 trees and 4 of 12
    // logs.
    EXPECT_EQ(text(3, 1, 0).text, wide("3/10+4/12"));
    EXPECT_EQ(text(4, 1, 0).text, wide(FormatGameTime(75.0f).c_str()));
    EXPECT_STREQ(text(5, 1, 0).textId.asChar(), "GameTypeQuantity");
    // Numbers end 8 units inside the cell's right edge; names start 8 in.
    EXPECT_FLOAT_EQ(text(0, 1, 0).x, 172.0f);
    EXPECT_EQ(text(0, 1, 0).alignment, 2);
    EXPECT_FLOAT_EQ(text(2, 1, 0).x, 108.0f);
    // Grey text unless selected, the level name always white.
    EXPECT_EQ(text(0, 1, 0).color.r, GameMenuStyle::TextGrey.r);
    EXPECT_EQ(text(0, 1, 1).color.r, 1.0f);
    EXPECT_EQ(text(2, 1, 0).color.r, 1.0f);
    const char* headers[] = {"GridHeaderDate",     "GridHeaderTime",      "GridHeaderLevelName",
                             "GridHeaderLogCount", "GridHeaderTimeSpent", "GridHeaderGameType"};
    for (int column = 0; column < 6; ++column)
    {
        EXPECT_STREQ(text(column, 0, 0).textId.asChar(), headers[column]);
        EXPECT_FLOAT_EQ(text(column, 0, 0).fontSize, 23.5f);
    }
    const TUIGridCell past{0, 3, 0.0f, 0.0f, 80.0f, 34.0f, 0};
    EXPECT_TRUE(GetSavedGameCellText(past, nullptr, 0).IsEmpty());
}

TEST_F(LoadSaveScreensTest, TheLevelKeyNamesBonusAndTutorialLevels)
{
    // A negative code is a bonus level numbered without its sign, so -4 gives "LevelBonus4Title".
    // Codes 21 and 24 keep their number and get the tutorial ending.
    const std::map<int, std::string> keys = {
        {3, "Level3Title"}, {-4, "LevelBonus4Title"}, {-12, "LevelBonus12Title"}, {21, "Level21TutorialTitle"},
        {24, "Level24TutorialTitle"}};
    for (const auto& [code, key] : keys)
        EXPECT_STREQ(SavedGameLevelKey(code).asChar(), key.c_str()) << code;
}

// Every text the load/save, saved-games and profiles windows and their
// dialogs show, in every shipped language.
TEST_F(LoadSaveScreensTest, EveryTextIdOfTheScreensExistsInEachLanguage)
{
    std::vector<std::string> ids = {"LoadSave", "LoadSaveSave", "LoadSaveLoad", "LoadSaveLeaderboard",
                                    "LoadSaveProfiles", "Profiles", "LoadGame", "New", "Delete", "Rename", "Select",
                                    "Load", "Back", "ProfileInfoTotalTime", "ProfileInfoTotalLogCount",
                                    "ProfileInfoTotalGameCount", "GridHeaderDate", "GridHeaderTime",
                                    "GridHeaderLevelName", "GridHeaderLogCount", "GridHeaderTimeSpent",
                                    "GridHeaderGameType", "ContinueAnyway", "Reconsider", "TooBad"};
    // Each dialog needs two texts, its own name for the message and the name with "Title" added
    // for the heading.
    for (const char* dialog : {"GameDeleteConfirm", "GameDeleteFailed", "SaveFailed", "ProfilesNewFail",
                               "ProfilesDeleteConfirm", "ProfilesDeleteFail", "ProfilesRenameFailDuplicate",
                               "ProfilesRenameFailDisk", "ProfilesSelectFail", "LoadFailed"})
    {
        ids.emplace_back(dialog);
        ids.push_back(std::string(dialog) + "Title");
    }
    for (int code : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -4, -8, -12, 21, 22, 23, 24})
        ids.emplace_back(SavedGameLevelKey(code).asChar());
    // The range takes in -1, so the name returned for that type needs a translation too.
    for (int type = -1; type <= 10; ++type)
        ids.emplace_back(TGameParameters::GameTypeName(type).asChar());
    // The folder is found from this source file's path as compiled, three levels up, so the source
    // tree has to be present when the test runs.
    const std::filesystem::path folder = std::filesystem::path(__FILE__).parent_path() / "../../../content/lang";
    int languages = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder))
    {
        ++languages;
        std::map<std::string, bool> found;
        std::ifstream lines(file.path());
        // The key is the part before the first " = ", so "Back = Return" gives "Back". A line
        // without that separator is kept whole as a key, which does no harm to the lookup.
        for (std::string line; std::getline(lines, line);)
            found[line.substr(0, line.find(" = "))] = true;
        // Looking up a missing id in the map adds it as false, which fails the expectation and
        // names the language file and the id.
        for (const std::string& id : ids)
            EXPECT_TRUE(found[id]) << file.path().filename() << " has no " << id;
    }
    // With no files in the folder the loop would check nothing and the test would pass, so at
    // least one language is required.
    EXPECT_GT(languages, 0);
}

} // namespace
