// The "NewGame" window: which levels are open, the choice of free play, the
// start of a level behind the fader and the chain of levels.
#include "MenuScreensFixture.h"

#include <gtest/gtest.h>

namespace {

// Kept in menu order, because the tests compare it as a whole with the list of enabled planks.
const std::vector<std::string> AllTutorials = {"LevelTutorial1Title", "LevelTutorial2Title", "LevelTutorial3Title",
                                               "LevelTutorial4Title"};

// LevelIds(3) gives Level1Title to Level3Title, the list expected when the first three levels are
// open; a count of 0 gives an empty list.
std::vector<std::string> LevelIds(int count)
{
    std::vector<std::string> ids;
    for (int i = 1; i <= count; ++i)
        ids.push_back("Level" + std::to_string(i) + "Title");
    return ids;
}

// Drives the window from choosing a level to the recorded "LeaveLevel" and "StartLevel" calls. A
// test picks a plank, runs the fade with Fade() and compares flow.calls; LevelReady() then clears
// the fader so that another case can start. What is open depends on the profile's highestLevel and
// on flow.allLevelsOpen, which are set before the window is opened or refreshed.
class GameMenuNewGameTest : public GameMenuScreensTest
{
protected:
    // The fade to black and the start behind it.
    void Fade() { Run(2.5f); }
    // What the level flow does once the level is ready.
    void LevelReady()
    {
        menu->HideFader();
        Run(3.5f);
    }
    std::vector<std::string> StartLines()
    {
        // Matches the start of the log message word for word; the callers check the level number
        // and the kind of game that follow it.
        return LogLinesHolding("TGameMenuManager::OnNewGameFinallyStart(): Starting new game at level ");
    }
};

TEST_F(GameMenuNewGameTest, AFreshProfileOpensLevelOneAndTheTutorialsOnly)
{
    ClickMain("MainNewGame");
    EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{"NewGame"}));
    EXPECT_EQ(Enabled(Tutorials), AllTutorials);
    EXPECT_EQ(Enabled(Levels), LevelIds(1));
    EXPECT_TRUE(Enabled(Bonus).empty());
    for (int i : {Tutorials, Levels, Bonus})
        EXPECT_TRUE(Menu(i)->IsVisible()) << i;
}

TEST_F(GameMenuNewGameTest, TheHighestLevelOpensTheNextLevelAndTheBonusLevelsItUnlocks)
{
    struct TCase
    {
        int highest;
        int levels;
        std::vector<std::string> bonus;
    };
    // One level beyond the highest is open, up to 12: 3 opens 4 levels, while 13 opens 12 and not
    // 14. A bonus level opens once its own number is reached, so bonus 8 is shut at 7 and open at
    // 8.
    const TCase cases[] = {
        {3, 4, {}},
        {7, 8, {"LevelBonus4Title"}},
        {8, 9, {"LevelBonus4Title", "LevelBonus8Title"}},
        {13, 12, {"LevelBonus4Title", "LevelBonus8Title", "LevelBonus12Title"}},
    };
    for (const TCase& c : cases)
    {
        profile->highestLevel = c.highest;
        // Calling the handler directly works out the open levels again for the new value, without
        // a trip through the main menu.
        menu->mainMenu.OnNewGame(nullptr);
        EXPECT_EQ(Enabled(Levels), LevelIds(c.levels)) << c.highest;
        EXPECT_EQ(Enabled(Bonus), c.bonus) << c.highest;
    }
}

TEST_F(GameMenuNewGameTest, TheAllLevelsFlagOpensEveryLevelButNotAfterATutorial)
{
    flow.allLevelsOpen = true;
    menu->mainMenu.OnNewGame(nullptr);
    EXPECT_EQ(Enabled(Levels), LevelIds(12));
    EXPECT_EQ(Enabled(Bonus).size(), 3u);
    menu->CloseDialog();
    // Back from a tutorial the window follows the profile.
    menu->DoShowNewGameMenu(0);
    EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{"NewGame"}));
    EXPECT_EQ(Enabled(Levels), LevelIds(1));
}

