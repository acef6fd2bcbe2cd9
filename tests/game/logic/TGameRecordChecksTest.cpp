/*
 * Runs the check that the game logic makes on its machine and player records once a cluster is
 * loaded. Each test names the vehicles on hand, hands over records with or without their parts,
 * calls OnClusterLoad() and then reads the initialized flag and the error log. The vehicles must
 * be in place before that call, because the check looks them up by name through the global
 * manager.
 */
#include "GameLogicManagerFixture.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Stands for a part that the check only tests for presence.
template <class T>
T* PartAt(uint8_t* storage, int index)
{
    // The result points at a single byte of storage, so it may be compared with null but must not
    // be dereferenced. Different indices give different addresses.
    return reinterpret_cast<T*>(storage + index);
}

} // namespace

// A vehicle manager of the test's own holding vehicles of the given names.
class GameRecordChecksTest : public GameLogicManagerTest
{
protected:
    void SetUp() override
    {
        GameLogicManagerTest::SetUp();
        previousVehicles = g_VehicleManager;
        g_VehicleManager = &vehicleManager;
    }
    void TearDown() override
    {
        // The manager still points at the vehicles, and the global at this fixture's manager. Both
        // are let go before the fixture's members are destroyed.
        vehicleManager.SetArray(TVehicle::TypeId, nullptr, 0);
        g_VehicleManager = previousVehicles;
        GameLogicManagerTest::TearDown();
    }
    void SetVehicles(std::initializer_list<const char*> names)
    {
        // Assigning the new array below frees the old one, so the manager must drop its pointer
        // first.
        vehicleManager.SetArray(TVehicle::TypeId, nullptr, 0);
        vehicles = std::make_unique<TVehicle[]>(names.size());
        int i = 0;
        for (const char* name : names)
            vehicles[i++].name = TName(name);
        vehicleManager.SetArray(TVehicle::TypeId, vehicles.get(), static_cast<int32_t>(names.size()));
    }
    // A cutter with every part.
    TCutter CompleteCutter()
    {
        TCutter cutter;
        cutter.initialized = 1;
        cutter.pCutterLocator = PartAt<TNode>(parts, 0);
        cutter.pCutterSkeleton = PartAt<TSkeleton>(parts, 1);
        cutter.pAniCutting = PartAt<TAnimation>(parts, 2);
        cutter.pSpotLight = PartAt<TNode>(parts, 3);
        cutter.pPlayer = PartAt<TNode>(parts, 4);
        cutter.pExhaustParticle = PartAt<TNode>(parts, 5);
        return cutter;
    }

    TVehicleManager vehicleManager;
    TVehicleManager* previousVehicles = nullptr;
    std::unique_ptr<TVehicle[]> vehicles;
    uint8_t parts[16] = {};
};

TEST_F(GameRecordChecksTest, CutterLackingAPartIsAbsent)
{
    struct Case
    {
        const char* vehicle;
        // A pointer to member, null when nothing is to be cleared. Its type admits TNode fields
        // alone, which is why pAniCutting, a TAnimation pointer, has a test of its own.
        TNode* TCutter::*cleared;
        const char* line;
    };
    // The complete cutter comes first, before any error line.
    const Case cases[] = {
        {"Cutter", nullptr, nullptr},
        {"Truck", nullptr, "TCutter lacks vehicle 'Cutter': treated as absent"},
        {"Cutter", &TCutter::pCutterLocator, "TCutter lacks pCutterLocator: treated as absent"},
        {"Cutter", &TCutter::pExhaustParticle, "TCutter lacks pExhaustParticle: treated as absent"},
    };
    for (const Case& c : cases)
    {
        SetVehicles({c.vehicle});
        TCutter cutter = CompleteCutter();
        if (c.cleared)
            cutter.*c.cleared = nullptr;
        // The record is used in place, so the flag that OnClusterLoad() clears can be read back
        // from this local variable. For the same reason it is detached before it goes out of
        // scope.
        ASSERT_EQ(logic->SetArray(TCutter::TypeId, &cutter, 1), 0);
        logic->OnClusterLoad();
        if (c.line)
        {
            EXPECT_EQ(cutter.initialized, 0) << c.line;
            EXPECT_EQ(LogLinesAt(90, std::string("TGameLogicManager::OnClusterLoad(): error: ") + c.line).size(), 1u);
        }
        else
        {
            EXPECT_EQ(cutter.initialized, 1);
            EXPECT_TRUE(LogLinesHolding("TGameLogicManager::OnClusterLoad(): error: ").empty());
        }
        logic->SetArray(TCutter::TypeId, nullptr, 0);
    }
}

