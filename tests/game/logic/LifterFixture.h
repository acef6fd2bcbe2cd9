#pragma once
// The lifter over a physics scene of the test's own (the tree fixture's),
// built as the level builder builds it: the arm a beam reaching ahead (-z)
// of a kinematic holder on a D6 joint about x whose drive orientation turns
// the arm against the holder, a falling angle lowering it,
// the grab's jaws two boxes on revolute joints at the arm's end, the
// operator's node and machine 3's sync record with a tractor vehicle; keys
// are set in the record as its packing leaves them. The truck's trailer is
// a box the tutorial's hints measure against.
#include "TreeFixture.h"

#include "ageia/TNxDynamicsJoint.h"
#include "engine/input/TInputState.h"
#include "game/logic/TGameVehicle.h"
#include "game/logic/TLifter.h"
#include "game/logic/TTruckAutopilot.h"
#include "qgame/vehicles/TVehicle.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <algorithm>
#include <iterator>

class LifterTest : public TreeTest
{
protected:
    static constexpr int LifterMachine = TGameLogicManager::MachineLifter;
    // The arm's middle lies this far ahead (-z) of its pivot.
    static constexpr float ArmReach = 1.5f;
    static constexpr float PivotY = 5.0f;

    void SetUp() override
    {
        TreeTest::SetUp();
        holder = &MakeBox(0, PivotY, 0, 0.2f, false);
        arm = &Beam(0, PivotY, -ArmReach, ArmReach);
        jaw1 = &MakeBox(0, PivotY - 0.5f, -ArmReach - 0.4f, 0.1f);
        jaw2 = &MakeBox(0, PivotY - 0.5f, -ArmReach + 0.4f, 0.1f);
        // The holder is its first body: the drive orientation turns the arm
        // against it, a falling angle lowering the arm ahead.
        hand = &Joint(TDynamicsJoint::KindD6, 0, PivotY, 0, holder, arm);
        NxD6JointDesc& d6 = hand->Descriptor<NxD6JointDesc>();
        d6.xMotion = d6.yMotion = d6.zMotion = NX_D6JOINT_MOTION_LOCKED;
        d6.swing1Motion = d6.swing2Motion = NX_D6JOINT_MOTION_LOCKED;
        d6.twistMotion = NX_D6JOINT_MOTION_FREE;
        d6.twistDrive.driveType = NX_D6JOINT_DRIVE_POSITION;
        d6.twistDrive.spring = 40000.0f;
        d6.twistDrive.damping = 4000.0f;
        hinge1 = &Joint(TDynamicsJoint::KindRevolute, 0, PivotY, -ArmReach - 0.4f, jaw1, arm);
        hinge2 = &Joint(TDynamicsJoint::KindRevolute, 0, PivotY, -ArmReach + 0.4f, jaw2, arm);
        operatorNode = &MakeNode(0, 1, 0);
        trailer = &MakeBox(100, 1, 100, 0.5f, false);
        lifter.initialized = 1;
        lifter.pHand = hand;
        lifter.joint1 = hinge1;
        lifter.joint2 = hinge2;
        lifter.pPlayer = operatorNode;
        lifter.gear.open = 1;
        truck.pTrailerBody = trailer;
        records[LifterMachine].pGameVehicle = &vehicle;
        records[LifterMachine].pLifter = &lifter;
        logic->SetArray(TLifter::TypeId, &lifter, 1);
        logic->SetArray(TTruckAutopilot::TypeId, &truck, 1);
        logic->SetArray(TGameVehicle::TypeId, records, 4);
        // The input step runs while the level has a camera.
        logic->SetArray(TOrbitCamera::TypeId, &camera, 1);
        logic->parameters.machine = LifterMachine;
        logic->parameters.state = TLevelState::Running;
    }
    void TearDown() override
    {
        for (uint32_t type :
             {TLifter::TypeId, TTruckAutopilot::TypeId, TGameVehicle::TypeId, TTrunk::TypeId, TOrbitCamera::TypeId})
            logic->SetArray(type, nullptr, 0);
        TreeTest::TearDown();
    }

    // A beam of the half length along z, on its own node.
    TNxDynamicsBody& Beam(float x, float y, float z, float halfLength)
    {
        TNode& node = MakeNode(x, y, z);
        auto* body = static_cast<TNxDynamicsBody*>(dynamics->CreateBody(&node));
        TDynamicsGeometry* box = body->__CreateGeometry(&node, TDynamicsGeometry::KindBox);
        box->SetSize(TVector(0.15f, 0.12f, halfLength, 1.0f));
        box->SetGroupsMask(1);
        return *body;
    }
    TNxDynamicsJoint& Joint(int kind, float x, float y, float z, TNxDynamicsBody* body, TNxDynamicsBody* holding)
    {
        auto* joint = static_cast<TNxDynamicsJoint*>(dynamics->CreateJoint(&MakeNode(x, y, z), kind));
        joint->SetBodyA(body);
        joint->AttachBodyB(holding);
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

    // A machine key in the given state (TInputState bits) in the record;
    // every other key is up.
    void SetKey(TMachineControls::TSlot slot, int state)
    {
        std::fill(std::begin(records[LifterMachine].keys.words), std::end(records[LifterMachine].keys.words), 0);
        TInputState::SetState(records[LifterMachine].keys.words, TVehicleManager::ActionCount + slot, state);
    }
    // One control step with the key so.
    void Step(TMachineControls::TSlot slot, int state)
    {
        SetKey(slot, state);
        lifter.Control(*logic);
    }
    void Press(TMachineControls::TSlot slot) { Step(slot, TInputState::Down | TInputState::Pressed); }
    void Hold(TMachineControls::TSlot slot, int steps)
    {
        for (int i = 0; i < steps; ++i)
            Step(slot, TInputState::Down);
    }

    TNxDynamicsBody* holder = nullptr;
    TNxDynamicsBody* arm = nullptr;
    TNxDynamicsBody* jaw1 = nullptr;
    TNxDynamicsBody* jaw2 = nullptr;
    TNxDynamicsBody* trailer = nullptr;
    TNxDynamicsJoint* hand = nullptr;
    TNxDynamicsJoint* hinge1 = nullptr;
    TNxDynamicsJoint* hinge2 = nullptr;
    TNode* operatorNode = nullptr;
    TOrbitCamera camera;
    TVehicle vehicle;
    TLifter lifter;
    TTruckAutopilot truck;
    TGameVehicle records[4];
};
