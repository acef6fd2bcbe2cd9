// The puller in a hosted loopback game (MachineChoiceGameFixture.h): the
// local player's lock toggle and auto-centre go to the host as
// "ServerSpecial" codes 4 and 3; a state received for another player's
// puller sets it here and sends nothing back.
#include "MachineChoiceGameFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

class PullerGameTest : public MachineChoiceGameTest
{
protected:
    void SetUp() override
    {
        MachineChoiceGameTest::SetUp();
        lockNode.flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
        lockNode.Enable(TNode::Off, TNode::Own);
        level.puller.pLockJointNode = &lockNode;
        logic->parameters.machine = TGameLogicManager::MachinePuller;
    }

    TNode lockNode;
};

TEST_F(PullerGameTest, TheLocalPlayersToggleAndAutoCentreAreSentToTheHost)
{
    mp->SetLocalPlayerId(2);
    level.records[TGameLogicManager::MachinePuller].controlPlayerId = 2;
    level.puller.SetJointLock(*logic, -1);
    EXPECT_EQ(level.puller.jointlocked, 1);
    level.puller.SetAutoCenter(*logic, -1);
    EXPECT_NE(level.vehicles[1].attribute & TVehicle::SteeringLock, 0u);
    ASSERT_TRUE(RunUntil([&] { return Specials().size() >= 2; }));
    const std::vector<std::array<uint32_t, 6>> expected = {{110, 20, 2, 1, 4, 0xffffffffu}, {110, 20, 2, 1, 3, 1}};
    EXPECT_EQ(Specials(), expected);
}

TEST_F(PullerGameTest, AReceivedStateSetsTheLockOfAnotherPlayersPullerSilently)
{
    mp->SetLocalPlayerId(2);
    level.records[TGameLogicManager::MachinePuller].controlPlayerId = 3;
    // The states player 3 sent for his puller: a toggle, then a release.
    level.puller.SetJointLock(*logic, -1);
    EXPECT_EQ(level.puller.jointlocked, 1);
    EXPECT_TRUE(lockNode.IsEnabled());
    level.puller.SetJointLock(*logic, -1);
    EXPECT_EQ(level.puller.jointlocked, 0);
    level.puller.SetJointLock(*logic, 1);
    level.puller.SetJointLock(*logic, 0);
    EXPECT_FALSE(lockNode.IsEnabled());
    level.puller.SetAutoCenter(*logic, 1);

    // Once the puller is this player's, his next change is the first the
    // host hears: the ones before were never sent.
    level.records[TGameLogicManager::MachinePuller].controlPlayerId = 2;
    level.puller.SetAutoCenter(*logic, 0);
    ASSERT_TRUE(RunUntil([&] { return !Specials().empty(); }));
    const std::vector<std::array<uint32_t, 6>> expected = {{110, 20, 2, 1, 3, 0}};
    EXPECT_EQ(Specials(), expected);
}
