// The lifter's grab in tutorial 4 (LifterGrabRun.h): closed with E around
// a log lying under it, it says nothing of an empty grab, and raising the
// arm with R lifts the log over the height of the trailer's sides, where it
// stays between the jaws' feet.
#include "LifterGrabRun.h"

#include "game/logic/TGameLogicManager.h"

#include <gtest/gtest.h>

namespace {

TEST(LifterGrabProgramTest, TheClosedGrabLiftsTheLogUnderItAndHoldsIt)
{
    const TLifterGrabRun& run = RunLifterGrab();
    ASSERT_EQ(run.result, 0) << run.log;
    ASSERT_TRUE(run.levelRunning) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.activeMachine, TGameLogicManager::MachineLifter);
    EXPECT_EQ(run.grabClosed, 1) << "stopped at step " << run.lastStep;
    EXPECT_FALSE(run.saidEmpty);
    // Lying on the ground (0.5 thick), then lifted by at least a metre.
    EXPECT_NEAR(run.logHeightBefore, 0.25f, 0.1f);
    EXPECT_GT(run.logHeightLifted, run.logHeightBefore + 1.0f) << "stopped at step " << run.lastStep;
    // High enough to go over the trailer's sides.
    EXPECT_GT(run.overTrailerSides, 0.0f);
    // Held between the feet for the whole watch: the tines at the feet
    // keep it within a log's thickness of their middle.
    EXPECT_GE(run.heldSeconds, 4.9f) << "stopped at step " << run.lastStep;
    EXPECT_GE(run.heldStray, 0.0f);
    EXPECT_LT(run.heldStray, 0.5f);
}

} // namespace
