// Level 10's sawmill crane worked through the player's keys
// (SawmillCraneRun.h): from where the level puts it, it takes the nearest
// log of the sawmill's row, lifts it to the hoist's top, slews and reaches
// with it over the truck's trailer's bed, turns it along the trailer and
// lays it there; the parked truck stays upright meanwhile.
#include "SawmillCraneRun.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SawmillCraneInProgramTest, TheSawmillCraneLaysTheRowsNearestLogOnTheTrailersBed)
{
    const TSawmillCraneRun& run = RunSawmillCrane();
    ASSERT_EQ(run.buildErrors, "");
    ASSERT_EQ(run.result, 0) << run.log;
    ASSERT_TRUE(run.levelRunning) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.activeMachine, 2);
    EXPECT_EQ(run.activeCrane, 0);
    ASSERT_GE(run.logIndex, 0);
    // The grapple within its half width of the log.
    EXPECT_LT(run.missOverLog, 0.5f) << "log " << run.logReach << " m out; stopped at step " << run.lastStep;
    // The log rose with the grapple, and the grapple stayed under the jib's
    // tip with the hoist at its top.
    EXPECT_GT(run.grappleRise, 2.0f) << "log " << run.logReach << " m out, missed by " << run.missOverLog
                                     << "; stopped at step " << run.lastStep;
    EXPECT_NEAR(run.logRise, run.grappleRise, 0.15f);
    EXPECT_GT(run.tipOverGrapple, 0.3f);
    // Slewed over the bed, the log still hung in the forks, pressed up
    // against the grapple's underside (0.4 m between the middles when it
    // touches), gripped within 0.75 m of its middle; where the forks hold
    // it, it hangs within a metre from end to end.
    EXPECT_LT(run.heldOffCentre, 0.75f) << "stopped at step " << run.lastStep;
    EXPECT_GT(run.heldDrop, 0.35f);
    EXPECT_LT(run.heldDrop, 0.6f);
    EXPECT_LT(run.heldTilt, 1.0f);
    // The boom brought it over the bed with the log held as
    // before, the grapple straight under the jib's tip whatever the boom's
    // angle.
    EXPECT_LT(run.reachedOffCentre, 0.75f) << "stopped at step " << run.lastStep;
    EXPECT_GT(run.reachedDrop, 0.35f);
    EXPECT_LT(run.reachedDrop, 0.6f);
    EXPECT_LT(run.grappleOffTip, 0.03f) << "boom at " << run.boomAtBed;
    // Turned along the trailer, lowered and let go, it lies on the bed
    // inside the trailer's sides, stays there as the grapple rises off it,
    // and the truck stays upright.
    EXPECT_LT(std::fabs(run.turnLeft), 5.0f);
    EXPECT_GT(run.layGap, -0.05f) << "the log was pressed into the bed";
    EXPECT_LE(run.layGap, 0.12f);
    EXPECT_GT(run.emptyGrappleOverLog, 1.5f) << "the log rose with the opened grapple";
    EXPECT_FLOAT_EQ(run.bedHalfWidth, 1.1f);
    EXPECT_FLOAT_EQ(run.bedHalfLength, 3.0f);
    EXPECT_LT(std::fabs(run.laidAt[0]), run.bedHalfWidth);
    EXPECT_LT(std::fabs(run.laidAt[2]), run.bedHalfLength);
    EXPECT_GT(run.laidAt[1], 0.0f);
    EXPECT_LT(run.laidAt[1], 0.4f) << "the log does not lie on the bed";
    for (const auto& end : run.laidEnds)
        EXPECT_LT(std::fabs(end[0]), run.bedHalfWidth) << "an end lies across the trailer's side";
    EXPECT_LT(run.movedAfterRelease, 0.2f);
    EXPECT_GT(run.tractorUp, 0.95f);
    EXPECT_GT(run.trailerUp, 0.95f);
    // The truck crane's grapple hangs behind the bed, not in front of the
    // tractor, and half a metre over the trailer's frame: its forks clear
    // of the ground.
    EXPECT_GT(run.truckGrappleAlong, run.bedHalfLength);
    EXPECT_GT(run.truckGrappleHeight, 0.5f);
}

} // namespace
