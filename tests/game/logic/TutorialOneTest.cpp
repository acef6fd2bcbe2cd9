// Tutorial 1 started from the menu's side in the program's run
// (TutorialOneRun.h): the shipped level comes at the resource manager's next
// update with the cutter controlled through its orbit camera, the saved
// profile counts the start, and the start dialog waits out the countdown;
// the window closed in the background ends every manager.
#include "TutorialOneRun.h"

#include "game/logic/TGameLogicManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The texts of the run's log lines that hold the part.
std::vector<std::string> TutorialOneLogTexts(const std::string& log, const std::string& part)
{
    std::vector<std::string> texts;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
    {
        const size_t start = line.find(", \"");
        const size_t end = line.rfind("\" );");
        if (start == std::string::npos || end == std::string::npos || end <= start)
            continue;
        std::string text = line.substr(start + 3, end - start - 3);
        if (text.find(part) != std::string::npos)
            texts.push_back(std::move(text));
    }
    return texts;
}

// The manager names a "managers initialized: " or "finalized: " line lists.
std::vector<std::string> TutorialOneManagerNames(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream names(line.substr(line.find(": ", line.find("managers")) + 2));
    for (std::string name; names >> name;)
        words.push_back(name);
    return words;
}

TEST(TutorialOneTest, StartLevelLoadsTheRepositoryAtTheNextUpdateAndCountsTheStart)
{
    const TTutorialOneRun& run = RunTutorialOne();
    ASSERT_EQ(run.result, 0);
    EXPECT_EQ(run.pendingName, "data/level_tutorial1.data");
    EXPECT_FALSE(run.levelBeforeUpdate);
    EXPECT_TRUE(run.loadedAtNextUpdate);
    EXPECT_EQ(run.pendingAfterUpdate, "");
    EXPECT_EQ(run.activeMachine, TGameLogicManager::MachineCutter);
    ASSERT_GE(run.storedGamesStartedBefore, 0);
    EXPECT_EQ(run.storedGamesStartedAfter, run.storedGamesStartedBefore + 1);
}

TEST(TutorialOneTest, StartDialogComesInTheThirtyFirstUpdateAfterTheLoad)
{
    const TTutorialOneRun& run = RunTutorialOne();
    ASSERT_EQ(run.result, 0);
    EXPECT_EQ(run.startDialogUpdate, 31);
    EXPECT_EQ(run.startDialogCalls, 1);
}

TEST(TutorialOneTest, TheCutterComesUpThroughItsOrbitCameraWithItsEngineLoop)
{
    const TTutorialOneRun& run = RunTutorialOne();
    ASSERT_EQ(run.result, 0);
    EXPECT_TRUE(run.orbitCameraIsMain);
    EXPECT_TRUE(run.spotLightOn);
    EXPECT_TRUE(run.playerOn);
    EXPECT_TRUE(run.exhaustOn);
    EXPECT_FALSE(run.chassisNode.empty());
    EXPECT_EQ(run.engineLoopNode, run.chassisNode);
}

// The close button while the window is in the background ends the loop
// with "Inactive" active; its finalize list, that of "Normal", ends every
// manager the start-up initialized, in reverse order.
TEST(TutorialOneTest, TheCloseInTheBackgroundEndsAndFinalizesEveryManager)
{
    const TTutorialOneRun& run = RunTutorialOne();
    ASSERT_EQ(run.result, 0);
    const std::vector<std::string> initialized = TutorialOneLogTexts(run.log, " managers initialized: ");
    const std::vector<std::string> finalized = TutorialOneLogTexts(run.log, " managers finalized: ");
    ASSERT_EQ(initialized.size(), 1u);
    ASSERT_EQ(finalized.size(), 1u);
    EXPECT_EQ(initialized[0].rfind("TCommandmanager_initialize::Execute(): 'Normal': ", 0), 0u) << initialized[0];
    EXPECT_EQ(finalized[0].rfind("TCommandmanager_finalize::Execute(): 'Inactive': ", 0), 0u) << finalized[0];
    // The device is finalized last, after every manager holding its objects.
    std::vector<std::string> reversed = TutorialOneManagerNames(initialized[0]);
    std::reverse(reversed.begin(), reversed.end());
    std::vector<std::string> ended = TutorialOneManagerNames(finalized[0]);
    ended.erase(std::remove(ended.begin(), ended.end(), "Device"), ended.end());
    reversed.erase(std::remove(reversed.begin(), reversed.end(), "Device"), reversed.end());
    EXPECT_EQ(ended, reversed);
}

} // namespace
