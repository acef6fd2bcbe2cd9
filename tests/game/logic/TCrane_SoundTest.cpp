// The cranes' hydraulics over the sound player's test level: slewing starts
// the sawmill crane's loop on its second hydraulics handle and the truck
// crane's on its first, at the arm; with the keys released, or once the
// level stops running, the loop stops with its closing sound at the arm.
#include "SoundPlayerFixture.h"
#include "PropTestDynamics.h"
#include "engine/input/TInputState.h"
#include "engine/render/animation/TSkeleton.h"
#include "game/logic/TCrane.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameVehicle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class CraneSoundTest : public SoundPlayerTest
{
protected:
    void SetUp() override
    {
        SoundPlayerTest::SetUp();
        LoadLevel();
        logic = TrackedNew<TGameLogicManager>();
        for (TNode* node : {&sawmillArmNode, &truckArmNode})
            node->flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
        sawmillArm.pNode = &sawmillArmNode;
        truckArm.pNode = &truckArmNode;
        sawmill.Name = TName(TCrane::SawmillCraneName, 1);
        sawmill.pArmBody = &sawmillArm;
        sawmill.pCraneSkeleton = &skeleton;
        truck.Name = TName(TCrane::TruckCraneName, 1);
        truck.pArmBody = &truckArm;
        truck.pCraneSkeleton = &skeleton;
        records[TGameLogicManager::MachineSawmillCrane].pCrane = &sawmill;
        records[TGameLogicManager::MachineTruckCrane].pCrane = &truck;
        logic->SetArray(TGameVehicle::TypeId, records, 5);
        logic->parameters.state = TLevelState::Running;
        logic->gameState.inGame = 1;
    }
    void TearDown() override
    {
        logic->SetArray(TGameVehicle::TypeId, nullptr, 0);
        SoundPlayerTest::TearDown();
        TrackedDelete(logic);
    }

    // One frame of the crane's input and step with "moveleft" held or not.
    void Frame(TCrane& crane, int machine, bool slewing)
    {
        uint16_t* keys = records[machine].keys.words;
        std::fill(keys, keys + TInputState::WordCount, 0);
        if (slewing)
            TInputState::SetState(keys, TMachineControls::MoveLeft, TInputState::Down);
        keys[1] |= TInputState::TopBit;
        crane.OnInput(*logic);
        crane.Update(*logic, 0.1f, false);
    }
    bool Runs(int handle) { return !player->GetHandle(handle).IsEmpty(); }

    TGameLogicManager* logic = nullptr;
    std::vector<std::string> events;
    TNode sawmillArmNode, truckArmNode;
    TPropTestBody sawmillArm{events, "sawmill arm"};
    TPropTestBody truckArm{events, "truck arm"};
    TSkeleton skeleton;
    TCrane sawmill;
    TCrane truck;
    TGameVehicle records[5];
};

TEST_F(CraneSoundTest, EachCranesHydraulicsRunWhileItMovesAndStopAtItsArm)
{
    struct TCase
    {
        const char* what;
        TCrane* crane;
        int machine;
        TNode* arm;
        int handle;
        int otherHandle;
    };
    const TCase cases[] = {
        {"sawmill crane", &sawmill, TGameLogicManager::MachineSawmillCrane, &sawmillArmNode,
         TSoundPlayerManager::HandleCraneHydraulics2, TSoundPlayerManager::HandleCraneHydraulics1},
        {"truck crane", &truck, TGameLogicManager::MachineTruckCrane, &truckArmNode,
         TSoundPlayerManager::HandleCraneHydraulics1, TSoundPlayerManager::HandleCraneHydraulics2},
    };
    for (const TCase& item : cases)
    {
        logic->parameters.state = TLevelState::Running;
        Frame(*item.crane, item.machine, true);
        ASSERT_TRUE(Runs(item.handle)) << item.what;
        EXPECT_EQ(DataName(Handle(item.handle)), "HydraulicsActive") << item.what;
        EXPECT_EQ(Handle(item.handle)->pNode, item.arm) << item.what;
        EXPECT_FALSE(Runs(item.otherHandle)) << item.what;
        Frame(*item.crane, item.machine, true);
        EXPECT_TRUE(Runs(item.handle)) << item.what;

        // Released: the loop stops with its closing sound at the arm.
        Frame(*item.crane, item.machine, false);
        EXPECT_FALSE(Runs(item.handle)) << item.what;
        ASSERT_NE(LastPlaying("HydraulicsOff"), nullptr) << item.what;
        EXPECT_EQ(LastPlaying("HydraulicsOff")->pNode, item.arm) << item.what;

        // The level stops while the crane slews: so does its sound.
        Frame(*item.crane, item.machine, true);
        ASSERT_TRUE(Runs(item.handle)) << item.what;
        logic->parameters.state = TLevelState::Failed;
        item.crane->Update(*logic, 0.1f, false);
        EXPECT_FALSE(Runs(item.handle)) << item.what;
    }
}

} // namespace
