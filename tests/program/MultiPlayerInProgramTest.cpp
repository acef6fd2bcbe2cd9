// A LAN game created and joined through the multiplayer screens of the
// program in this process, with a second program on loopback
// (MultiPlayerRun.h): each way, both programs end up in the same level and
// the host counts the joined player.
#include "MultiPlayerRun.h"

#include "network/TMultiPlayerManager.h"

#include <gtest/gtest.h>

namespace {

const TMultiPlayerRun& MultiPlayerPart(TMultiPlayerPart part)
{
    const TMultiPlayerRun& run = RunMultiPlayer(part);
    EXPECT_EQ(run.part, part) << "one part runs per process";
    return run;
}

const std::string MultiPlayerJoined = "TMultiPlayerManager::SetClientState(): 5->6";
const std::string MultiPlayerHostSawJoin = "TServerStatusChange::Process(): playedid=1 newstate=6";
const std::string MultiPlayerLevelLoaded = "TResourceManager::LoadRepository(): 'data/level1.data'";

TEST(MultiPlayerInProgramTest, TheCreateScreenHostsALanGameThatASecondProgramJoins)
{
    const TMultiPlayerRun& run = MultiPlayerPart(TMultiPlayerPart::Host);
    ASSERT_EQ(run.result, 0) << run.log;
    EXPECT_TRUE(run.createShown) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.hostedLevel, 1) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.hostState, TMultiPlayerManager::ClientPlaying);
    EXPECT_EQ(run.players, 2) << "stopped at step " << run.lastStep << "\n" << run.secondLog;
    EXPECT_NE(run.log.find(MultiPlayerHostSawJoin), std::string::npos);
    EXPECT_NE(run.secondLog.find(MultiPlayerJoined), std::string::npos);
    EXPECT_NE(run.secondLog.find(MultiPlayerLevelLoaded), std::string::npos);
    EXPECT_EQ(run.secondExit, 0);
}

TEST(MultiPlayerInProgramTest, TheJoinScreenListsASecondProgramsLanGameAndJoinsItsLevel)
{
    const TMultiPlayerRun& run = MultiPlayerPart(TMultiPlayerPart::Join);
    ASSERT_EQ(run.result, 0) << run.log;
    EXPECT_EQ(run.listedCount, 1) << "stopped at step " << run.lastStep << "\n" << run.secondLog;
    EXPECT_EQ(run.listedName, u"Lan Host");
    EXPECT_EQ(run.listedPlayers, 1);
    EXPECT_EQ(run.selectedRow, 0) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.joinedState, TMultiPlayerManager::ClientPlaying) << "stopped at step " << run.lastStep;
    EXPECT_TRUE(run.joinedInGame);
    EXPECT_EQ(run.dialogsAfterJoin, 0);
    EXPECT_NE(run.log.find(MultiPlayerJoined), std::string::npos);
    EXPECT_NE(run.log.find(MultiPlayerLevelLoaded), std::string::npos);
    EXPECT_NE(run.secondLog.find(MultiPlayerHostSawJoin), std::string::npos);
    EXPECT_EQ(run.secondExit, 0);
}

} // namespace