// In the levels' three columns the axe at any level stands clear of the
// planks of the column to its left, level with its own plank's middle.
TEST_F(GameMenuNewGameTest, TheAxeAtALevelTouchesNoOtherPlank)
{
    // Opens the whole list so that the axe can be tried at planks in all three columns.
    flow.allLevelsOpen = true;
    ClickMain("MainNewGame");
    Run(0.5f);
    TUIMenu* levels = Menu(Levels);
    const TUIItem* marker = menu->aMarker[1].marker;
    ASSERT_NE(marker, nullptr);
    // The marker's position is relative to its parent while the planks are compared by absolute
    // position, so the parent's origin is added. A marker without a parent needs no shift.
    const TVector origin = marker->pParent ? marker->pParent->absolutePosition : TVector(0.0f, 0.0f, 0.0f, 1.0f);
    for (int current = 0; current < levels->GetChildCount(); ++current)
    {
        levels->SelectItem(levels->GetChild(current));
        const TUIItem* plank = levels->GetChild(current);
        const float left = origin.x + marker->position.x, top = origin.y + marker->position.y;
        EXPECT_FLOAT_EQ(top + marker->size.y / 2.0f, plank->absolutePosition.y + plank->size.y / 2.0f) << current;
        for (int other = 0; other < levels->GetChildCount(); ++other)
        {
            const TUIItem* item = levels->GetChild(other);
            const bool apart = left + marker->size.x <= item->absolutePosition.x ||
                               item->absolutePosition.x + item->size.x <= left ||
                               top + marker->size.y <= item->absolutePosition.y ||
                               item->absolutePosition.y + item->size.y <= top;
            EXPECT_TRUE(other == current || apart) << "the axe at level " << current + 1 << " touches level "
                                                   << other + 1;
        }
    }
}

// A level already reached offers free play; a new one, a tutorial and a
// bonus level start at once as regular games.
TEST_F(GameMenuNewGameTest, OnlyALevelAlreadyReachedOffersFreePlay)
{
    struct TCase
    {
        int menuIndex;
        int position;
        bool offered;
        const char* started;
    };
    // Positions count from 0. Levels position 4 is level 5, already reached at 7, so free play is
    // offered and nothing starts yet. Position 7 is level 8, which is new. Tutorial position 1
    // starts as code 22, and the first bonus level as -4.
    const TCase cases[] = {
        {Levels, 4, true, nullptr},
        {Levels, 7, false, "StartLevel 8 0"},
        {Tutorials, 1, false, "StartLevel 22 0"},
        {Bonus, 0, false, "StartLevel -4 0"},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.menuIndex) + "/" + std::to_string(c.position));
        profile->highestLevel = 7;
        flow.calls.clear();
        Choose(c.menuIndex, c.position);
        // Comparing the two truth values checks both directions: the dialog must appear when
        // offered and stay away otherwise.
        EXPECT_EQ(menu->GetTopDialog() == Item("ChooseFreePlay"), c.offered);
        // The choice alone sets this to 0, even while the free play question is still open.
        EXPECT_EQ(menu->showMenuAfterRebuild, 0);
        Fade();
        if (c.started)
            EXPECT_EQ(flow.calls, (std::vector<std::string>{"LeaveLevel", c.started}));
        else
            EXPECT_TRUE(flow.calls.empty());
        // Brings the menu back to its starting state, since the next case begins from the main
        // menu again.
        while (menu->GetDialogDepth() > 0)
            menu->CloseDialog();
        menu->ShowMenu(TMenuView::Menu, TMenuSwitch::Forced);
        LevelReady();
    }
}

