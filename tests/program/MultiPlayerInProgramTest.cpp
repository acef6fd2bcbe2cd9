// A LAN game created and joined through the multiplayer screens of the
// program in this process, with a second program on loopback
// (MultiPlayerRun.h): each way, both programs end up in the same level and
// the host counts the joined player. Hosting, a raw peer moves the cutter
// with its records and a third program joins; the second program, killed
// outright, leaves its slot to the next joiner; the host and the third
// program save the cutter where the peer put it. A joiner is given the
// first machine, in the machines' order, that the level has and nobody
// drives; in level 1, whose only machine is the host's cutter, none.
#include "MultiPlayerRun.h"

#include "PropTestDynamics.h"
#include "core/stream/TMemoryStream.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameParameters.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "qgame/effects/TEffectTransition.h"
#include "qgame/savegame/TGameSaveContext.h"
#include "qgame/vehicles/TVehicle.h"
#include "qgame/vehicles/TVehicleChunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

const TMultiPlayerRun& MultiPlayerPart(TMultiPlayerPart part)
{
    const TMultiPlayerRun& run = RunMultiPlayer(part);
    EXPECT_EQ(run.part, part) << "one part runs per process";
    return run;
}

const std::string MultiPlayerJoined = "TMultiPlayerManager::SetClientState(): 5->6";
const std::string MultiPlayerHostSawJoin = "TServerStatusChange::Process(): playedid=1 newstate=6";
// A vehicle of a saved game: its name's value and where its chassis stood.
struct TMultiPlayerSavedVehicle
{
    uint32_t name = 0;
    float at[3] = {};
};

// The "vehicles" chunk read back by the game's own vehicle reader, each
// vehicle into one whose chassis body stands on a node of its own.
class TMultiPlayerSavedVehicles : public TGameSaveOwner
{
public:
    int OnSaveGame(TGameSaveContext&) override { return 1; }
    int OnLoadGame(TGameSaveContext& context) override
    {
        int32_t active = 0;
        if (context.ReadInt(active))
            return 1;
        while (context.GetChunkRemaining() > 0)
        {
            std::vector<std::string> events;
            TPropTestBody chassis(events, "chassis");
            TNode node;
            chassis.pNode = &node;
            TVehicle vehicle;
            vehicle.pBody = &chassis;
            TVehicleChunk chunk(vehicle);
            if (context.RecurseLoad(TGameChunk::Vehicle, chunk))
                return 1;
            TMultiPlayerSavedVehicle& saved = vehicles.emplace_back();
            saved.name = vehicle.name.Value();
            std::memcpy(saved.at, &node.worldMatrix.m[12], sizeof(saved.at));
        }
        return 0;
    }

    std::vector<TMultiPlayerSavedVehicle> vehicles;
};

// The "game" chunk of a game file (game.save): the fields before the
// vehicles as the game logic reads them, the vehicles, then the rest of
// the chunk (trees, logs, machines, players, cranes) passed over.
class TMultiPlayerSavedGame : public TGameSaveOwner
{
public:
    int OnSaveGame(TGameSaveContext&) override { return 1; }
    int OnLoadGame(TGameSaveContext& context) override
    {
        TStream& stream = context.GetStream();
        TGameParameters parameters;
        TEffectTransition transition;
        const int transitionSize = static_cast<int>(sizeof(TEffectTransition));
        int32_t word = 0;
        if (parameters.ReadRaw(&stream) || stream.Read(&transition, transitionSize) != transitionSize)
            return 1;
        for (int i = 0; i < 3; ++i)
            if (context.ReadInt(word))
                return 1;
        if (context.RecurseLoad(TGameChunk::Vehicles, vehicles))
            return 1;
        return stream.Seek(context.GetChunkEnd(), 0);
    }

    TMultiPlayerSavedVehicles vehicles;
};

// The vehicles of a game file; empty when it does not read as one.
std::vector<TMultiPlayerSavedVehicle> MultiPlayerSavedVehicles(std::string bytes)
{
    TMemoryStream stream;
    stream.Open(bytes.data(), static_cast<int>(bytes.size()));
    TGameSaveContext context(stream, 0, TGameSaveContext::CommandFilePatchLevel);
    TMultiPlayerSavedGame game;
    if (context.RecurseLoad(TGameChunk::Game, game) || stream.GetPosition() != static_cast<int>(bytes.size()))
        return {};
    return game.vehicles.vehicles;
}

// The largest of the three axes' distances.
float MultiPlayerDistance(const float (&a)[3], const float (&b)[3])
{
    float distance = 0.0f;
    for (int i = 0; i < 3; ++i)
        distance = std::max(distance, std::fabs(a[i] - b[i]));
    return distance;
}

const std::string MultiPlayerNoMachine =
    "TGameLogicManager::OnLoadGame(): no free machine for player 1; machine 0 stays player 0's";
