/*
 * Checks how a machine switch behaves between players: who may leave a machine, what the host is
 * told, and which machine a joiner receives. Each test sets the local player's id, the controlled
 * machine and the controlPlayerId of the records, calls SwitchMachine and compares the remote
 * calls and special messages with those before it. Player 0 is the host here and other ids are
 * clients. The last test saves the logic as the host and loads it back into the same object as
 * player 1.
 */
#include "GameLogicFixture.h"
#include "MachineChoiceGameFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

// The client is refused even with force 1, and the host succeeds with force 0, so the player's id
// decides and not the force.
TEST_F(MachineChoiceGameTest, ClientCannotStepOutOnFootButTheHostCan)
{
    mp->SetLocalPlayerId(2);
    logic->parameters.machine = TGameLogicManager::MachineCutter;
    logic->SwitchMachine(TGameLogicManager::MachinePlayer, 1);
    EXPECT_EQ(logic->GetActiveMachine(), TGameLogicManager::MachineCutter);

    mp->SetLocalPlayerId(0);
    logic->SwitchMachine(TGameLogicManager::MachinePlayer, 0);
    EXPECT_EQ(logic->GetActiveMachine(), TGameLogicManager::MachinePlayer);
}

TEST_F(MachineChoiceGameTest, ClientTellsTheHostAndMovesControlOnce)
{
    mp->SetLocalPlayerId(2);
    logic->parameters.machine = TGameLogicManager::MachineCutter;
    // The release depends on this record: it is sent because player 2 holds the cutter he leaves.
    level.records[TGameLogicManager::MachineCutter].controlPlayerId = 2;
    // Counts are taken before the switch and compared as differences, so calls recorded earlier do
    // not matter.
    const size_t releases = CallCount("OnReleaseControl");
    const size_t requests = CallCount("OnRequestControl");

    logic->SwitchMachine(TGameLogicManager::MachinePuller, 0);
    EXPECT_EQ(logic->GetActiveMachine(), TGameLogicManager::MachinePuller);
    EXPECT_EQ(CallCount("OnReleaseControl"), releases + 1);
    EXPECT_EQ(CallCount("OnRequestControl"), requests + 1);
    // The special messages come in only while the game runs on, so the test waits for both before
    // it compares them.
    ASSERT_TRUE(RunUntil([&] { return Specials().size() >= 2; }));
    // The order counts: the row with 12 comes before the row with 13. The fourth number is 0 and
    // then 1 here, while staying in the cutter gives 0 in both rows.
    const std::vector<std::array<uint32_t, 6>> expected = {{110, 20, 2, 0, 12, 1}, {110, 20, 2, 1, 13, 0}};
    EXPECT_EQ(Specials(), expected);
}

// The machine left is given up only when this player holds it: a joiner
// leaving the host's machine, or a level's start leaving a machine nobody
// held, asks the host for nothing it would refuse.
TEST_F(MachineChoiceGameTest, ASwitchGivesUpOnlyTheRecordThisPlayerHolds)
{
    struct TCase
    {
        int holder;
        size_t released;
    };
    // Player 2 leaves the cutter in each row. Held by himself it costs one release; held by the
    // host, or by nobody (-1), it costs none. The puller is requested once in each.
    for (const TCase& item : {TCase{2, 1}, TCase{0, 0}, TCase{-1, 0}})
    {
        SCOPED_TRACE("cutter held by " + std::to_string(item.holder));
        mp->SetLocalPlayerId(2);
        logic->parameters.machine = TGameLogicManager::MachineCutter;
        // Cleared for each row, so that no holder is carried over from the switch before.
        for (TGameVehicle& record : level.records)
            record.controlPlayerId = -1;
        level.records[TGameLogicManager::MachineCutter].controlPlayerId = item.holder;
        const size_t releases = CallCount("OnReleaseControl");
        const size_t requests = CallCount("OnRequestControl");
        logic->SwitchMachine(TGameLogicManager::MachinePuller, 0);
        EXPECT_EQ(logic->GetActiveMachine(), TGameLogicManager::MachinePuller);
        EXPECT_EQ(CallCount("OnReleaseControl"), releases + item.released);
        EXPECT_EQ(CallCount("OnRequestControl"), requests + 1);
    }
}

// Choosing the machine already driven sends neither a release nor a request, yet the two special
// messages still go out and the machine is brought up again.
TEST_F(MachineChoiceGameTest, SameMachineAgainMovesNoControl)
{
    mp->SetLocalPlayerId(2);
    logic->parameters.machine = TGameLogicManager::MachineCutter;
    level.records[TGameLogicManager::MachineCutter].controlPlayerId = 2;
    const size_t releases = CallCount("OnReleaseControl");
    const size_t requests = CallCount("OnRequestControl");
    logic->SwitchMachine(TGameLogicManager::MachineCutter, 0);
    EXPECT_EQ(CallCount("OnReleaseControl"), releases);
    EXPECT_EQ(CallCount("OnRequestControl"), requests);
    // Rest and bring-up ran again: the local player's own machine is lit.
    EXPECT_TRUE(level.figures[TGameLogicManager::MachineCutter].exhausts[0].running);
    ASSERT_TRUE(RunUntil([&] { return Specials().size() >= 2; }));
    const std::vector<std::array<uint32_t, 6>> expected = {{110, 20, 2, 0, 12, 1}, {110, 20, 2, 0, 13, 0}};
    EXPECT_EQ(Specials(), expected);
}

