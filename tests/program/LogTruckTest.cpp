// The lifter's and the log truck's levels played through the program's
// menus and keys (LogTruckRun.h): the loaded truck is driven to the
// delivery point, unloaded and counted, and the level ends with success
// while the truck is back at its start; tutorial 4 starts with its logs in
// play, the lifter's arm and grab answer their keys, and its handbrake once
// let go stays off over machine switches.
#include "LogTruckRun.h"

#include "game/logic/TGameParameters.h"

#include <gtest/gtest.h>

namespace {

TEST(LogTruckTest, TheLoadedTruckIsDrivenToTheDeliveryPointAndTheLevelEndsWithItsLogsCounted)
{
    const TLogTruckRun& run = RunLogTruck();
    ASSERT_EQ(run.buildErrors, "");
    ASSERT_EQ(run.result, 0) << run.log;
    ASSERT_TRUE(run.levelRunning) << "stopped at step " << run.lastStep;
    EXPECT_TRUE(run.onDeliveryPath);
    EXPECT_EQ(run.manualControl, 1);
    EXPECT_FALSE(run.arrowShownBefore);
    EXPECT_EQ(run.logsLaid, 4);
    EXPECT_EQ(run.truckMachine, 5) << "stopped at step " << run.lastStep;
    EXPECT_TRUE(run.waitedLatched);
    EXPECT_TRUE(run.arrowShownWhileDriving);
    EXPECT_EQ(run.levelStateAtEnd, TLevelState::Finished) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.logCount, 4);
    EXPECT_LT(run.distanceFromStart, 1.0f);
}

TEST(LogTruckTest, TutorialFourStartsWithEveryLogInPlayAndTheLifterAnswersItsKeysOverMachineSwitches)
{
    const TTutorialFourRun& run = RunTutorialFour();
    ASSERT_EQ(run.result, 0) << run.log;
    ASSERT_TRUE(run.levelRunning) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.activeMachine, 3);
    EXPECT_GT(run.logCount, 0);
    EXPECT_EQ(run.logsInPlay, run.logCount);
    EXPECT_LT(run.rotationAfterLower, 0.0f);
    EXPECT_GT(run.rotationAfterRaise, run.rotationAfterLower);
    EXPECT_EQ(run.grabClosed, 1) << "stopped at step " << run.lastStep;
    EXPECT_TRUE(run.lifterReleased) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.machineAfterSwitches, 3) << "stopped at step " << run.lastStep;
    EXPECT_FALSE(run.latchedAfterSwitches);
    // The truck crane's pose holds from the first frame: the truck stays
    // parked upright where the level put it.
    EXPECT_LT(run.truckMoved, 0.5f);
    EXPECT_GT(run.truckUp, 0.95f);
}

} // namespace
