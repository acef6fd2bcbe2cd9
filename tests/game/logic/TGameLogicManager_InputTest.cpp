/*
 * Drives the level logic through its input step and checks what comes of it: tutorial pages,
 * machine switches, menu and reset requests, and the binding of input actions when a cluster loads
 * and unloads. The tests set the logic's parameters, press an action, call OnInput and then read
 * the active machine or the menu calls the fixture recorded. That record grows from call to call,
 * so the table tests clear it before each row. The last test swaps in its own action array, whose
 * memory goes while the logic lives on.
 */
#include "LevelFlowFixture.h"
#include "PropTestDynamics.h"
#include "game/logic/TMachineControls.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

// A page goes to the menus when it differs from the one shown and is not an earlier tutorial page;
// page 0 can follow a later one. In the rows with game types 1 and 9 the asked page turns into 0
// first.
TEST_F(LevelFlowTest, SetTutorialPageShowsOnlyNewPages)
{
    // With page 3 shown, asking for 2 in type 6 does nothing, while 3 over 2 calls the menus. Type
    // 1 asking for page 1 ends at 0 and still makes a call. In the last row page 0 is asked while
    // 0 is shown, so the menus hear nothing.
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
    // A mark that differs from 0: an answer of 7 proves that SetTutorialPage hands on what the
    // menus returned, and 0 that it did not ask them.
    level.menus.tutorialAnswer = 7;
    for (const TTutorialCase& item : cases)
    {
        // Set again for each row, because SetTutorialPage itself stores the page it showed.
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
    // Without cranes the switch to keys 3 and 5 would be refused and the machine before them would
    // stay.
    level.PlaceCranes(true);
    Run(0);
    for (const auto& [key, machine] : keysToMachines)
    {
        // The controller actions must be numbered one after another, as the key is added to the
        // first one.
        Press(TGameLogicManager::ActionController1 + key);
        logic->OnInput(0.02f);
        // Let go before the next row, so that each input step sees a single machine key.
        Release(TGameLogicManager::ActionController1 + key);
        // The label gives the digit of the action: key 0 prints controller1, and key 8 prints
        // controller0, since 9 % 9 is 0.
        EXPECT_EQ(logic->GetActiveMachine(), machine) << "controller" << (key + 1) % 9;
    }
    // Before the level runs the keys do nothing.
    logic->parameters.state = TLevelState::Waiting;
    // The loop ended on foot, so a key that still worked would be seen as a change to the cutter.
    Press(TGameLogicManager::ActionController1);
    logic->OnInput(0.02f);
    EXPECT_EQ(logic->GetActiveMachine(), TGameLogicManager::MachinePlayer);
}

TEST_F(LevelFlowTest, MenuKeyShowsTheMenuOnlyFromTheGame)
{
    Run(0);
    // Pressed once and held over both steps, so the showing flag alone makes the difference.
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
        // Written straight into the parameters: SwitchMachine could refuse the cranes, which are
        // not placed here.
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
    // The start position must be stored while the node is still at x = 0; the move to 5 comes
    // after it.
    level.vehicles[0].StoreStartPosition();
    bodyNode.worldMatrix.m[12] = 5.0f;
    logic->ResetVehicle();
    EXPECT_FLOAT_EQ(bodyNode.worldMatrix.m[12], 0.0f);
    // The reset also sets the body's velocity, once, besides moving the node.
    EXPECT_EQ(std::count(events.begin(), events.end(), "cutter.SetLinearVelocity"), 1);

    // On foot there is no vehicle: nothing is reset.
    logic->SwitchMachine(TGameLogicManager::MachinePlayer, 1);
    bodyNode.worldMatrix.m[12] = 5.0f;
    logic->ResetVehicle();
    EXPECT_FLOAT_EQ(bodyNode.worldMatrix.m[12], 5.0f);
    EXPECT_EQ(std::count(events.begin(), events.end(), "cutter.SetLinearVelocity"), 1);
    // The body is local to this test while the vehicle belongs to the fixture, so the pointer is
    // taken back before the body goes.
    level.vehicles[0].pBody = nullptr;
}

namespace {

// A cluster's action array on the heap, as a loaded image holds it: the
// game's actions, then the vehicles' that the game lacks. Gone with the
// object; the input manager then holds the fixture's actions again.
class TClusterActionImage
{
public:
    TClusterActionImage(TInputManager& input, TInputAction* fixtureActions)
        : input(input), fixtureActions(fixtureActions)
    {
        std::vector<const char*> names(TGameLogicManager::ActionNames,
                                       TGameLogicManager::ActionNames + TGameLogicManager::ActionCount);
        names.push_back("handbrake");
        names.push_back("togglehandbrake");
        for (const char* name : names)
            actions.emplace_back().name = TName(name);
        // Handed over after the last emplace_back: a vector that grows moves its elements, and the
        // manager would keep the old address.
        DeclareInputActions(input, actions.data(), static_cast<int32_t>(actions.size()));
    }
    // Runs before the vector member is destroyed, so the manager has the fixture's array back by
    // the time this one is freed.
    ~TClusterActionImage() { input.SetArray(TInputAction::TypeId, fixtureActions, TGameLogicManager::ActionCount); }

    // Gives the address inside the array, which is what the binding checks compare, or null for a
    // name that is not in it.
    TInputAction* Find(const char* name)
    {
        for (TInputAction& action : actions)
            if (action.name == TName(name))
                return &action;
        return nullptr;
    }

    // Must keep its size after construction, because the input manager and the bound controls
    // point into it.
    std::vector<TInputAction> actions;

private:
    TInputManager& input;
    TInputAction* fixtureActions;
};

} // namespace

TEST_F(LevelFlowTest, AnUnloadForgetsTheClustersActionsUntilTheNextLoadBindsItsOwn)
{
    TVehicleManager* vehicles = level.vehicleManager;
    // Registered with the cluster so that its load and unload reach the logic and the vehicle
    // manager.
    g_Cluster->AddMethods(logic);
    g_Cluster->AddMethods(vehicles);
    // Loads the cluster and compares addresses, not names: an action left over from an earlier
    // image has the right name but the wrong address. Slot 4 of the vehicle manager is handbrake,
    // one of the two names the image adds to the game's own.
    const auto bound = [&](TClusterActionImage& image) {
        g_Cluster->__NotifyLoad();
        EXPECT_EQ(logic->aAction[TGameLogicManager::ActionAction], image.Find("action"));
        EXPECT_EQ(logic->GetCutter()->controls.aAction[TMachineControls::Action], image.Find("action"));
        EXPECT_EQ(logic->GetTruck()->controls.aAction[TMachineControls::MoveUp], image.Find("moveup"));
        EXPECT_EQ(vehicles->GetAction(4), image.Find("handbrake"));
        EXPECT_NE(multiPlayer->FindSyncObject(0), nullptr);
    };
    {
        TClusterActionImage first(*input, actions);
        bound(first);
        // The unload comes while the image still exists; the end of the block then frees the
        // actions.
        g_Cluster->__Unload();
    }
    // The actions have gone with the image: nothing holds them.
    for (int i = 0; i < TGameLogicManager::ActionCount; ++i)
        EXPECT_EQ(logic->aAction[i], nullptr) << TGameLogicManager::ActionNames[i];
    for (int slot = 0; slot < TMachineControls::SlotCount; ++slot)
        EXPECT_EQ(logic->controls.aAction[slot], nullptr) << TMachineControls::Names[slot];
    for (int i = 0; i < TVehicleManager::ActionCount; ++i)
        EXPECT_EQ(vehicles->GetAction(i), nullptr) << TVehicleManager::ActionNames[i];
    EXPECT_EQ(multiPlayer->FindSyncObject(0), nullptr);

    // The unload took the level's arrays back. Handed in again as they
    // were, the machines let go of their controls at the unload too: their
    // steps meet no freed action.
    nodeManager->SetArray(TNode::TypeId, nodes, NodeCount);
    logic->SetArray(TCutter::TypeId, &level.cutter, 1);
    logic->SetArray(TTruckAutopilot::TypeId, &level.truck, 1);
    logic->SetArray(TGameVehicle::TypeId, level.records, 11);
    logic->SetArray(TOrbitCamera::TypeId, level.cameras, 10);
    logic->SetArray(TFPPlayer::TypeId, &level.player, 1);
    vehicles->SetArray(TVehicle::TypeId, level.vehicles, 6);
    for (int slot = 0; slot < TMachineControls::SlotCount; ++slot)
        EXPECT_EQ(level.truck.controls.aAction[slot], nullptr) << TMachineControls::Names[slot];
    Run(0);
    // Both machines take an input step and an update with empty control slots, which must pass
    // without reading an action.
    for (int machine : {Cutter, Truck})
    {
        logic->parameters.machine = machine;
        logic->OnInput(0.02f);
        Update(0.02f);
    }

    // A second image at its own address shows that the load binds afresh after the pointers were
    // cleared.
    TClusterActionImage next(*input, actions);
    bound(next);
    g_Cluster->__Unload();
}
