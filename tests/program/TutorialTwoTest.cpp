// Tutorial 2 played through the program's menus and keys (TutorialTwoRun.h):
// the feller starts in position before its tree, B latches its handbrake, E
// grabs the tree, which shows the "TreeChopped" notice, and E puts it down,
// and the level ends with one tree.
#include "TutorialTwoRun.h"

#include <gtest/gtest.h>

namespace {

TEST(TutorialTwoTest, TheFellerGrabsItsTreeAndPutsItDownAndTheTutorialEnds)
{
    const TTutorialTwoRun& run = RunTutorialTwo();
    ASSERT_EQ(run.result, 0) << run.log;
    EXPECT_TRUE(run.newGameShown) << "stopped at step " << run.lastStep;
    ASSERT_TRUE(run.levelRunning) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.activeMachine, 6);
    EXPECT_TRUE(run.inPositionAtStart);
    EXPECT_TRUE(run.handbrakeLatched) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.fellerStateAfterGrab, 2) << "stopped at step " << run.lastStep;
    EXPECT_TRUE(run.treeHeld);
    EXPECT_TRUE(run.treeChoppedShown);
    EXPECT_EQ(run.levelStateAtEnd, 5) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.fellerStateAtEnd, 0);
    EXPECT_EQ(run.treeCount, 1);
}

} // namespace
