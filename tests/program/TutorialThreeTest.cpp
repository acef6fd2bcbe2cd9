// Tutorial 3 played through the program's menus and keys
// (TutorialThreeRun.h): the puller's jaws close around the lying tree's
// foot and lock, the tractor reverses and drags the tree with it until its
// top reaches the sawmill, and the level ends with the tree delivered.
#include "TutorialThreeRun.h"

#include <gtest/gtest.h>

namespace {

TEST(TutorialThreeTest, ThePullerDragsItsTreeIntoTheSawmillAndTheTutorialEnds)
{
    const TTutorialThreeRun& run = RunTutorialThree();
    ASSERT_EQ(run.result, 0) << run.log;
    ASSERT_TRUE(run.levelRunning) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.levelCode, 23);
    EXPECT_EQ(run.activeMachine, 1);
    EXPECT_TRUE(run.jawsClosed) << "stopped at step " << run.lastStep;
    EXPECT_TRUE(run.locked) << "stopped at step " << run.lastStep;
    // Reversing drags the tree: with the lock on the whole way, the tree
    // moved toward the entrance about as far as the tractor did.
    EXPECT_TRUE(run.lockHeld);
    EXPECT_GT(run.tractorMoved, 0.5f);
    EXPECT_GT(run.treeMoved, 0.5f);
    EXPECT_NEAR(run.treeMoved, run.tractorMoved, 0.5f);
    EXPECT_EQ(run.levelStateAtEnd, 5) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.treeCount, 1);
    EXPECT_EQ(run.logsFromDelivery, 4);
}

} // namespace
