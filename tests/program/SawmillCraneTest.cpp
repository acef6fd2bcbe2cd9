// Level 10's sawmill crane worked through the player's keys
// (SawmillCraneRun.h): from where the level puts it, its arm reaches over
// the nearest log of the sawmill's row and over the middle of the truck's
// trailer's bed, and the parked truck stays upright meanwhile.
#include "SawmillCraneRun.h"

#include <gtest/gtest.h>

namespace {

TEST(SawmillCraneInProgramTest, TheSawmillCraneReachesTheRowsNearestLogAndTheTrailersBed)
{
    const TSawmillCraneRun& run = RunSawmillCrane();
    ASSERT_EQ(run.buildErrors, "");
    ASSERT_EQ(run.result, 0) << run.log;
    ASSERT_TRUE(run.levelRunning) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.activeMachine, 2);
    EXPECT_EQ(run.activeCrane, 0);
    ASSERT_GE(run.logIndex, 0);
    // Within the grapple's half width of each.
    EXPECT_LT(run.missOverLog, 0.5f) << "log " << run.logReach << " m out; stopped at step " << run.lastStep;
    EXPECT_LT(run.missOverBed, 0.5f) << "bed " << run.bedReach << " m out; stopped at step " << run.lastStep;
    // The bed as the level builder makes it.
    EXPECT_FLOAT_EQ(run.bedHalfWidth, 1.1f);
    EXPECT_FLOAT_EQ(run.bedHalfLength, 3.0f);
    EXPECT_GT(run.tractorUp, 0.95f);
    EXPECT_GT(run.trailerUp, 0.95f);
}

} // namespace