TEST_F(MachineChoiceGameTest, OtherPlayersMachinesStayLit)
{
    mp->SetLocalPlayerId(0);
    logic->parameters.machine = TGameLogicManager::MachineCutter;
    level.records[TGameLogicManager::MachineCutter].controlPlayerId = 0;
    // Another player drives the truck; nobody the lifter.
    level.records[TGameLogicManager::MachineTruck].controlPlayerId = 3;
    // Turned off beforehand, so that finding it enabled afterwards proves the switch lit it and
    // did not merely leave it alone.
    level.figures[TGameLogicManager::MachineTruck].player.Enable(TNode::Off, TNode::Own);
    logic->SwitchMachine(TGameLogicManager::MachinePuller, 0);
    EXPECT_TRUE(level.figures[TGameLogicManager::MachineTruck].player.IsEnabled());
    EXPECT_TRUE(level.figures[TGameLogicManager::MachineTruck].exhausts[0].running);
    // The lifter is the counterpart: no player holds it, so its figure and its exhaust are at
    // rest.
    EXPECT_FALSE(level.figures[TGameLogicManager::MachineLifter].player.IsEnabled());
    EXPECT_FALSE(level.figures[TGameLogicManager::MachineLifter].exhausts[0].running);
}

// A joiner loads the host's state while the host drives the cutter: he is
// handed the first free machine the level has and its game type allows, and
// never the record of a machine the level lacks (tutorial 1, of type 5, has
// the cutter alone). Without one he watches the host's machine and takes no
// record.
TEST_F(MachineChoiceGameTest, JoinerLoadingTheHostsStateTakesOnlyAMachineTheLevelHas)
{
    constexpr int Cutter = TGameLogicManager::MachineCutter;
    constexpr int Lifter = TGameLogicManager::MachineLifter;
    struct TCase
    {
        int lifter;
        int gametype;
        int machine;
    };
    // With the lifter present and type 2 the joiner gets the lifter. Without the lifter nothing
    // but the host's cutter is left, and with type 5 the lifter is there but not allowed, so both
    // of those rows end at the cutter.
    const TCase cases[] = {{1, 2, Lifter}, {0, 2, Cutter}, {1, 5, Cutter}};
    for (const TCase& item : cases)
    {
        SCOPED_TRACE("lifter " + std::to_string(item.lifter) + ", game type " + std::to_string(item.gametype));
        // The other machines are taken out of the level, which leaves the lifter as the one
        // candidate beside the cutter.
        level.puller.initialized = level.truck.initialized = level.feller.initialized = 0;
        level.chipTruck.initialized = 0;
        level.lifter.initialized = item.lifter;
        for (TGameVehicle& record : level.records)
            record.controlPlayerId = -1;
        mp->SetLocalPlayerId(0);
        logic->parameters.gametype = item.gametype;
        logic->parameters.machine = Cutter;
        level.records[Cutter].controlPlayerId = 0;
        // Room for 1048576 bytes; the stream that reads is bounded by the number of bytes really
        // written.
        GameLogicTesting::TBoundedStream saved(1 << 20);
        TGameSaveContext writer(saved, 1, TGameSaveContext::CommandFilePatchLevel);
        ASSERT_EQ(writer.RecurseSave(TGameChunk::Game, *logic), 0);

        const std::string noneLine =
            "TGameLogicManager::OnLoadGame(): no free machine for player 1; machine 0 stays player 0's";
        // Log lines stay from row to row, so the check below looks for one more than before.
        const size_t before = LogLinesHolding(noneLine).size();
        // The id changes between save and load, so the same logic object plays the host first and
        // the joiner after.
        mp->SetLocalPlayerId(1);
        GameLogicTesting::TBoundedStream state(static_cast<int>(saved.bytes.size()), saved.bytes);
        TGameSaveContext reader(state, 0, TGameSaveContext::CommandFilePatchLevel);
        ASSERT_EQ(reader.RecurseLoad(TGameChunk::Game, *logic), 0);

        EXPECT_EQ(logic->GetActiveMachine(), item.machine);
        EXPECT_EQ(level.records[Cutter].GetControlPlayerId(), 0);
        // Starts at 1 because the cutter's record, 0, was checked just above. When the joiner only
        // watches, item.machine is 0, no index here matches it, and each record must still read
        // -1.
        for (int machine = 1; machine < TGameLogicManager::MachineCount; ++machine)
            EXPECT_EQ(level.records[machine].GetControlPlayerId(), machine == item.machine ? 1 : -1)
                << "record " << machine;
        EXPECT_EQ(LogLinesHolding(noneLine).size(), before + (item.machine == Cutter ? 1u : 0u));
    }
}