TEST_F(GameMenuNewGameTest, FreePlayAndRegularStartTheLevelBehindTheFader)
{
    profile->highestLevel = 7;
    Choose(Levels, 4);
    Run(0.5f);
    PressCaption("ChooseFreePlay", "FreePlay");
    // The window gives way at once, while the level itself starts only behind the fader.
    EXPECT_FALSE(Menu(Levels)->IsVisible());
    EXPECT_TRUE(menu->pFader->IsFading());
    Fade();
    ASSERT_EQ(StartLines().size(), 1u);
    // The closing quote in the searched text makes sure that nothing follows the kind of game in
    // the message.
    EXPECT_NE(StartLines()[0].find("Starting new game at level 5. (Free Play)\""), std::string::npos);
    EXPECT_EQ(flow.calls, (std::vector<std::string>{"LeaveLevel", "StartLevel 5 1"}));
    EXPECT_EQ(menu->GetDialogDepth(), 0);
    EXPECT_FALSE(Visible("MainUI"));
}

TEST_F(GameMenuNewGameTest, ATutorialLogsItsNumberAsARegularGame)
{
    Choose(Tutorials, 1);
    Fade();
    ASSERT_EQ(StartLines().size(), 1u);
    // The log counts tutorials from 1, so this one reads as level 2 although the level flow
    // receives code 22.
    EXPECT_NE(StartLines()[0].find("Starting new game at level 2. (Regular)\""), std::string::npos);
}

TEST_F(GameMenuNewGameTest, ChoosingALevelInAGameAsksFirstAndReconsiderReturnsToTheWindow)
{
    // A running game is what brings up the confirmation; without one the same click starts level 1
    // directly.
    flow.inGame = true;
    Choose(Levels, 0);
    EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{"NewGame", "NewGameConfirm"}));
    EXPECT_FALSE(Menu(Levels)->IsVisible());
    Run(0.5f);
    PressCaption("NewGameConfirm", "Reconsider");
    // Reconsider takes away the confirmation alone, and the three menus hidden beneath it come
    // back.
    EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{"NewGame"}));
    for (int i : {Tutorials, Levels, Bonus})
        EXPECT_TRUE(Menu(i)->IsVisible()) << i;
    EXPECT_TRUE(flow.calls.empty());

    ClickButton(MenuButton(Levels, 0));
    Run(0.5f);
    // The second answer goes through: the running level is left before the chosen one starts.
    PressCaption("NewGameConfirm", "ContinueAnyway");
    Fade();
    EXPECT_EQ(flow.calls, (std::vector<std::string>{"LeaveLevel", "StartLevel 1 0"}));
}

TEST_F(GameMenuNewGameTest, TheChainLeadsThroughTheBonusLevelsToTheEnd)
{
    // A negative number is a bonus level: 4 leads to -4 and that one back to 5. Level 11 goes to
    // -12 and not to 12, and both 12 and -12 lead to 666, the end of the chain.
    const std::pair<int, int> links[] = {{1, 2},   {4, -4}, {-4, 5},     {8, -8},
                                         {-8, 9}, {11, -12}, {12, 666}, {-12, 666}};
    for (const auto& [finished, next] : links)
        EXPECT_EQ(TGameMenuManager::NextLevel(finished), next) << finished;
}

TEST_F(GameMenuNewGameTest, FinishingALevelStartsTheNextOneAndLevelElevenOpensTheLastBonus)
{
    struct TCase
    {
        int finished;
        const char* started;
        int highest;
    };
    // Finishing 4 or its bonus level leaves the highest level at 4. Finishing 11 raises it to 13,
    // which is enough to open bonus level 12.
    const TCase cases[] = {{4, "StartLevel -4 0", 4}, {-4, "StartLevel 5 0", 4}, {11, "StartLevel -12 0", 13}};
    for (const TCase& c : cases)
    {
        // Set afresh for each case, so that the 13 from level 11 or an earlier value cannot decide
        // the result.
        profile->highestLevel = 4;
        // The finished level is read from this shared game state, so it must be set before
        // OnLevelFinished is called.
        TGameState::Program().levelCode = c.finished;
        flow.calls.clear();
        menu->OnLevelFinished(nullptr);
        Fade();
        EXPECT_EQ(flow.calls, (std::vector<std::string>{"LeaveLevel", c.started})) << c.finished;
        EXPECT_EQ(profile->highestLevel, c.highest) << c.finished;
        LevelReady();
    }
}

