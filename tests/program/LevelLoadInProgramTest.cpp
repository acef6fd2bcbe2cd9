// A level loaded from the console over the menu in the program's run
// (InProcessRun.h): it loads without an error line, and the program ends
// with every device resource released, the cursor's picture of the resident
// repository among them; the HUD over it.
#include "InProcessRun.h"
#include "TUserScript.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(LevelLoadInProgramTest, TheConsolesLevelLoadLogsNoErrorAndTheDeviceEndsWithNothingUnreleased)
{
    const TInProcessRun& run = RunProgram();
    ASSERT_EQ(run.result, 0);
    ASSERT_GE(UserScript().step, TUserScript::StepQuit);
    EXPECT_TRUE(UserScript().cursorShown);
    EXPECT_EQ(UserScript().levelLoaded, 0);
    // Tutorial 1 played from the menu before (TutorialOneInProgramTest),
    // then the console's load of tutorial 4.
    EXPECT_EQ(LogTexts(run, "'data/level_tutorial1.data'").size(), 1u);
    EXPECT_EQ(LogTexts(run, "'data/level_tutorial4.data'").size(), 1u);
    std::vector<std::string> errors;
    std::istringstream lines(run.log);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Add( 90 ,", 0) == 0 || line.rfind("Add( 100 ,", 0) == 0)
            errors.push_back(line);
    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_EQ(LogTexts(run, "resources unreleased"), std::vector<std::string>{});
}

// Over tutorial 4 (TUserScript.h): the HUD shows the four counters, the
// avatar row with the lifter selected and the keys panel; a click on the
// closed book opens it over the keys panel, its "Back" stands inside the
// book's frame under the totals, closes it and brings the panel back; a
// click on the truck crane's avatar switches to the crane.
TEST(LevelLoadInProgramTest, TheHudsBookOpensAndClosesWithBackAndAnAvatarSwitchesTheMachine)
{
    const TInProcessRun& run = RunProgram();
    ASSERT_EQ(run.result, 0);
    ASSERT_GT(UserScript().step, TUserScript::StepHudAvatarSwitched) << "frames run: " << UserScript().frame;
    const TUserScript::THudProbe& hud = UserScript().hud;
    EXPECT_EQ(hud.seen.countersShown, 4);
    EXPECT_EQ(hud.seen.countersWithText, 4);
    EXPECT_TRUE(hud.seen.avatarsShown);
    EXPECT_TRUE(hud.seen.avatarSelected);
    EXPECT_TRUE(hud.seen.keysShown);
    EXPECT_TRUE(hud.bookOpened);
    EXPECT_TRUE(hud.keysHiddenByBook);
    EXPECT_TRUE(hud.backInsideBook);
    EXPECT_TRUE(hud.backBelowTotals);
    EXPECT_TRUE(hud.bookClosed);
    EXPECT_TRUE(hud.keysShownAgain);
    EXPECT_EQ(hud.machineBeforeClick, 3);
    EXPECT_EQ(hud.machineAfterClick, 4);
    EXPECT_EQ(hud.avatarAfterClick, "AvatarTruckCrane");
}

} // namespace
