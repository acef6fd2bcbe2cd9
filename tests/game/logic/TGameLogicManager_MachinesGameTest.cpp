#include "MachineChoiceFixture.h"
#include "MultiPlayerFixture.h"
#include "core/cluster/TCluster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

// The machine choice in a hosted loopback game; the host's handlers record
// what the local player's client sends.
class MachineChoiceGameTest : public MultiPlayerTest
{
protected:
    void SetUp() override
    {
        MultiPlayerTest::SetUp();
        previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        logic = TrackedNew<TGameLogicManager>();
        level.Install(logic);
        Host();
        RegisterRecordingHandlers(mp, handled);
    }
    void TearDown() override
    {
        level.Remove(logic);
        TrackedDelete(logic);
        TrackedDelete(g_Cluster);
        g_Cluster = previousCluster;
        TGameState::Program() = TGameState();
        MultiPlayerTest::TearDown();
    }

    // The "ServerSpecial" messages the host has received, as {id, size,
    // slot, index, code, value}.
    std::vector<std::array<uint32_t, 6>> Specials() const
    {
        std::vector<std::array<uint32_t, 6>> found;
        for (const std::vector<uint8_t>& bytes : handled)
        {
            uint16_t header[2] = {};
            if (bytes.size() != 20)
                continue;
            std::memcpy(header, bytes.data(), 4);
            if (header[0] != 110)
                continue;
            uint32_t words[4] = {};
            std::memcpy(words, bytes.data() + 4, 16);
            found.push_back({header[0], header[1], words[0], words[1], words[2], words[3]});
        }
        return found;
    }
    size_t CallCount(const std::string& call) const
    {
        return static_cast<size_t>(std::count(listener.calls.begin(), listener.calls.end(), call));
    }

    TGameLogicManager* logic = nullptr;
    TCluster* previousCluster = nullptr;
    TMachineChoiceLevel level;
    std::vector<std::vector<uint8_t>> handled;
};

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