// The last levels, and any level of a multiplayer session, return to the
// main menu.
TEST_F(GameMenuNewGameTest, TheEndOfTheChainAndAMultiplayerSessionReturnToTheMenu)
{
    struct TCase
    {
        int finished;
        int session;
    };
    // Level 3 is not the end of the chain; the session value of 1 is what sends it back to the
    // menu.
    for (const TCase& c : {TCase{12, 0}, TCase{-12, 0}, TCase{3, 1}})
    {
        // Starts from the game view, as otherwise the main menu would already be visible and the
        // last check would prove nothing.
        menu->ShowMenu(TMenuView::Game, TMenuSwitch::Forced);
        Run(1.0f);
        TGameState::Program().levelCode = c.finished;
        menu->multiplayerSession = c.session;
        flow.calls.clear();
        menu->OnLevelFinished(nullptr);
        Fade();
        EXPECT_EQ(flow.calls, (std::vector<std::string>{"LeaveLevel"})) << c.finished;
        // The session ends with the level, so the next game follows the ordinary chain again.
        EXPECT_EQ(menu->multiplayerSession, 0);
        Run(3.5f);
        EXPECT_TRUE(Visible("MainUI")) << c.finished;
    }
}

TEST_F(GameMenuNewGameTest, AFinishedTutorialLeavesAndReopensTheNewGameWindow)
{
    menu->ShowMenu(TMenuView::Game, TMenuSwitch::Forced);
    TGameState::Program().levelCode = 22;
    menu->ShowDialog(TName("TutorialCompleted"));
    Run(0.5f);
    PressCaption("TutorialCompleted", "BackToMainMenu");
    // The level is left at the button press, before the fade, and no new level is started. The New
    // Game window opens during the fade, and the main menu is checked once more time has passed.
    EXPECT_EQ(flow.calls, (std::vector<std::string>{"LeaveLevel"}));
    Fade();
    EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{"NewGame"}));
    Run(3.5f);
    EXPECT_TRUE(Visible("MainUI"));
}

TEST_F(GameMenuNewGameTest, RestartRepeatsTheRunningLevelWithItsFreePlay)
{
    menu->ShowMenu(TMenuView::Game, TMenuSwitch::Forced);
    // Restart combines two sources: the level number from the game state and free play from the
    // level flow, giving "StartLevel 6 1".
    TGameState::Program().levelCode = 6;
    flow.freePlay = true;
    menu->ShowDialog(TName("GameOver"));
    Run(0.5f);
    PressCaption("GameOver", "Restart");
    Fade();
    EXPECT_EQ(flow.calls, (std::vector<std::string>{"LeaveLevel", "StartLevel 6 1"}));
}

// Without a selected profile no level has been reached, and finishing
// level 11 changes no profile.
TEST_F(GameMenuNewGameTest, WithoutASelectedProfileOnlyLevelOneIsOpenAndNothingBreaks)
{
    profiles->GetSettings()->selectedUid = 0;
    // Proves that uid 0 really leaves no selected profile; the profile object itself still exists
    // and is checked at the end.
    ASSERT_EQ(TGameMenuManager::SelectedProfile(), nullptr);
    ClickMain("MainNewGame");
    EXPECT_EQ(Enabled(Levels), LevelIds(1));
    ClickButton(MenuButton(Levels, 0));
    Fade();
    EXPECT_EQ(flow.calls, (std::vector<std::string>{"LeaveLevel", "StartLevel 1 0"}));
    LevelReady();

    menu->DoShowNewGameMenu(0);
    EXPECT_EQ(Enabled(Levels), LevelIds(1));
    // With a selected profile this level would raise the highest level to 13. Here the chain still
    // moves on to -12, but there is no profile to write to.
    TGameState::Program().levelCode = 11;
    flow.calls.clear();
    menu->OnLevelFinished(nullptr);
    Fade();
    EXPECT_EQ(flow.calls, (std::vector<std::string>{"LeaveLevel", "StartLevel -12 0"}));
    EXPECT_EQ(profile->highestLevel, 0);
}

