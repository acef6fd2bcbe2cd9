// Two players on one machine (TwoPlayersRun.h): the joiner sees who is
// online, the console keeps the keys typed into it, leaving by the
// multiplayer screen tells the host at once, and the truck keeps its trailer
// and the crane on it on the joiner's screen while the host drives it.
#include "TwoPlayersRun.h"

#include "core/system/TName.h"
#include "game/logic/TGameLogicManager.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "qgame/savegame/TGameChunk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const TTwoPlayersRun& TwoPlayersPart(TTwoPlayersPart part)
{
    const TTwoPlayersRun& run = RunTwoPlayers(part);
    EXPECT_EQ(run.part, part) << "one part runs per process";
    return run;
}

// The game seconds of the log line that holds the text at or after from
// ("Add( level , seconds , ..."); -1 when there is none.
double TwoPlayersLoggedSeconds(const std::string& log, const std::string& text, size_t from = 0)
{
    const size_t at = log.find(text, from);
    if (at == std::string::npos)
        return -1.0;
    const size_t line = log.rfind("Add( ", at);
    const size_t comma = line == std::string::npos ? std::string::npos : log.find(" , ", line);
    if (comma == std::string::npos || comma > at)
        return -1.0;
    return std::strtod(log.c_str() + comma + 3, nullptr);
}

// The payload of the first chunk of the kind at or after from: where it
// starts, or npos. A chunk is its marker, its size (payload + 4) and the
// payload; the size must stay inside the bytes.
size_t TwoPlayersChunk(const std::string& bytes, TGameChunk chunk, size_t from = 0)
{
    const uint32_t marker = GameChunkName(chunk).Value();
    for (size_t at = from; at + 8 <= bytes.size(); ++at)
    {
        uint32_t word = 0;
        uint32_t size = 0;
        std::memcpy(&word, bytes.data() + at, 4);
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (word == marker && size >= 4 && at + 4 + size <= bytes.size())
            return at + 8;
    }
    return std::string::npos;
}

// The translation of the matrix at the offset.
void TwoPlayersTranslation(const std::string& bytes, size_t at, float (&out)[3])
{
    std::memcpy(out, bytes.data() + at + 12 * sizeof(float), sizeof(out));
}

float TwoPlayersDistance(const float (&a)[3], const float (&b)[3])
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum);
}

std::string TwoPlayersPlaceText(const float (&at)[3])
{
    return std::to_string(at[0]) + " " + std::to_string(at[1]) + " " + std::to_string(at[2]);
}

TEST(TwoPlayersProgramTest, AfterJoiningThePlayerListHoldsBothPlayers)
{
    const TTwoPlayersRun& run = TwoPlayersPart(TTwoPlayersPart::Join);
    ASSERT_EQ(run.result, 0) << run.log;
    ASSERT_TRUE(run.programEnded.empty()) << run.programEnded;
    EXPECT_EQ(run.joinedState, TMultiPlayerManager::ClientPlaying) << "stopped at step " << run.lastStep;
    EXPECT_TRUE(run.joinedInGame);
    // The host's player and this one, as the host's list has them.
    EXPECT_EQ(run.players, 2) << run.secondLog;
    EXPECT_EQ(run.listed.size(), 2u);
}

TEST(TwoPlayersProgramTest, WhileTheConsoleIsOpenTheGamesKeysStayInIt)
{
    const TTwoPlayersRun& run = TwoPlayersPart(TTwoPlayersPart::Join);
    ASSERT_EQ(run.result, 0) << run.log;
    ASSERT_TRUE(run.programEnded.empty()) << run.programEnded;
    // The joiner took the lifter.
    EXPECT_EQ(run.machine, TGameLogicManager::MachineLifter) << "stopped at step " << run.lastStep;
    ASSERT_TRUE(run.consoleOpened) << "stopped at step " << run.lastStep;
    // Esc emptied the line; w, b and t went into it.
    EXPECT_EQ(run.consoleLine, "wbt");
    EXPECT_TRUE(run.chatShut) << "t opened the chat under the console";
    EXPECT_TRUE(run.chatShutAfter) << "the keys typed into the console reached the chat";
    EXPECT_TRUE(run.menuStayedAway) << "Esc opened the game's menu under the console";
    EXPECT_TRUE(run.keysKept) << "w or b reached the machine";
    EXPECT_TRUE(run.handbrakeKept);
    EXPECT_GE(run.machineMoved, 0.0f);
    EXPECT_LT(run.machineMoved, 0.05f);
    EXPECT_TRUE(run.consoleClosed);
}

