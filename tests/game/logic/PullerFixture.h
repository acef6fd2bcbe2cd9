#pragma once
// The puller over a physics scene of the test's own (the tree fixture's):
// its rope a D6 joint holding the arm, its jaws two revolute joints, its
// lock node, the operator's node and machine 1's sync record with a tractor
// vehicle; keys are set in the record as its packing leaves them.
#include "TreeFixture.h"

#include "ageia/TNxDynamicsJoint.h"
#include "engine/input/TInputState.h"
#include "game/logic/TGameVehicle.h"
#include "game/logic/TPuller.h"
#include "qgame/vehicles/TVehicle.h"
#include "qgame/vehicles/TVehicleManager.h"

class PullerTest : public TreeTest
{
protected:
    static constexpr int PullerMachine = TGameLogicManager::MachinePuller;

    void SetUp() override
    {
        TreeTest::SetUp();
        arm = &MakeBox(0, 2, 0, 0.2f);
        jaw1 = &MakeBox(0.3f, 1.5f, 0, 0.1f);
        jaw2 = &MakeBox(-0.3f, 1.5f, 0, 0.1f);
        rope = &Joint(TDynamicsJoint::KindD6, 0, 2, 0, arm);
        hinge1 = &Joint(TDynamicsJoint::KindRevolute, 0.3f, 1.8f, 0, jaw1);
        hinge2 = &Joint(TDynamicsJoint::KindRevolute, -0.3f, 1.8f, 0, jaw2);
        lockNode = &MakeNode(0, 1.5f, 0);
        lockNode->Enable(TNode::Off, TNode::Own);
        operatorNode = &MakeNode(0, 1, 0);
        dynamics->OnClusterLoad();
        puller.initialized = 1;
        puller.pRopeJoint = rope;
        puller.joint1 = hinge1;
        puller.joint2 = hinge2;
        puller.pLockJointNode = lockNode;
        puller.pPlayer = operatorNode;
        records[PullerMachine].pGameVehicle = &vehicle;
        records[PullerMachine].pPuller = &puller;
        logic->SetArray(TPuller::TypeId, &puller, 1);
        logic->SetArray(TGameVehicle::TypeId, records, 2);
        logic->parameters.machine = PullerMachine;
        logic->parameters.state = TLevelState::Running;
    }
    void TearDown() override
    {
        for (uint32_t type : {TPuller::TypeId, TGameVehicle::TypeId, TTree::TypeId})
            logic->SetArray(type, nullptr, 0);
        TreeTest::TearDown();
    }

    TNxDynamicsJoint& Joint(int kind, float x, float y, float z, TNxDynamicsBody* body)
    {
        auto* joint = static_cast<TNxDynamicsJoint*>(dynamics->CreateJoint(&MakeNode(x, y, z), kind));
        joint->SetBodyA(body);
        return *joint;
    }
    // The record's descriptor as the SDK joint holds it now.
    template <class D>
    static D Saved(TNxDynamicsJoint& joint)
    {
        D desc;
        joint.joint->saveToDesc(desc);
        return desc;
    }

    // One frame of the controls with a machine key in the given state
    // (TInputState bits); every other key is up.
    void Frame(TMachineControls::TSlot slot, int state, float dt = 0.1f)
    {
        std::fill(std::begin(records[PullerMachine].keys.words), std::end(records[PullerMachine].keys.words), 0);
        TInputState::SetState(records[PullerMachine].keys.words, TVehicleManager::ActionCount + slot, state);
        puller.Control(*logic, dt);
    }
    void Press(TMachineControls::TSlot slot) { Frame(slot, TInputState::Down | TInputState::Pressed); }
    void Hold(TMachineControls::TSlot slot, int frames, float dt = 0.1f)
    {
        for (int i = 0; i < frames; ++i)
            Frame(slot, TInputState::Down, dt);
    }

    TNxDynamicsBody* arm = nullptr;
    TNxDynamicsBody* jaw1 = nullptr;
    TNxDynamicsBody* jaw2 = nullptr;
    TNxDynamicsJoint* rope = nullptr;
    TNxDynamicsJoint* hinge1 = nullptr;
    TNxDynamicsJoint* hinge2 = nullptr;
    TNode* lockNode = nullptr;
    TNode* operatorNode = nullptr;
    TVehicle vehicle;
    TPuller puller;
    TGameVehicle records[2];
};
