// The running level in a hosted loopback game: the host keeps the clock,
// a client takes it from the host, and a reset is told to the host.
#include "MachineChoiceGameFixture.h"
#include "PropTestDynamics.h"
#include "engine/system/nodes/TNodeManager.h"
#include "game/logic/TFernhollowPlayerProfile.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

class LevelFlowGameTest : public MachineChoiceGameTest
{
protected:
    void SetUp() override
    {
        MachineChoiceGameTest::SetUp();
        logic->gameState.currentProfile = &profile;
        logic->gameState.inGame = 1;
        logic->parameters.gametype = 2;
        logic->parameters.state = TLevelState::Running;
        logic->startCountdown = 0;
        logic->tutorialFlag = 0;
    }

    TFernhollowPlayerProfile profile;
};

TEST_F(LevelFlowGameTest, OnlyTheHostAdvancesTheElapsedTime)
{
    mp->SetLocalPlayerId(0);
    logic->UpdateManager(2.0f);
    EXPECT_FLOAT_EQ(logic->parameters.elapsedtime, 2.0f);
    mp->SetLocalPlayerId(2);
    logic->UpdateManager(2.0f);
    EXPECT_FLOAT_EQ(logic->parameters.elapsedtime, 2.0f);
    // The day and the play time go on everywhere.
    EXPECT_FLOAT_EQ(logic->parameters.playtime, 4.0f);
}

TEST_F(LevelFlowGameTest, StartingLevelInAGameRunsAtOnce)
{
    logic->parameters.state = TLevelState::Starting;
    logic->startCountdown = 5;
    logic->UpdateManager(0.1f);
    EXPECT_EQ(logic->parameters.state, TLevelState::Running);
}

TEST_F(LevelFlowGameTest, ResetIsToldToTheHost)
{
    mp->SetLocalPlayerId(2);
    std::vector<std::string> events;
    TPropTestBody body(events, "truck");
    TNode bodyNode;
    bodyNode.flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
    body.pNode = &bodyNode;
    level.vehicles[3].pBody = &body;
    logic->SwitchMachine(TGameLogicManager::MachineTruck, 1);
    handled.clear();
    logic->ResetVehicle();
    EXPECT_EQ(std::count(events.begin(), events.end(), "truck.SetLinearVelocity"), 1);
    ASSERT_TRUE(RunUntil([&] { return !Specials().empty(); }));
    const std::array<uint32_t, 6> reset = {110, 20, 2, TGameLogicManager::MachineTruck, 17, 0xFFFFFFFFu};
    EXPECT_EQ(Specials().back(), reset);
    level.vehicles[3].pBody = nullptr;
}

TEST_F(LevelFlowGameTest, UncontrolledMachineIsAskedFor)
{
    mp->SetLocalPlayerId(0);
    logic->parameters.machine = TGameLogicManager::MachineCutter;
    level.records[TGameLogicManager::MachineCutter].controlPlayerId = -1;
    const size_t requests = CallCount("OnRequestControl");
    logic->UpdateManager(0.1f);
    EXPECT_EQ(CallCount("OnRequestControl"), requests + 1);
    level.records[TGameLogicManager::MachineCutter].controlPlayerId = 0;
    logic->UpdateManager(0.1f);
    EXPECT_EQ(CallCount("OnRequestControl"), requests + 1);
}

// The host answers a request a frame or more later: the frames between ask
// for nothing more (each second request came back as "denied" before).
TEST_F(LevelFlowGameTest, AMachineAskedForIsNotAskedForAgainWhileTheAnswerIsOnItsWay)
{
    mp->SetLocalPlayerId(0);
    logic->parameters.machine = TGameLogicManager::MachineCutter;
    level.records[TGameLogicManager::MachineCutter].controlPlayerId = -1;
    const size_t requests = CallCount("OnRequestControl");
    for (int frame = 0; frame < 3; ++frame)
        logic->UpdateManager(0.1f);
    EXPECT_EQ(CallCount("OnRequestControl"), requests + 1);
}

// Each level loaded while this process hosts withdraws the menu's offer to
// continue the newest saved game.
TEST_F(LevelFlowGameTest, HostingWithdrawsTheOfferToContinueAtEveryLoad)
{
    ASSERT_TRUE(mp->IsServer());
    TNodeManager* previousNodes = g_NodeManager;
    g_NodeManager = TrackedNew<TNodeManager>();
    TNode entrance;
    entrance.name = TName("SawmillEntranceLocator");
    g_NodeManager->SetArray(TNode::TypeId, &entrance, 1);
    for (int load = 1; load <= 2; ++load)
    {
        logic->OnClusterLoad();
        EXPECT_EQ(std::count(level.menus.calls.begin(), level.menus.calls.end(), "WithdrawContinue"), load);
    }
    g_NodeManager->SetArray(TNode::TypeId, nullptr, 0);
    TrackedDelete(g_NodeManager);
    g_NodeManager = previousNodes;
}
