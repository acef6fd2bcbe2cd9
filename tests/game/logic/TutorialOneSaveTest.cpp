// Tutorial 1 in the program's run (TutorialOneRun.h): a game state saved
// and loaded in the running level, then the level saved mid-cut through
// Ann's profile and joined again with JoinLevel.
#include "TutorialOneRun.h"

#include "core/system/TName.h"
#include "game/logic/TGameLogicManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Copies four bytes out at any offset, aligned or not, in the byte order of the machine. When
// fewer than four bytes are left it returns 0, so a file cut short fails the comparison with the
// non-zero value expected there instead of being read past its end.
int32_t TutorialOneWord(const std::string& bytes, size_t at)
{
    int32_t word = 0;
    if (at + 4 <= bytes.size())
        std::memcpy(&word, bytes.data() + at, 4);
    return word;
}

} // namespace

TEST(TutorialOneTest, SavedMidCutAndJoinedTheLevelResumesAsItWas)
{
    const TTutorialOneRun& run = RunTutorialOne();
    ASSERT_EQ(run.result, 0);
    ASSERT_TRUE(run.cutStarted);
    ASSERT_TRUE(run.saved);
    const TTutorialOneSnapshot& saved = run.beforeSave;
    const TTutorialOneSnapshot& joined = run.afterJoin;
    EXPECT_TRUE(saved.cutting);
    EXPECT_EQ(saved.fallingtree, 1);
    EXPECT_EQ(run.loadFailedCalls, 0);

    // The counts and the summary come back; the clock may have taken the
    // load's own update.
    ASSERT_EQ(joined.summary.size(), 44u);
    // The first 40 of the 44 bytes must match exactly. The last four hold a float that may have
    // moved on, so they are read out below and compared as a number.
    EXPECT_EQ(joined.summary.substr(0, 40), saved.summary.substr(0, 40));
    float savedTime = 0.0f;
    float joinedTime = 0.0f;
    std::memcpy(&savedTime, saved.summary.data() + 40, 4);
    std::memcpy(&joinedTime, joined.summary.data() + 40, 4);
    EXPECT_GE(joinedTime, savedTime);
    EXPECT_LT(joinedTime, savedTime + 1.0f);
    EXPECT_GE(joined.timeofday, saved.timeofday);
    // Together with the check before it this allows a drift one way only: from the saved time of
    // day up to 0.001 later, never earlier.
    EXPECT_NEAR(joined.timeofday, saved.timeofday, 1e-3f);
    EXPECT_EQ(joined.activeMachine, TGameLogicManager::MachineCutter);
    EXPECT_TRUE(joined.cutterVehicleActive);
    // The cut goes on where it was.
    EXPECT_TRUE(joined.cutting);
    EXPECT_EQ(joined.fallingtree, saved.fallingtree);
    // The animation may have run a little since the save, but a cut started afresh would show as a
    // time below the saved one.
    EXPECT_GE(joined.animationTime, saved.animationTime);
    EXPECT_LT(joined.animationTime, saved.animationTime + 30.0f);
    EXPECT_EQ(joined.tree, saved.tree);
    EXPECT_EQ(joined.treeCutted, saved.treeCutted);
    EXPECT_EQ(joined.treeDead, saved.treeDead);
    EXPECT_EQ(joined.treeBodyEnabled, saved.treeBodyEnabled);
}

TEST(TutorialOneTest, SavedGameFileHoldsTheLevelTheSummaryAndTheGameChunk)
{
    const TTutorialOneRun& run = RunTutorialOne();
    ASSERT_TRUE(run.saved);
    const std::string& file = run.savedFile;
    // The least size follows from the offsets read below: 16 bytes in front, then 48 for the level
    // word and the 44-byte summary (16 to 63), then 8 for the chunk's name and length (64 to 71).
    ASSERT_GT(file.size(), 16u + 48u + 8u);
    EXPECT_EQ(file.substr(0, 4), "0001");
    EXPECT_EQ(TutorialOneWord(file, 4), 6);
    EXPECT_EQ(TutorialOneWord(file, 16), 21);
    EXPECT_EQ(file.substr(20, 44), run.beforeSave.summary);
    EXPECT_EQ(static_cast<uint32_t>(TutorialOneWord(file, 64)), TName("game").Value());
    // The chunk's length counts from the length word itself, not from the data behind it, and runs
    // to the end of the file. In a file of 1000 bytes the word at 68 would hold 932.
    EXPECT_EQ(static_cast<size_t>(TutorialOneWord(file, 68)), file.size() - 68);
}

TEST(TutorialOneTest, GameStateOfTheRunningLevelRestoresTheSummaryAndTheMachine)
{
    const TTutorialOneRun& run = RunTutorialOne();
    ASSERT_EQ(run.result, 0);
    EXPECT_EQ(run.stateSaveResult, 0);
    EXPECT_EQ(run.stateLoadResult, 0);
    EXPECT_EQ(run.afterStateLoad.summary, run.beforeStateSave.summary);
    EXPECT_EQ(run.afterStateLoad.activeMachine, TGameLogicManager::MachineCutter);
    EXPECT_TRUE(run.afterStateLoad.cutterVehicleActive);
    // The log is searched besides the two results, so an error that was only logged fails the test
    // as well.
    EXPECT_EQ(run.log.find("TStateManager::Save(): error"), std::string::npos);
    EXPECT_EQ(run.log.find("TStateManager::Load(): error"), std::string::npos);
    // The image's pointers all found their objects again.
    EXPECT_EQ(run.log.find("TCluster::Load(): error"), std::string::npos);
}
