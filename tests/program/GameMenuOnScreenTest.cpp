// The game menu on the program's frame, in the run of the shipped start-up
// script (InProcessRun.h, TMenuScript.h): the screen fades in from black,
// the main menu shows its background, title and planks, the keyboard moves
// the axe, "New game" opens its window, Esc closes it and the first level
// loads behind the fader; at the end "Quit" ends the main loop.
#include "InProcessRun.h"
#include "TUserScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

int Brightness(uint32_t argb)
{
    return static_cast<int>(((argb >> 16) & 0xFF) + ((argb >> 8) & 0xFF) + (argb & 0xFF));
}

// The brightness of the rectangle's pixels, each inset by a few pixels.
std::vector<int> Inside(const std::vector<uint32_t>& pixels, int width, int height, const TMenuScript::TRect& rect)
{
    std::vector<int> values;
    const int inset = 4;
    for (int y = std::max(rect.top + inset, 0); y < std::min(rect.bottom - inset, height); ++y)
        for (int x = std::max(rect.left + inset, 0); x < std::min(rect.right - inset, width); ++x)
            values.push_back(Brightness(pixels[static_cast<size_t>(y) * width + x]));
    return values;
}

const TMenuScript& Menu()
{
    return UserScript().menu;
}

TEST(GameMenuOnScreenTest, TheScreenFadesInFromBlackAndTheCursorAppearsAfterTheFade)
{
    ASSERT_EQ(RunProgram().result, 0);
    ASSERT_TRUE(Menu().underFaderRead);
    EXPECT_LT(Brightness(Menu().underFaderPixel), 3 * 24) << std::hex << Menu().underFaderPixel;
    EXPECT_TRUE(Menu().cursorHiddenUnderFader);
    ASSERT_GT(Menu().faderGoneFrame, 3) << "the fader never faded out";
    EXPECT_TRUE(Menu().cursorShownAfterFader);
}

// The first update starts the profiles and the leaderboard without an error
// and makes the default profile.
TEST(GameMenuOnScreenTest, TheStartUpMakesTheDefaultProfileAndStartsTheLeaderboard)
{
    const TInProcessRun& run = RunProgram();
    ASSERT_EQ(run.result, 0);
    EXPECT_TRUE(LogTexts(run, "TGameMenuManager::UpdateManager(): error: ").empty());
    EXPECT_TRUE(LogTexts(run, "TLeaderboard::Initialize(): error: ").empty());
    EXPECT_EQ(LogTexts(run, "Creating default profile.").size(), 1u);
}

// The background covers the frame; the title and each plank stand out from
// it, and every plank carries its caption (pixels of the text's dark brown
// among the wood's, grey on the disabled "Continue").
TEST(GameMenuOnScreenTest, TheMenuShowsItsBackgroundTitleAndSevenPlanks)
{
    ASSERT_EQ(RunProgram().result, 0);
    const TMenuScript& menu = Menu();
    ASSERT_GE(menu.step, TMenuScript::StepDown) << "frames run: " << UserScript().frame;
    ASSERT_EQ(menu.menuRects.size(), 2u + 7u);
    const int w = menu.width, h = menu.height;
    const TMenuScript::TRect& background = menu.menuRects[0];
    EXPECT_LE(background.left, 0);
    EXPECT_LE(background.top, 0);
    EXPECT_GE(background.right, w);
    EXPECT_GE(background.bottom, h);
    const TMenuScript::TRect& title = menu.menuRects[1];
    EXPECT_GT(title.right - title.left, 100);
    EXPECT_FALSE(Inside(menu.menuPixels, w, h, title).empty());

    for (size_t i = 2; i < menu.menuRects.size(); ++i)
    {
        const TMenuScript::TRect& plank = menu.menuRects[i];
        SCOPED_TRACE(plank.name);
        EXPECT_EQ(plank.disabled, plank.name == "MainContinue");
        const std::vector<int> values = Inside(menu.menuPixels, w, h, plank);
        ASSERT_FALSE(values.empty());
        const auto [darkest, brightest] = std::minmax_element(values.begin(), values.end());
        EXPECT_GT(*brightest - *darkest, 120) << "no caption on the plank";
    }
}

