// Saving and loading through the program's menus (SaveLoadRun.h), in one
// run to keep the program's starts few: the save returns to the running
// level at once and lies in the profile's folder, the saved-games list shows
// it, and loading brings the level back with the saved counter; a second
// start in the same process and folder offers that save to continue.
#include "SaveLoadRun.h"

#include <gtest/gtest.h>

namespace {

TEST(SaveLoadInProgramTest, SavingReturnsToTheGameAtOnceAndLoadingBringsBackTheLevelAndItsCounter)
{
    const TSaveLoadRun& run = RunSaveLoad();
    ASSERT_EQ(run.result, 0) << run.log;
    EXPECT_TRUE(run.saveEnabled) << "stopped at step " << run.lastStep << "\n" << run.log;
    EXPECT_EQ(run.dialogsAfterSave, 0);
    EXPECT_TRUE(run.menuHiddenAfterSave);
    EXPECT_FLOAT_EQ(run.timeScaleAfterSave, 1.0f);
    EXPECT_EQ(run.savedGameFiles, 1);

    EXPECT_EQ(run.listedRows, 2) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.loadedLevel, 22) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.loadedLogCount, 7);
}

TEST(SaveLoadInProgramTest, ASecondStartInTheSameProcessOffersTheSaveToContinue)
{
    const TSaveLoadRun& run = RunSaveLoad();
    ASSERT_EQ(run.result, 0) << run.log;
    ASSERT_EQ(run.secondResult, 0) << run.secondLog;
    EXPECT_TRUE(run.continueEnabled) << run.secondLog;
}

} // namespace
