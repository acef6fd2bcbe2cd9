#include "LevelFlowFixture.h"
#include "PropTestDynamics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The page shown and the game type, the page asked for; the menus' call
// (empty for none) and the page shown after.
struct TTutorialCase
{
    int32_t shown;
    int32_t gametype;
    int page;
    const char* call;
    int32_t shownAfter;
};

} // namespace

TEST_F(LevelFlowTest, SetTutorialPageShowsOnlyNewPages)
{
    const TTutorialCase cases[] = {
        {1, 5, 1, "", 1},
        {3, 6, 2, "", 3},
        {2, 6, 3, "ShowTutorialPage 2 3", 3},
        {0, 8, 4, "ShowTutorialPage 2 4", 4},
        {1, 7, 0, "ShowTutorialPage 2 0", 0},
        {0, 1, 1, "ShowTutorialPage 2 0", 0},
        {0, 9, 2, "ShowTutorialPage 2 0", 0},
        {0, 4, 0, "", 0},
    };
    level.menus.tutorialAnswer = 7;
    for (const TTutorialCase& item : cases)
    {
        logic->parameters.tutorialpage = item.shown;
        logic->parameters.gametype = item.gametype;
        Calls().clear();
        const int answer = logic->SetTutorialPage(item.page);
        const std::string label = std::to_string(item.shown) + " " + std::to_string(item.gametype) + " " +
                                  std::to_string(item.page);
        if (item.call[0] == '\0')
        {
            EXPECT_TRUE(Calls().empty()) << label;
            EXPECT_EQ(answer, 0) << label;
        }
        else
        {
            EXPECT_EQ(Calls(), std::vector<std::string>{item.call}) << label;
            EXPECT_EQ(answer, 7) << label;
        }
        EXPECT_EQ(logic->parameters.tutorialpage, item.shownAfter) << label;
    }
}

TEST_F(LevelFlowTest, MachineKeysSwitchMachinesWhileTheLevelRuns)
{
    const std::pair<int, int> keysToMachines[] = {
        {0, Cutter},
        {1, Feller},
        {2, TGameLogicManager::MachinePuller},
        {3, TGameLogicManager::MachineSawmillCrane},
        {4, TGameLogicManager::MachineLifter},
        {5, TGameLogicManager::MachineTruckCrane},
        {6, Truck},
        {7, TGameLogicManager::MachineChipTruck},
        {8, TGameLogicManager::MachinePlayer},
    };
    Run(0);
    for (const auto& [key, machine] : keysToMachines)
    {
        Press(TGameLogicManager::ActionController1 + key);
        logic->OnInput(0.02f);
        Release(TGameLogicManager::ActionController1 + key);
        EXPECT_EQ(logic->GetActiveMachine(), machine) << "controller" << (key + 1) % 9;
    }
    // Before the level runs the keys do nothing.
    logic->parameters.state = 1;
    Press(TGameLogicManager::ActionController1);
    logic->OnInput(0.02f);
    EXPECT_EQ(logic->GetActiveMachine(), TGameLogicManager::MachinePlayer);
}

TEST_F(LevelFlowTest, MenuKeyShowsTheMenuOnlyFromTheGame)
{
    Run(0);
    Press(TGameLogicManager::ActionMenuToggle);
    level.menus.gameUIShowing = false;
    logic->OnInput(0.02f);
    EXPECT_TRUE(Calls().empty());
    level.menus.gameUIShowing = true;
    logic->OnInput(0.02f);
    EXPECT_EQ(Calls(), std::vector<std::string>{"ShowMenu 1 1"});
}

TEST_F(LevelFlowTest, ResetKeyAsksOnlyForAMachineWithAVehicle)
{
    // {controlled machine, asked}: the cranes and the player on foot have
    // no vehicle to put back.
    const std::pair<int, bool> cases[] = {
        {Cutter, true},
        {Truck, true},
        {Feller, true},
        {TGameLogicManager::MachineSawmillCrane, false},
        {TGameLogicManager::MachineTruckCrane, false},
        {TGameLogicManager::MachinePlayer, false},
    };
    Run(0);
    Press(TGameLogicManager::ActionResetVehicle);
    for (const auto& [machine, asked] : cases)
    {
        logic->parameters.machine = machine;
        Calls().clear();
        logic->OnInput(0.02f);
        EXPECT_EQ(Calls() == std::vector<std::string>{"ShowConfirmVehicleReset"}, asked) << machine;
    }
}

TEST_F(LevelFlowTest, ConfirmedResetPutsTheControlledVehicleBack)
{
    std::vector<std::string> events;
    TPropTestBody body(events, "cutter");
    TNode bodyNode;
    bodyNode.flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
    body.pNode = &bodyNode;
    level.vehicles[0].pBody = &body;
    logic->SwitchMachine(Cutter, 1);
    level.vehicles[0].StoreStartPosition();
    bodyNode.worldMatrix.m[12] = 5.0f;
    logic->ResetVehicle();
    EXPECT_FLOAT_EQ(bodyNode.worldMatrix.m[12], 0.0f);
    EXPECT_EQ(std::count(events.begin(), events.end(), "cutter.SetLinearVelocity"), 1);

    // On foot there is no vehicle: nothing is reset.
    logic->SwitchMachine(TGameLogicManager::MachinePlayer, 1);
    bodyNode.worldMatrix.m[12] = 5.0f;
    logic->ResetVehicle();
    EXPECT_FLOAT_EQ(bodyNode.worldMatrix.m[12], 5.0f);
    EXPECT_EQ(std::count(events.begin(), events.end(), "cutter.SetLinearVelocity"), 1);
    level.vehicles[0].pBody = nullptr;
}
