#include "MachineChoiceGameFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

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
    level.records[TGameLogicManager::MachineCutter].controlPlayerId = 2;
    const size_t releases = CallCount("OnReleaseControl");
    const size_t requests = CallCount("OnRequestControl");

    logic->SwitchMachine(TGameLogicManager::MachinePuller, 0);
    EXPECT_EQ(logic->GetActiveMachine(), TGameLogicManager::MachinePuller);
    EXPECT_EQ(CallCount("OnReleaseControl"), releases + 1);
    EXPECT_EQ(CallCount("OnRequestControl"), requests + 1);
    ASSERT_TRUE(RunUntil([&] { return Specials().size() >= 2; }));
    const std::vector<std::array<uint32_t, 6>> expected = {{110, 20, 2, 0, 12, 1}, {110, 20, 2, 1, 13, 0}};
    EXPECT_EQ(Specials(), expected);
}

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
    level.figures[TGameLogicManager::MachineTruck].player.Enable(0, 0);
    logic->SwitchMachine(TGameLogicManager::MachinePuller, 0);
    EXPECT_TRUE(level.figures[TGameLogicManager::MachineTruck].player.IsEnabled());
    EXPECT_TRUE(level.figures[TGameLogicManager::MachineTruck].exhausts[0].running);
    EXPECT_FALSE(level.figures[TGameLogicManager::MachineLifter].player.IsEnabled());
    EXPECT_FALSE(level.figures[TGameLogicManager::MachineLifter].exhausts[0].running);
}