const std::string MultiPlayerLevelLoaded = "TResourceManager::LoadRepository(): 'data/level1.data'";

TEST(MultiPlayerInProgramTest, TheCreateScreenHostsALanGameThatOthersJoinPlayInAndLeave)
{
    const TMultiPlayerRun& run = MultiPlayerPart(TMultiPlayerPart::Host);
    ASSERT_EQ(run.result, 0) << run.log;
    ASSERT_TRUE(run.programEnded.empty()) << run.programEnded;
    EXPECT_TRUE(run.createShown) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.hostedLevel, 1) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.hostState, TMultiPlayerManager::ClientPlaying);
    EXPECT_EQ(run.players, 2) << "stopped at step " << run.lastStep << "\n" << run.secondLog;
    EXPECT_NE(run.log.find(MultiPlayerHostSawJoin), std::string::npos);
    EXPECT_NE(run.secondLog.find(MultiPlayerJoined), std::string::npos);
    EXPECT_NE(run.secondLog.find(MultiPlayerLevelLoaded), std::string::npos);
    EXPECT_EQ(run.secondExit, -1) << "killed outright";
    // The level's one machine is the host's: the joiner drives none, and
    // says so.
    EXPECT_EQ(run.hostMachine, TGameLogicManager::MachineCutter);
    EXPECT_EQ(run.secondMachine, -1);
    EXPECT_NE(run.secondLog.find(MultiPlayerNoMachine), std::string::npos) << run.secondLog;

    // A raw peer, and a third program joining after it, play on.
    EXPECT_EQ(run.peerSlot, 2) << "stopped at step " << run.lastStep;
    EXPECT_TRUE(run.cutterTaken) << "stopped at step " << run.lastStep;
    EXPECT_TRUE(run.cutterMoved) << "stopped at step " << run.lastStep;
    EXPECT_TRUE(run.thirdPlayed) << run.thirdLog;
    EXPECT_TRUE(run.secondHeardOfBoth) << run.secondLog;
    EXPECT_TRUE(run.lostNoticed) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.nextSlot, 1) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.thirdExit, 0);
    // Both saved games put the cutter where the peer moved it, and away
    // from where it stood before: the host's within the millimetre it was
    // waited to (the records only take it nearer), the third program's
    // following the host's a frame behind.
    const float savedReach = 0.002f;
    ASSERT_GT(MultiPlayerDistance(run.cutterTarget, run.cutterBefore), 0.1f);
    for (const std::string* saved : {&run.hostSave, &run.thirdSave})
    {
        const std::vector<TMultiPlayerSavedVehicle> vehicles = MultiPlayerSavedVehicles(*saved);
        const auto cutter = std::find_if(vehicles.begin(), vehicles.end(), [&](const TMultiPlayerSavedVehicle& vehicle) {
            return vehicle.name == run.cutterVehicle;
        });
        ASSERT_NE(cutter, vehicles.end()) << vehicles.size() << " vehicles in " << saved->size() << " bytes";
        EXPECT_LT(MultiPlayerDistance(cutter->at, run.cutterTarget), savedReach)
            << cutter->at[0] << " " << cutter->at[1] << " " << cutter->at[2];
    }
}

// Level 2 has the puller, the lifter, the truck and the truck crane; the
// host starts in the puller. The joiner passes over the cutter and the
// sawmill crane, which the level lacks, and takes the lifter. The host's
// player then opens the chat and types two lines, the second one in the
// frame the first is sent in: the joiner hears both, and the entry stays
// open, empty, for the next.
TEST(MultiPlayerInProgramTest, AJoinerTakesTheFirstFreeMachineAndHearsEveryChatLineTheHostTypes)
{
    const TMultiPlayerRun& run = MultiPlayerPart(TMultiPlayerPart::HostFreeMachine);
    ASSERT_EQ(run.result, 0) << run.log;
    ASSERT_TRUE(run.programEnded.empty()) << run.programEnded;
    EXPECT_EQ(run.hostedLevel, 2) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.players, 2) << "stopped at step " << run.lastStep << "\n" << run.secondLog;
    EXPECT_EQ(run.hostMachine, TGameLogicManager::MachinePuller);
    EXPECT_EQ(run.secondMachine, TGameLogicManager::MachineLifter) << run.secondLog;
    EXPECT_EQ(run.secondLog.find("no free machine"), std::string::npos) << run.secondLog;
    EXPECT_EQ(run.chatLinesHeard, 2) << "stopped at step " << run.lastStep << "\n" << run.secondLog;
    EXPECT_TRUE(run.chatEntryKept);
}

TEST(MultiPlayerInProgramTest, TheJoinScreenListsASecondProgramsLanGameAndJoinsItsLevel)
{
    const TMultiPlayerRun& run = MultiPlayerPart(TMultiPlayerPart::Join);
    ASSERT_EQ(run.result, 0) << run.log;
    ASSERT_TRUE(run.programEnded.empty()) << run.programEnded;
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
