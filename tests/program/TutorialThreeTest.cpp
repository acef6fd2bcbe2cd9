// Tutorial 3 played through the program's menus and the keys its pages
// name (TutorialThreeRun.h): the puller's page names E, K, B and S, held:
// the jaws close around the lying tree's end and lock, the handbrake goes,
// the tractor reverses and pushes the tree with it until its end reaches
// the sawmill, which takes it in with its sound, and the tutorial ends as
// completed.
#include "TutorialThreeRun.h"

#include "game/logic/TGameParameters.h"

#include <gtest/gtest.h>

namespace {

TEST(TutorialThreeTest, ThePagesKeysPushTheTreeIntoTheSawmillAndEndTheTutorial)
{
    const TTutorialThreeRun& run = RunTutorialThree();
    ASSERT_EQ(run.result, 0) << run.log;
    ASSERT_TRUE(run.levelRunning) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.levelCode, 23);
    EXPECT_EQ(run.activeMachine, 1);
    // One page for the whole delivery, its keys in the order they work.
    ASSERT_EQ(run.pages.size(), 1u) << run.log;
    EXPECT_EQ(run.pages[0].page, 3);
    EXPECT_EQ(run.pages[0].keys, "EKBS") << run.pages[0].text;
    EXPECT_TRUE(run.jawsClosed) << "stopped at step " << run.lastStep;
    EXPECT_TRUE(run.locked) << "stopped at step " << run.lastStep;
    // Reversing drags the tree: with the lock on the whole way, the tree
    // moved toward the entrance about as far as the tractor did.
    EXPECT_TRUE(run.lockHeld);
    EXPECT_GT(run.tractorMoved, 0.5f);
    EXPECT_GT(run.treeMoved, 0.5f);
    EXPECT_NEAR(run.treeMoved, run.tractorMoved, 0.5f);
    // No steering key was down: the tractor backs straight.
    EXPECT_LT(run.tractorTurn, 10.0f);
    EXPECT_EQ(run.levelStateAtEnd, TLevelState::Finished) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.dialogAtEnd, "TutorialCompleted");
    EXPECT_EQ(run.dialogTitleAtEnd, "Tutorial completed");
    EXPECT_EQ(run.treeCount, 1);
    EXPECT_EQ(run.logsFromDelivery, 4);
    // The sawmill's loop sound is found when it starts.
    EXPECT_EQ(run.log.find("no such sound"), std::string::npos) << run.log;
}

} // namespace