TEST_F(GameMenuNewGameTest, EscOnTheWindowClosesIt)
{
    ClickMain("MainNewGame");
    Run(0.5f);
    UITest::Press(Esc());
    EXPECT_EQ(menu->GetDialogDepth(), 0);
    Run(1.0f);
    EXPECT_TRUE(menu->pMainMenuLayer->IsVisible());
}

// One list takes the window's keys: Down starts in the levels and goes on
// past the open ones into the open bonus levels and round to the tutorials;
// Up from the first level reaches the tutorials above. The axe stands beside
// the item Enter starts.
TEST_F(GameMenuNewGameTest, TheKeysMoveOneAxeThroughTheThreeMenusAndEnterStartsWhatItShows)
{
    constexpr int Down = 1, Up = -1;
    struct TCase
    {
        int highest;
        std::vector<int> keys;
        const char* marked;
        const char* started;
    };
    // With highest level 0 the ring is level 1 and the four tutorials, so a second Down goes
    // straight to tutorial 1 and Up from level 1 wraps to tutorial 4. With 4 reached, five Downs
    // arrive at level 5 and the sixth enters bonus 4. Tutorials start as codes 21 to 24.
    const TCase cases[] = {
        {0, {Down}, "Level1Title", "StartLevel 1 0"},
        {0, {Down, Down}, "LevelTutorial1Title", "StartLevel 21 0"},
        {0, {Down, Up}, "LevelTutorial4Title", "StartLevel 24 0"},
        {0, {Down, Down, Down, Up}, "LevelTutorial1Title", "StartLevel 21 0"},
        {4, {Down, Down, Down, Down, Down}, "Level5Title", "StartLevel 5 0"},
        {4, {Down, Down, Down, Down, Down, Down}, "LevelBonus4Title", "StartLevel -4 0"},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.marked);
        profile->highestLevel = c.highest;
        flow.calls.clear();
        ClickMain("MainNewGame");
        Run(0.5f);
        for (int key : c.keys)
        {
            TUIMenu* holder = nullptr;
            // Looked up again for every key, because a step can carry the keys from one menu into
            // the next.
            for (int i : {Tutorials, Levels, Bonus})
                holder = Menu(i)->holdsKeys ? Menu(i) : holder;
            ASSERT_NE(holder, nullptr);
            key == Down ? holder->SelectNext() : holder->SelectPrevious();
        }
        const TGameMenuManager::TMenuMarker& axe = menu->aMarker[1];
        ASSERT_NE(axe.item, nullptr);
        EXPECT_STREQ(axe.item->name.asChar(), c.marked);
        EXPECT_TRUE(axe.marker->IsVisible());
        int menusWithACurrentItem = 0;
        for (int i : {Tutorials, Levels, Bonus})
            menusWithACurrentItem += Menu(i)->GetCurrentItem() ? 1 : 0;
        // A menu that kept its old item after the keys moved on would make this two.
        EXPECT_EQ(menusWithACurrentItem, 1);
        // Enter is sent as real input, so the start recorded below shows that the marked item and
        // the started level agree.
        UITest::Press(Enter());
        Fade();
        EXPECT_EQ(flow.calls, (std::vector<std::string>{"LeaveLevel", c.started}));
        // Closes what is left open and returns to the main menu, where the next case clicks New
        // Game.
        while (menu->GetDialogDepth() > 0)
            menu->CloseDialog();
        menu->ShowMenu(TMenuView::Menu, TMenuSwitch::Forced);
        LevelReady();
    }
}

} // namespace