// Every language holds every English text (FrontEndDataTest), so English
// stands for all three.
TEST(GameMenuOnScreenTest, EveryTextOfTheMenusScreensIsInTheLanguage)
{
    ASSERT_EQ(RunProgram().result, 0);
    ASSERT_GE(Menu().step, TMenuScript::StepDown);
    EXPECT_TRUE(Menu().missingTextIds.empty()) << Menu().missingTextIds.front();
}

// Every caption of every menu screen fits its control, and every control
// stands on the screen and inside (or clear of) its window's frame, in every
// language, at 1280 x 800 and at the smallest sizes the video options offer.
TEST(GameMenuOnScreenTest, EveryCaptionFitsItsControlInEveryLanguageAndSize)
{
    ASSERT_EQ(RunProgram().result, 0);
    ASSERT_GE(Menu().step, TMenuScript::StepDown);
    std::string listed;
    for (const std::string& misfit : Menu().captionMisfits)
        listed += misfit + "\n";
    EXPECT_TRUE(Menu().captionMisfits.empty()) << listed;
}

// The same over a running level: the screens the menu toggle shows there,
// rebuilt with the level, and the HUD.
TEST(GameMenuOnScreenTest, EveryCaptionOverARunningLevelFitsInEveryLanguageAndSize)
{
    ASSERT_EQ(RunProgram().result, 0);
    ASSERT_TRUE(Menu().startDialogClosedByClick);
    std::string listed;
    for (const std::string& misfit : Menu().inGameCaptionMisfits)
        listed += misfit + "\n";
    EXPECT_TRUE(Menu().inGameCaptionMisfits.empty()) << listed;
}

TEST(GameMenuOnScreenTest, TheDownKeyPutsTheAxeBesideNewGame)
{
    ASSERT_EQ(RunProgram().result, 0);
    const TMenuScript& menu = Menu();
    ASSERT_GE(menu.step, TMenuScript::StepClickNewGame);
    EXPECT_TRUE(menu.markerShown);
    // The axe's middle stands level with the plank, left of its centre.
    const int axeMiddle = (menu.marker.top + menu.marker.bottom) / 2;
    EXPECT_GE(axeMiddle, menu.newGamePlank.top - 20);
    EXPECT_LE(axeMiddle, menu.newGamePlank.bottom + 20);
    EXPECT_LT(menu.marker.left, (menu.newGamePlank.left + menu.newGamePlank.right) / 2);
}

// "NewGame" darkens the menu and shows the twelve level planks, level 1
// the only one open for a new profile.
TEST(GameMenuOnScreenTest, AClickOnNewGameOpensItsWindowAndEscClosesIt)
{
    ASSERT_EQ(RunProgram().result, 0);
    const TMenuScript& menu = Menu();
    ASSERT_GE(menu.step, TMenuScript::StepNewGameShown);
    EXPECT_TRUE(menu.newGameOpened);
    ASSERT_EQ(menu.levelRects.size(), 12u);
    EXPECT_FALSE(menu.levelRects[0].disabled);
    EXPECT_TRUE(menu.levelRects[1].disabled);
    const int w = menu.width, h = menu.height;
    // Beside the planks (the window's title stands in the top left corner)
    // the darkened layer lies over the background.
    const TMenuScript::TRect corner{"corner", w - w / 16, 0, w, h / 16, false};
    const std::vector<int> before = Inside(menu.menuPixels, w, h, corner);
    const std::vector<int> after = Inside(menu.newGamePixels, w, h, corner);
    ASSERT_EQ(before.size(), after.size());
    ASSERT_FALSE(before.empty());
    long sumBefore = 0, sumAfter = 0;
    for (size_t i = 0; i < before.size(); ++i)
        sumBefore += before[i], sumAfter += after[i];
    EXPECT_LT(sumAfter, sumBefore);
    const std::vector<int> plank = Inside(menu.newGamePixels, w, h, menu.levelRects[0]);
    ASSERT_FALSE(plank.empty());
    const auto [darkest, brightest] = std::minmax_element(plank.begin(), plank.end());
    EXPECT_GT(*brightest - *darkest, 120);
    EXPECT_TRUE(menu.closedByEscape);
}

