// A level loaded from the console over the menu in the program's run
// (InProcessRun.h): it loads without an error line, and the program ends
// with every device resource released, the cursor's picture of the resident
// repository among them.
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
    // then the console's load.
    EXPECT_EQ(LogTexts(run, "'data/level_tutorial1.data'").size(), 2u);
    std::vector<std::string> errors;
    std::istringstream lines(run.log);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Add( 90 ,", 0) == 0 || line.rfind("Add( 100 ,", 0) == 0)
            errors.push_back(line);
    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_EQ(LogTexts(run, "resources unreleased"), std::vector<std::string>{});
}

} // namespace
