// Tutorial 2 played through the program's menus and the keys its pages
// name (TutorialTwoRun.h): the feller starts in position before its tree;
// its page names B and E, held, which latch the handbrake and fell the tree
// into the head (the "TreeChopped" notice comes); the next page names E,
// which lays the tree down, and the tutorial ends as completed.
#include "TutorialTwoRun.h"

#include "game/logic/TGameParameters.h"

#include <gtest/gtest.h>

namespace {

TEST(TutorialTwoTest, ThePagesKeysFellTheTreeLayItDownAndEndTheTutorial)
{
    const TTutorialTwoRun& run = RunTutorialTwo();
    ASSERT_EQ(run.result, 0) << run.log;
    EXPECT_TRUE(run.newGameShown) << "stopped at step " << run.lastStep;
    ASSERT_TRUE(run.levelRunning) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.activeMachine, 6);
    EXPECT_TRUE(run.inPositionAtStart);
    // The felling page, then the page that asks for the tree to be laid
    // down: each step the level waits for has its page and its keys.
    ASSERT_EQ(run.pages.size(), 2u) << run.log;
    EXPECT_EQ(run.pages[0].page, 3);
    EXPECT_EQ(run.pages[0].keys, "BE") << run.pages[0].text;
    EXPECT_EQ(run.pages[1].page, 4);
    EXPECT_EQ(run.pages[1].keys, "E") << run.pages[1].text;
    EXPECT_TRUE(run.handbrakeLatched) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.fellerStateAfterGrab, 2) << "stopped at step " << run.lastStep;
    EXPECT_TRUE(run.treeHeld);
    EXPECT_TRUE(run.treeChoppedShown);
    EXPECT_EQ(run.levelStateAtEnd, TLevelState::Finished) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.dialogAtEnd, "TutorialCompleted");
    EXPECT_EQ(run.dialogTitleAtEnd, "Tutorial completed");
    EXPECT_EQ(run.fellerStateAtEnd, 0);
    EXPECT_EQ(run.treeCount, 1);
}

} // namespace
