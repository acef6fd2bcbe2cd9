// The UX manager in the program's run (InProcessRun.h): the shipped lists
// start it, its command rebuilds the language variants of the loaded control
// images, and the menu's repository, which carries the two UX layers, loads
// again without an error line and gives the manager its layers.
#include "InProcessRun.h"
#include "TUserScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(UXInProgramTest, TheShippedListsStartTheUXManager)
{
    const TInProcessRun& run = RunProgram();
    ASSERT_EQ(run.result, 0);
    const std::vector<std::string> initialized = LogTexts(run, " managers initialized: ");
    ASSERT_EQ(initialized.size(), 1u);
    EXPECT_NE(initialized[0].find(" Input UX "), std::string::npos) << initialized[0];
}

TEST(UXInProgramTest, TheLocalizationCommandAndAReloadOfTheMenuWithItsLayersLogNoError)
{
    const TInProcessRun& run = RunProgram();
    ASSERT_EQ(run.result, 0);
    ASSERT_GE(UserScript().step, TUserScript::StepQuit);
    std::istringstream lines(run.log);
    std::vector<std::string> inside;
    bool open = false;
    int loads = 0;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.find(TUserScript::UXReloadBegins) != std::string::npos)
            open = true;
        else if (line.find(TUserScript::UXReloadEnds) != std::string::npos)
            break;
        else if (open)
        {
            inside.push_back(line);
            if (line.find("TCluster::Load(): load") != std::string::npos)
                ++loads;
        }
    }
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(UserScript().uxLayersReloaded, 2);
    for (const std::string& line : inside)
    {
        EXPECT_EQ(line.find("Add( 90 ,"), std::string::npos) << line;
        EXPECT_EQ(line.find("Add( 100 ,"), std::string::npos) << line;
    }
}

// Over tutorial 4 (TUserScript.h): F1 shows the help form with the five
// shipped categories; a click on the second ("Felling", three pages) shows
// its pages; the close button hides the form; a click on the HUD's help
// icon opens it again; "ux.show 0" stops the drawing, not the open form.
TEST(UXInProgramTest, TheHelpWindowOpensWithF1ShowsTheClickedCategoryClosesWithItsButtonAndOpensFromTheHud)
{
    const TInProcessRun& run = RunProgram();
    ASSERT_EQ(run.result, 0);
    const TUserScript::THelpProbe& help = UserScript().help;
    ASSERT_GE(UserScript().step, TUserScript::StepQuit);
    EXPECT_TRUE(help.hiddenBefore);
    EXPECT_TRUE(help.opened);
    EXPECT_GT(help.width, 100.0f);
    EXPECT_GT(help.height, 100.0f);
    // The form's area on the screen shows it now.
    EXPECT_GT(help.areaChanged, 0.5f);
    EXPECT_EQ(help.rowsShown, 5);
    EXPECT_EQ(help.selectedAfterClick, 1);
    EXPECT_EQ(help.slotsAfterClick, (std::vector<bool>{true, true, true, false}));
    EXPECT_TRUE(help.closedByButton);
    EXPECT_TRUE(help.iconShown);
    EXPECT_TRUE(help.reopened);
    EXPECT_TRUE(help.openWhileUXHidden);
    EXPECT_FALSE(help.uxShownAfterCommand);
}

} // namespace