bool Overlap(const TMenuScript::TRect& a, const TMenuScript::TRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The tutorials, levels and bonus levels stand centred at a fifth, half and
// four fifths of the height, no two planks overlapping; "Back" keeps its own
// size in the bottom left corner.
TEST(GameMenuOnScreenTest, TheNewGameWindowsPlanksStandApartAndBackInItsCorner)
{
    ASSERT_EQ(RunProgram().result, 0);
    const TMenuScript& menu = Menu();
    ASSERT_GE(menu.step, TMenuScript::StepNewGameShown);
    ASSERT_EQ(menu.levelMenuRects.size(), 3u);
    EXPECT_EQ(menu.tutorialRects.size(), 4u);
    EXPECT_EQ(menu.bonusRects.size(), 3u);
    const int h = menu.height;
    const double centres[] = {0.2, 0.5, 0.8};
    for (size_t m = 0; m < 3; ++m)
    {
        const TMenuScript::TRect& levels = menu.levelMenuRects[m];
        EXPECT_NEAR((levels.top + levels.bottom) / 2.0, centres[m] * h, 2.0) << m;
        EXPECT_NEAR((levels.left + levels.right) / 2.0, menu.width / 2.0, 2.0) << m;
    }
    std::vector<TMenuScript::TRect> planks = menu.tutorialRects;
    planks.insert(planks.end(), menu.levelRects.begin(), menu.levelRects.end());
    planks.insert(planks.end(), menu.bonusRects.begin(), menu.bonusRects.end());
    for (size_t i = 0; i < planks.size(); ++i)
    {
        EXPECT_GT(planks[i].bottom, planks[i].top) << planks[i].name;
        for (size_t j = i + 1; j < planks.size(); ++j)
            EXPECT_FALSE(Overlap(planks[i], planks[j])) << planks[i].name << " and " << planks[j].name;
    }
    // 24 of the 1200 virtual rows from the left and the bottom.
    const double margin = 24.0 * h / 1200.0;
    const TMenuScript::TRect& back = menu.backRect;
    EXPECT_NEAR(back.left, margin, 1.0);
    EXPECT_NEAR(back.bottom, h - margin, 1.0);
    EXPECT_GT(back.bottom - back.top, 0);
    EXPECT_LT(back.bottom - back.top, h / 10);
}

// The credits picture carries its text: the game's and the engine's names
// and the libraries, in light letters over the dark wood.
TEST(GameMenuOnScreenTest, TheCreditsScreenShowsItsText)
{
    ASSERT_EQ(RunProgram().result, 0);
    const TMenuScript& menu = Menu();
    ASSERT_GT(menu.step, TMenuScript::StepCredits);
    ASSERT_TRUE(menu.creditsShown);
    const std::vector<int> values = Inside(menu.creditsPixels, menu.width, menu.height, menu.creditsRect);
    ASSERT_GT(values.size(), 10000u);
    const size_t letters = std::count_if(values.begin(), values.end(), [](int value) { return value > 550; });
    EXPECT_GT(letters, values.size() / 100) << "no text on the credits";
    EXPECT_LT(letters, values.size() / 3);
    // Their "Back" closes them.
    EXPECT_TRUE(menu.openAfterCredits.empty()) << menu.openAfterCredits.front();
}

// In "NewGame" Down puts the axe beside the first level and Return starts
// that level, not a tutorial.
TEST(GameMenuOnScreenTest, DownAndReturnInNewGameStartTheLevelTheAxeShows)
{
    ASSERT_EQ(RunProgram().result, 0);
    ASSERT_GT(Menu().step, TMenuScript::StepLevelMarked);
    EXPECT_EQ(Menu().markedAfterDown, "Level1Title");
}

TEST(GameMenuOnScreenTest, TheFirstLevelLoadsBehindTheFader)
{
    const TInProcessRun& run = RunProgram();
    ASSERT_EQ(run.result, 0);
    ASSERT_EQ(Menu().step, TMenuScript::StepDone) << "frames run: " << UserScript().frame;
    EXPECT_TRUE(Menu().levelFaded);
    const std::string started = "TGameMenuManager::OnNewGameFinallyStart(): Starting new game at level 1. (Regular)";
    const std::string loaded = "TResourceManager::LoadRepository(): 'data/level1.data'";
    // The first level's start, then tutorial 1's (the tutorials count from
    // 1 too; TutorialOneInProgramTest).
    EXPECT_EQ(LogTexts(run, "TGameMenuManager::OnNewGameFinallyStart(): "),
              (std::vector<std::string>{started, started}));
    // The level's load follows the start.
    const size_t startAt = run.log.find(started);
    ASSERT_NE(startAt, std::string::npos);
    EXPECT_NE(run.log.find(loaded, startAt), std::string::npos);
    // The level flow takes the fader away over the running level.
    EXPECT_TRUE(Menu().levelShown);
    EXPECT_TRUE(Menu().inGame);
}

TEST(GameMenuOnScreenTest, TheLevelsStartDialogShowsItsGoalsAndClosesOnAClick)
{
    const TInProcessRun& run = RunProgram();
    ASSERT_EQ(run.result, 0);
    ASSERT_EQ(Menu().step, TMenuScript::StepDone) << "frames run: " << UserScript().frame;
    EXPECT_TRUE(Menu().startDialogShown);
    EXPECT_EQ(Menu().goalIconsShown, 3);
    // The title, then the OK plank below it, both inside the dialog.
    const TMenuScript::TRect& dialog = Menu().startDialog;
    const TMenuScript::TRect& title = Menu().startDialogTitle;
    const TMenuScript::TRect& ok = Menu().startDialogOk;
    EXPECT_GT(ok.bottom, ok.top);
    EXPECT_GE(title.top, dialog.top);
    EXPECT_GT(ok.top, title.bottom);
    EXPECT_LE(ok.bottom, dialog.bottom);
    EXPECT_GE(ok.left, dialog.left);
    EXPECT_LE(ok.right, dialog.right);
    EXPECT_TRUE(Menu().startDialogClosedByClick);
}

// At the end, over the running level, Esc brings the main menu back; its
// "Quit" plank fades to black and ends the main loop, and the start-up
// script then runs to its end.
TEST(GameMenuOnScreenTest, QuitOverTheRunningLevelFadesToBlackAndEndsTheMainLoop)
{
    const TInProcessRun& run = RunProgram();
    ASSERT_EQ(run.result, 0);
    const TUserScript& script = UserScript();
    ASSERT_EQ(script.step, TUserScript::StepQuit) << "frames run: " << script.frame;
    EXPECT_TRUE(Menu().quitStartDialogClosed);
    EXPECT_TRUE(Menu().menuOverLevel);
    EXPECT_TRUE(Menu().quitClicked);
    EXPECT_TRUE(Menu().quitFaded);
    EXPECT_LT(script.frame, TUserScript::FrameLimit) << "the loop ran out of frames instead";
    // The script's commands after "device.run".
    EXPECT_EQ(LogTexts(run, "TCommandmanager_finalize::Execute(): 'Normal': ").size(), 1u);
}

} // namespace
