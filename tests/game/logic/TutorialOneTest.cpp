// Tutorial 1 started from the menu's side in the program's run
// (TutorialOneRun.h): the shipped level comes at the resource manager's next
// update with the cutter controlled through its orbit camera, the saved
// profile counts the start, and the start dialog waits out the countdown.
#include "TutorialOneRun.h"

#include "game/logic/TGameLogicManager.h"

#include <gtest/gtest.h>

namespace {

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

} // namespace
