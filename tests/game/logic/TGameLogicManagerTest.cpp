/*
 * Pins down the game logic manager's starting values, the exchange of its parameters with a
 * cluster as one raw memory block, and the handbrake query. The block tests write into parameters
 * through the cluster or SetBlock and then read the fields back. The handbrake test swaps the
 * global vehicle manager and restores it at the end.
 */
#include "ClusterImage.h"
#include "GameLogicManagerFixture.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST_F(GameLogicManagerTest, ConstructionValues)
{
    EXPECT_EQ(logic->vehicleRegistration, 1);
    EXPECT_EQ(logic->startCountdown, 30);
    EXPECT_EQ(logic->tutorialFlag, 1);
    EXPECT_EQ(logic->GetActiveMachine(), 2);
    EXPECT_TRUE(logic->IsCraneActive());
    // Moved off its starting value so that OnClusterUnload has something to put back.
    logic->startCountdown = 4;
    logic->OnClusterUnload();
    EXPECT_EQ(logic->startCountdown, 30);
}

TEST_F(GameLogicManagerTest, ParametersArriveAsMemoryBlock162)
{
    EXPECT_EQ(g_Cluster->FindMemoryManager(TGameLogicManager::MemoryKey), logic);
    logic->parameters.gametype = 6;
    logic->parameters.targetlogs = 12;
    logic->parameters.timelimit = 900.0f;
    logic->parameters.truckcranelightsset = 1;
    const std::vector<uint8_t> image = SaveClusterImage({logic});

    // Fresh parameters wipe the values set above, so whatever is read afterwards came from the
    // image.
    logic->parameters = TGameParameters();
    std::vector<uint8_t> copy = image;
    ASSERT_EQ(g_Cluster->Load(copy.data(), copy.size(), 0), 0);
    EXPECT_EQ(logic->parameters.gametype, 6);
    EXPECT_EQ(logic->parameters.targetlogs, 12);
    EXPECT_FLOAT_EQ(logic->parameters.timelimit, 900.0f);
    EXPECT_EQ(logic->parameters.truckcranelightsset, 1);
}

TEST_F(GameLogicManagerTest, BlockOfAnotherSizeIsRefused)
{
    uint8_t block[100];
    // With 0x7F in every byte, even a partial copy would disturb the machine and the time of day
    // checked below.
    std::memset(block, 0x7F, sizeof(block));
    EXPECT_EQ(logic->SetBlock(0, block, sizeof(block)), 1);
    EXPECT_EQ(logic->parameters.machine, 2);
    EXPECT_FLOAT_EQ(logic->parameters.timeofday, 0.28f);
    EXPECT_EQ(LogLinesAt(90, "TGameLogicManager::SetBlock(): error: block 0 of 100 bytes, expected 116").size(), 1u);

    const void* data = nullptr;
    int32_t size = 0;
    ASSERT_EQ(logic->GetBlock(0, &data, &size), 0);
    // GetBlock hands out the address of the live parameters, not of a copy.
    EXPECT_EQ(data, logic->parameters.Block());
    EXPECT_EQ(size, 116);
}

TEST_F(GameLogicManagerTest, CraneTypeIsNotTheGameLogics)
{
    void* base = nullptr;
    int32_t count = 0;
    TClassDescription* description = nullptr;
    EXPECT_EQ(logic->GetArray(160, &base, &count, &description), 1);
    EXPECT_EQ(logic->SetArray(160, nullptr, 0), 1);
}

TEST_F(GameLogicManagerTest, HandbrakeNeedsAnActiveVehicle)
{
    TGameState::Program().inGame = 1;
    logic->parameters.machine = TGameLogicManager::MachineTruck;
    TVehicleManager* previous = g_VehicleManager;
    g_VehicleManager = nullptr;
    EXPECT_FALSE(logic->IsHandbrakeOn());
    TVehicleManager vehicles;
    g_VehicleManager = &vehicles;
    // A manager without vehicles answers like no manager at all.
    EXPECT_FALSE(logic->IsHandbrakeOn());

    TVehicle vehicle;
    vehicle.attribute = TVehicle::HandbrakeLatched;
    ASSERT_EQ(vehicles.SetArray(TVehicle::TypeId, &vehicle, 1), 0);
    vehicles.SetActiveVehicle(0);
    EXPECT_TRUE(logic->IsHandbrakeOn());
    // The latch is still set on the active vehicle, but with the truck's crane as the machine it
    // does not count.
    logic->parameters.machine = TGameLogicManager::MachineTruckCrane;
    EXPECT_FALSE(logic->IsHandbrakeOn());
    // vehicle is declared after vehicles and so is destroyed first; the manager has to let go of
    // it before that.
    vehicles.SetArray(TVehicle::TypeId, nullptr, 0);
    g_VehicleManager = previous;
}