TEST_F(GameRecordChecksTest, CutterAnimationIsRequired)
{
    SetVehicles({"Cutter"});
    TCutter cutter = CompleteCutter();
    cutter.pAniCutting = nullptr;
    ASSERT_EQ(logic->SetArray(TCutter::TypeId, &cutter, 1), 0);
    logic->OnClusterLoad();
    EXPECT_EQ(cutter.initialized, 0);
    EXPECT_EQ(LogLinesAt(90, "TCutter lacks pAniCutting: treated as absent").size(), 1u);
    logic->SetArray(TCutter::TypeId, nullptr, 0);
}

TEST_F(GameRecordChecksTest, UninitialisedMachinesAndDefaultsAreNotChecked)
{
    // With no vehicle to be found, a check of the default records would log errors. Their
    // initialized flag is 0, so they are passed over, and so is the empty puller set afterwards.
    SetVehicles({});
    logic->OnClusterLoad();
    TPuller puller;
    ASSERT_EQ(logic->SetArray(TPuller::TypeId, &puller, 1), 0);
    logic->OnClusterLoad();
    EXPECT_TRUE(LogLinesHolding("TGameLogicManager::OnClusterLoad(): error: ").empty());
    logic->SetArray(TPuller::TypeId, nullptr, 0);
}

TEST_F(GameRecordChecksTest, PullerTruckAndPlayerNameTheirMissingPart)
{
    SetVehicles({"TruckPuller"});
    TPuller puller;
    // The puller has its vehicle and each part given below, but joint2 stays null. The error line
    // must therefore name that joint and not the vehicle.
    puller.initialized = 1;
    puller.pRopeJoint = PartAt<TDynamicsJoint>(parts, 0);
    puller.joint1 = PartAt<TDynamicsJoint>(parts, 1);
    puller.pLockJointNode = PartAt<TNode>(parts, 2);
    puller.pPlayer = PartAt<TNode>(parts, 3);
    TTruckAutopilot truck;
    // No part is set here, and the line expected below names pVehicle as what the truck lacks.
    truck.initialized = 1;
    auto players = std::make_unique<TFPPlayer[]>(3);
    for (int i = 0; i < 3; ++i)
    {
        players[i].initialized = 1;
        players[i].pBody = PartAt<TDynamicsBody>(parts, 0);
        players[i].pCamera = PartAt<TCamera>(parts, 1);
        players[i].pMotorkaNode = PartAt<TNode>(parts, 2);
        players[i].pRayLineLocator = PartAt<TNode>(parts, 3);
        players[i].pOrbitCamera = PartAt<TOrbitCamera>(parts, 4);
    }
    // Players are checked one by one: the line carries index 2, and players 0 and 1, which have
    // their parts, stay initialized.
    players[2].pOrbitCamera = nullptr;
    ASSERT_EQ(logic->SetArray(TPuller::TypeId, &puller, 1), 0);
    ASSERT_EQ(logic->SetArray(TTruckAutopilot::TypeId, &truck, 1), 0);
    ASSERT_EQ(logic->SetArray(TFPPlayer::TypeId, players.get(), 3), 0);
    logic->OnClusterLoad();

    EXPECT_EQ(puller.initialized, 0);
    EXPECT_EQ(LogLinesAt(90, "TPuller lacks joint2: treated as absent").size(), 1u);
    EXPECT_EQ(truck.initialized, 0);
    EXPECT_EQ(LogLinesAt(90, "TTruckAutopilot lacks pVehicle: treated as absent").size(), 1u);
    EXPECT_EQ(players[0].initialized, 1);
    EXPECT_EQ(players[1].initialized, 1);
    EXPECT_EQ(players[2].initialized, 0);
    EXPECT_EQ(LogLinesAt(90, "TFPPlayer 2 lacks pOrbitCamera: treated as absent").size(), 1u);
    logic->SetArray(TPuller::TypeId, nullptr, 0);
    logic->SetArray(TTruckAutopilot::TypeId, nullptr, 0);
    logic->SetArray(TFPPlayer::TypeId, nullptr, 0);
}
