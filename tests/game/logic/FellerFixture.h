#pragma once
// The feller over trees in a physics scene (TreeFixture.h): its head's
// locators as plain nodes whose axes are the world's, a skeleton pose with
// the five joint modifiers, both fork animations, the markers and the saw
// chips, its vehicle with a body in the scene, and its sync record with the
// controls' keys. Tree i stands at (10 i, 0, 10); the head in position
// stands 1.25 above its foot and half a metre short of it along z.
#include "GameLogicFixture.h"
#include "TreeFixture.h"

#include "engine/input/TInputState.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/render/animation/TSkeletonPose.h"
#include "game/logic/TFeller.h"
#include "game/logic/TGameVehicle.h"
#include "qgame/vehicles/TVehicle.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

class FellerTest : public TreeTest
{
protected:
    static constexpr int Machine = TGameLogicManager::MachineFeller;

    void SetUp() override
    {
        TreeTest::SetUp();
        head = &MakeNode(0, 1.25f, 9.5f);
        locator = &MakeNode(0, 0, 0);
        locator->SetParent(head);
        treeLocator = &MakeNode(0, 0, 0);
        treeLocator->SetParent(head);
        smallHead = &MakeNode(0, 0, 0);
        smallHead->SetParent(head);
        bigHead = &MakeNode(0, 0, 0);
        bigHead->SetParent(head);
        particles = &MakeNode(0, 0, 0);
        particles->Enable(TNode::Off, TNode::Own);
        marker = &MakeNode(0, 8, 0);
        marker->SetParent(head);
        markerExtended = &MakeNode(0, -2, 0);
        markerExtended->SetParent(head);
        marker->Enable(TNode::Off, TNode::Own);
        markerExtended->Enable(TNode::Off, TNode::Own);
        pose.jointCount = TFeller::ModifierCount;
        for (int j = 0; j < TFeller::ModifierCount; ++j)
        {
            pose.joints[j].name = TName(TFeller::ModifierNames[j], 1);
            pose.joints[j].bone = j + 1;
            feller.aModifier[j] = j;
        }
        skeleton.pSkeletonPose = &pose;
        feller.initialized = 1;
        feller.pFellerLocator = locator;
        feller.pFellerTreeLocator = treeLocator;
        feller.smallheadlocator = smallHead;
        feller.bigheadlocator = bigHead;
        feller.pParticles = particles;
        feller.pTreeNode = marker;
        feller.pTreeNodeExtended = markerExtended;
        feller.initTreeNodeMatrix = marker->localMatrix;
        feller.initTreeNodeExtendedMatrix = markerExtended->localMatrix;
        feller.pAniOpen = &openFork;
        feller.pAniClose = &closeFork;
        feller.pFellerSkeleton = &skeleton;
        feller.forkIsOpened = 1;
        feller.canplaysound = 1;
        // The vehicle's body stands in the scene where the reset finds it.
        chassis = &MakeNode(0, 0.7f, 2);
        vehicleBody = dynamics->CreateBody(chassis);
        vehicleBody->__CreateGeometry(chassis, TDynamicsGeometry::KindBox)->SetSize(TVector(1, 0.4f, 2, 1));
        vehicleBody->SetDynamic(0);
        vehicle.pBody = vehicleBody;
        records[Machine].pGameVehicle = &vehicle;
        logic->SetArray(TFeller::TypeId, &feller, 1);
        logic->SetArray(TGameVehicle::TypeId, records, Machine + 1);
        logic->parameters.machine = Machine;
        logic->parameters.state = TLevelState::Running;
    }
    void TearDown() override
    {
        for (uint32_t type : {TFeller::TypeId, TGameVehicle::TypeId, TTree::TypeId})
            logic->SetArray(type, nullptr, 0);
        TreeTest::TearDown();
    }

    // count cuttable trees; the first near ones' props hold instances,
    // with a lying instance each unless lying is false.
    void Trees(int count, int near = 1, bool lying = true)
    {
        for (int i = 0; i < near; ++i)
        {
            StandingInstance();
            if (lying)
                LyingInstance(2);
        }
        MakeTrees(count);
        Install();
        for (TTree& tree : trees)
            tree.cuttingenabled = 1;
        logic->SetArray(TTree::TypeId, trees.data(), count);
        for (int i = 0; i < near; ++i)
            trees[i].pProp->Activate(2);
    }
    // The head's locator at (x, y, z) with the world's axes.
    void PlaceHead(float x, float y, float z)
    {
        head->SetLocalTransform(Translation(x, y, z), TName());
    }
    // In position before tree i.
    void InPosition(int tree = 0)
    {
        PlaceHead(10.0f * static_cast<float>(tree), 1.25f, 9.5f);
    }
    void Hold(int slot, bool held = true)
    {
        TInputState::SetState(records[Machine].keys.words, TVehicleManager::ActionCount + slot,
                              held ? TInputState::Down : 0);
    }
    void ReleaseKeys()
    {
        std::fill(std::begin(records[Machine].keys.words), std::end(records[Machine].keys.words), 0);
    }
    // In position with the handbrake latched, "action" starts a grab of
    // tree i; the close animation then ends and the tree is taken.
    void Grab(int tree = 0)
    {
        InPosition(tree);
        feller.Update(*logic);
        vehicle.attribute |= TVehicle::HandbrakeLatched;
        feller.OnAction(*logic);
        ASSERT_EQ(feller.fellerState, TFeller::StateGrabbing);
        closeFork.Stop();
        feller.Update(*logic);
        ASSERT_EQ(feller.fellerState, TFeller::StateHolding);
    }
    long Warnings(const std::string& text) const
    {
        return std::count(menus.calls.begin(), menus.calls.end(), "ShowWarning " + text);
    }
    bool Called(const std::string& call) const
    {
        return std::find(menus.calls.begin(), menus.calls.end(), call) != menus.calls.end();
    }
    std::string SaveFeller()
    {
        GameLogicTesting::TBoundedStream stream(1 << 12);
        TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
        EXPECT_EQ(feller.OnSaveGame(context), 0);
        return stream.bytes;
    }
    int LoadFeller(const std::string& bytes)
    {
        GameLogicTesting::TBoundedStream stream(static_cast<int>(bytes.size()), bytes);
        TGameSaveContext context(stream, 0, TGameSaveContext::CommandFilePatchLevel);
        const int result = feller.OnLoadGame(*logic, context);
        consumed = stream.position;
        return result;
    }

    TNode* head = nullptr;
    TNode* locator = nullptr;
    TNode* treeLocator = nullptr;
    TNode* smallHead = nullptr;
    TNode* bigHead = nullptr;
    TNode* particles = nullptr;
    TNode* marker = nullptr;
    TNode* markerExtended = nullptr;
    TNode* chassis = nullptr;
    TDynamicsBody* vehicleBody = nullptr;
    TSkeletonPose pose;
    TSkeleton skeleton;
    TAnimation openFork;
    TAnimation closeFork;
    TVehicle vehicle;
    TFeller feller;
    TGameVehicle records[Machine + 1];
    int consumed = 0;
};
