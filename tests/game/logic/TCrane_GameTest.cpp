// The cranes' light key in a hosted loopback game (MachineChoiceGameFixture.h):
// on a client, the game step toggles the light flag of each crane the local
// player drives and tells the host "ServerSpecial" code 5 with the crane's
// machine; a crane another player drives is left to him.
#include "MachineChoiceGameFixture.h"
#include "TestKey.h"

#include "engine/input/TInputAction.h"
#include "game/logic/TCrane.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

class CraneGameTest : public MachineChoiceGameTest
{
protected:
    void SetUp() override
    {
        MachineChoiceGameTest::SetUp();
        sawmill.Name = TName(TCrane::SawmillCraneName, 1);
        truck.Name = TName(TCrane::TruckCraneName, 1);
        level.records[TGameLogicManager::MachineSawmillCrane].pCrane = &sawmill;
        level.records[TGameLogicManager::MachineTruckCrane].pCrane = &truck;
        toggle.pPrimary = &key;
        logic->aAction[TGameLogicManager::ActionToggleLights] = &toggle;
    }
    void TearDown() override
    {
        logic->aAction[TGameLogicManager::ActionToggleLights] = nullptr;
        level.records[TGameLogicManager::MachineSawmillCrane].pCrane = nullptr;
        level.records[TGameLogicManager::MachineTruckCrane].pCrane = nullptr;
        MachineChoiceGameTest::TearDown();
    }

    TCrane sawmill;
    TCrane truck;
    TInputAction toggle;
    TTestKey key{"L"};
};

TEST_F(CraneGameTest, TheLightKeyOfACraneDrivenHereIsToldToTheHostAsCode5)
{
    mp->SetLocalPlayerId(2);
    level.records[TGameLogicManager::MachineSawmillCrane].controlPlayerId = 2;
    level.records[TGameLogicManager::MachineTruckCrane].controlPlayerId = 2;
    key.flags = TInput::FlagPressed;
    logic->StepRemoteMachines(0.02f);
    EXPECT_EQ(logic->parameters.sawmillcranelights, 1);
    EXPECT_EQ(logic->parameters.truckcranelights, 1);
    ASSERT_TRUE(RunUntil([&] { return Specials().size() >= 2; }));
    std::vector<std::array<uint32_t, 6>> expected = {{110, 20, 2, 2, 5, 0}, {110, 20, 2, 4, 5, 0}};
    EXPECT_EQ(Specials(), expected);

    // Player 3 took the truck crane: only the sawmill crane's lights go.
    level.records[TGameLogicManager::MachineTruckCrane].controlPlayerId = 3;
    logic->StepRemoteMachines(0.02f);
    EXPECT_EQ(logic->parameters.sawmillcranelights, 0);
    EXPECT_EQ(logic->parameters.truckcranelights, 1);
    ASSERT_TRUE(RunUntil([&] { return Specials().size() >= 3; }));
    expected.push_back({110, 20, 2, 2, 5, 0});
    EXPECT_EQ(Specials(), expected);

    // Without the key nothing changes.
    key.flags = 0;
    logic->StepRemoteMachines(0.02f);
    EXPECT_EQ(logic->parameters.sawmillcranelights, 0);
}
