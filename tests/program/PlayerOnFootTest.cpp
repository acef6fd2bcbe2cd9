// The player on foot played through the program's menus and keys
// (PlayerOnFootRun.h): "0" puts him on foot before the tree, E saws it, the
// view watches it fall from above, it lies, and 5 seconds later he walks
// again.
#include "PlayerOnFootRun.h"

#include <gtest/gtest.h>

namespace {

TEST(PlayerOnFootTest, HeStepsOutSawsTheTreeWatchesItFallAndWalksAgain)
{
    const TPlayerOnFootRun& run = RunPlayerOnFoot();
    ASSERT_TRUE(run.levelBuilt);
    ASSERT_EQ(run.result, 0) << run.log;
    ASSERT_TRUE(run.levelRunning) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.startMachine, 0);
    EXPECT_EQ(run.machineOnFoot, 7) << "stopped at step " << run.lastStep;
    EXPECT_TRUE(run.inPosition) << run.treeDistance << " " << run.treeAngle;
    EXPECT_NEAR(run.bodyUp, 1.0f, 1e-3f);
    EXPECT_TRUE(run.sawStarted) << "stopped at step " << run.lastStep;
    EXPECT_TRUE(run.viewFromAbove) << "stopped at step " << run.lastStep;
    EXPECT_FLOAT_EQ(run.viewHeight, 5.0f);
    EXPECT_TRUE(run.treeLying) << "stopped at step " << run.lastStep;
    ASSERT_TRUE(run.walkingAgain) << "stopped at step " << run.lastStep;
    // Five seconds after the landing, to the frame.
    EXPECT_GT(run.secondsToWalk, 5.0f);
    EXPECT_LE(run.secondsToWalk, 5.0f + 0.2f + 1e-3f);
}

} // namespace