TEST(TwoPlayersProgramTest, LeavingByTheMultiPlayerScreenTellsTheHostAtOnce)
{
    const TTwoPlayersRun& run = TwoPlayersPart(TTwoPlayersPart::Join);
    ASSERT_EQ(run.result, 0) << run.log;
    ASSERT_TRUE(run.programEnded.empty()) << run.programEnded;
    ASSERT_TRUE(run.left) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.stateAfterLeave, TMultiPlayerManager::ClientIdle);
    // The leave went out and the host acknowledged ENet's disconnect after
    // it within the game's bound (a second).
    EXPECT_NE(run.log.find("TMultiPlayerManager::Disconnect(): the host acknowledged the leave after"),
              std::string::npos)
        << run.log.substr(run.log.size() > 3000 ? run.log.size() - 3000 : 0);

    // The host heard the leave itself, not its connection's time-out, and
    // in the same moment let the player go, told the others and showed it
    // in its chat; ENet's disconnect followed at once.
    const std::string& host = run.hostLogAfterLeave;
    ASSERT_FALSE(host.empty()) << "stopped at step " << run.lastStep;
    const std::string leave = "TServerDisconnect::Process(): playerid=1 disconnect 2";
    const size_t leaveAt = host.find(leave);
    ASSERT_NE(leaveAt, std::string::npos) << host;
    const double heard = TwoPlayersLoggedSeconds(host, leave);
    const std::string drop = "TMultiPlayerManager::RemovePlayer(): playerid=1 leaves the game";
    const double dropped = TwoPlayersLoggedSeconds(host, drop, leaveAt);
    const double shown = TwoPlayersLoggedSeconds(host, "has left the game", leaveAt);
    const double disconnected =
        TwoPlayersLoggedSeconds(host, "TMultiPlayerGameManager::OnServerDisconnect(): ", leaveAt);
    ASSERT_GE(heard, 0.0);
    ASSERT_GE(dropped, 0.0) << host;
    ASSERT_GE(shown, 0.0) << host;
    ASSERT_GE(disconnected, 0.0) << host;
    EXPECT_LT(dropped - heard, 1.0);
    EXPECT_LT(shown - heard, 1.0);
    EXPECT_LT(disconnected - heard, 1.0);
    // Told once, though the host heard of it twice.
    EXPECT_EQ(host.find("has left the game", host.find("has left the game") + 1), std::string::npos) << host;
    EXPECT_EQ(run.secondExit, 0);
}

// The host drives the truck for 10 s; once it has stood still for 5 s the
// joiner's saved game holds the tractor, the trailer and the truck crane's
// bodies where the host has them.
TEST(TwoPlayersDriveProgramTest, TheTrailerAndItsCraneStayWithTheTruckOnTheJoinersScreen)
{
    const TTwoPlayersRun& run = TwoPlayersPart(TTwoPlayersPart::Drive);
    ASSERT_EQ(run.result, 0) << run.log;
    ASSERT_TRUE(run.programEnded.empty()) << run.programEnded;
    ASSERT_EQ(run.truckMachine, TGameLogicManager::MachineTruck) << "stopped at step " << run.lastStep;
    EXPECT_GE(run.secondsDriven, 10.0f);
    ASSERT_GT(run.distanceDriven, 5.0f) << "the truck hardly moved";
    EXPECT_EQ(run.secondExit, 0);
    const std::string& save = run.joinerSave;
    ASSERT_FALSE(save.empty()) << run.secondLog;

    // The truck's chunk: four words, then the tractor's and the trailer's
    // world matrices.
    const size_t truck = TwoPlayersChunk(save, TGameChunk::Truck);
    ASSERT_NE(truck, std::string::npos);
    ASSERT_LE(truck + 16 + 128, save.size());
    float tractor[3] = {};
    float trailer[3] = {};
    TwoPlayersTranslation(save, truck + 16, tractor);
    TwoPlayersTranslation(save, truck + 16 + 64, trailer);
    EXPECT_LT(TwoPlayersDistance(tractor, run.tractor.at), 0.5f)
        << TwoPlayersPlaceText(tractor) << " / " << TwoPlayersPlaceText(run.tractor.at);
    EXPECT_LT(TwoPlayersDistance(trailer, run.trailer.at), 0.5f)
        << TwoPlayersPlaceText(trailer) << " / " << TwoPlayersPlaceText(run.trailer.at);

    // The truck crane's chunk ("Crane"): its name, then per body of its
    // tree the arm mark, or the dynamic flag, the world matrix and, when
    // dynamic, two velocities.
    ASSERT_FALSE(run.craneBodies.empty());
    const uint32_t craneName = TName("Crane").Value();
    size_t crane = TwoPlayersChunk(save, TGameChunk::Crane);
    while (crane != std::string::npos)
    {
        uint32_t name = 0;
        std::memcpy(&name, save.data() + crane, 4);
        if (name == craneName)
            break;
        crane = TwoPlayersChunk(save, TGameChunk::Crane, crane);
    }
    ASSERT_NE(crane, std::string::npos);
    size_t at = crane + 4;
    int compared = 0;
    for (size_t i = 0; i < run.craneBodies.size(); ++i)
    {
        ASSERT_LT(at + 1, save.size());
        const bool arm = save[at++] != 0;
        ASSERT_EQ(arm, static_cast<bool>(run.craneArm[i])) << run.craneBodies[i].name;
        if (arm)
            continue;
        const bool dynamic = save[at++] != 0;
        ASSERT_LE(at + 64, save.size());
        float body[3] = {};
        TwoPlayersTranslation(save, at, body);
        at += 64 + (dynamic ? 32 : 0);
            EXPECT_LT(TwoPlayersDistance(body, run.craneBodies[i].at), 0.5f)
            << run.craneBodies[i].name << ": " << TwoPlayersPlaceText(body) << " / "
            << TwoPlayersPlaceText(run.craneBodies[i].at);
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

} // namespace
