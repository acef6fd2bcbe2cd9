// The chip truck's level played through the program's menus and keys
// (ChipTruckRun.h): the log fed to the chip machine fills the parked truck
// with chips seen falling, which is driven into the factory, held there
// while it empties with sawdust seen rising, and the level ends with its
// load of chips counted.
#include "ChipTruckRun.h"

#include "game/logic/TGameParameters.h"

#include <gtest/gtest.h>

namespace {

TEST(ChipTruckInProgramTest, ALogChippedIntoTheParkedTruckIsDrivenToTheFactoryAndCounted)
{
    const TChipTruckRun& run = RunChipTruck();
    ASSERT_EQ(run.buildErrors, "");
    ASSERT_EQ(run.result, 0) << run.log;
    ASSERT_TRUE(run.levelRunning) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.truckMachine, 8);
    EXPECT_TRUE(run.logTaken) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.fillWhenFull, 100) << "stopped at step " << run.lastStep;
    // 25 taken, four chipped.
    EXPECT_EQ(run.contentWhenFull, 21);
    // The chips falling from the machine's spout into the container are in
    // the truck's camera's view, and the sawdust over the emptying
    // container in the factory's camera's: each changes many more pixels
    // than pass between two frames without it (the level's clock).
    EXPECT_GT(run.chips.changed, run.chips.still + 100) << run.chips.still;
    EXPECT_GT(run.dust.changed, run.dust.still + 100) << run.dust.still;
    EXPECT_EQ(run.machineInFactory, 9) << "stopped at step " << run.lastStep;
    EXPECT_TRUE(run.bodiesKinematic);
    EXPECT_EQ(run.lowestFill, 0);
    EXPECT_EQ(run.levelStateAtEnd, TLevelState::Finished) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.chipCount, 1);
}

} // namespace
