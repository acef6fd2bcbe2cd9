// A LAN game created and joined through the multiplayer screens of the
// program in this process, with a second program on loopback
// (MultiPlayerRun.h): each way, both programs end up in the same level and
// the host counts the joined player. Hosting, a raw peer moves the cutter
// with its records and a third program joins; the second program, killed
// outright, leaves its slot to the next joiner; the host and the third
// program save the cutter where the peer put it.
#include "MultiPlayerRun.h"

#include "network/TMultiPlayerManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

const TMultiPlayerRun& MultiPlayerPart(TMultiPlayerPart part)
{
    const TMultiPlayerRun& run = RunMultiPlayer(part);
    EXPECT_EQ(run.part, part) << "one part runs per process";
    return run;
}

const std::string MultiPlayerJoined = "TMultiPlayerManager::SetClientState(): 5->6";
const std::string MultiPlayerHostSawJoin = "TServerStatusChange::Process(): playedid=1 newstate=6";
// A saved game holds the three floats at some byte, each within a
// centimetre.
bool MultiPlayerSavedAt(const std::string& bytes, const float (&at)[3])
{
    for (size_t offset = 0; offset + 12 <= bytes.size(); ++offset)
    {
        float read[3];
        std::memcpy(read, bytes.data() + offset, sizeof(read));
        if (std::fabs(read[0] - at[0]) < 0.01f && std::fabs(read[1] - at[1]) < 0.01f &&
            std::fabs(read[2] - at[2]) < 0.01f)
            return true;
    }
    return false;
}

const std::string MultiPlayerLevelLoaded = "TResourceManager::LoadRepository(): 'data/level1.data'";

TEST(MultiPlayerInProgramTest, TheCreateScreenHostsALanGameThatOthersJoinPlayInAndLeave)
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
    EXPECT_EQ(run.secondExit, -1) << "killed outright";

    // A raw peer, and a third program joining after it, play on.
    EXPECT_EQ(run.peerSlot, 2) << "stopped at step " << run.lastStep;
    EXPECT_TRUE(run.cutterTaken) << "stopped at step " << run.lastStep;
    EXPECT_TRUE(run.cutterMoved) << "stopped at step " << run.lastStep;
    EXPECT_TRUE(run.thirdPlayed) << run.thirdLog;
    EXPECT_TRUE(run.secondHeardOfBoth) << run.secondLog;
    EXPECT_TRUE(run.lostNoticed) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.nextSlot, 1) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.thirdExit, 0);
    // Both saved games put the cutter where the peer moved it.
    for (const std::string* saved : {&run.hostSave, &run.thirdSave})
    {
        ASSERT_GT(saved->size(), 8u);
        EXPECT_TRUE(MultiPlayerSavedAt(*saved, run.cutterTarget));
        EXPECT_FALSE(MultiPlayerSavedAt(*saved, run.cutterBefore));
    }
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
