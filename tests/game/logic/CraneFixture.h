#pragma once
// A crane over a physics scene of the test's own (the tree fixture's), built
// as the level builder builds one: under the crane's root node the kinematic
// arm body on "MainArmBody"; below it the grapple, a simulating box hanging
// on the rope, a D6 joint from the arm to the grapple (its drive position, the
// springval, lowers the grapple as it grows, its twist drive turns it); the two forks, plates on revolute
// joints along z on either side of the grapple, which close inwards
// (joint1's towards positive angles, joint2's towards negative ones); the
// operator's node; and a skeleton whose pose holds the three joint
// modifiers (the pose is not loaded: nothing moves by it). The scene is
// made at the first frame (Load). The crane is
// the crane manager's one crane and machine 2's or 4's, and the level runs
// (state 2) with the crane controlled. Keys go into the record at the
// crane's slots as its packing leaves them.
#include "TreeFixture.h"

#include "ageia/TNxDynamicsJoint.h"
#include "engine/input/TInputState.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/render/animation/TSkeletonPose.h"
#include "game/logic/TCrane.h"
#include "game/logic/TCraneManager.h"
#include "game/logic/TGameVehicle.h"

#include <algorithm>
#include <iterator>

class CraneTest : public TreeTest
{
protected:
    // The rope's anchor: the grapple's middle at springval 0.
    static constexpr float AnchorY = 5.0f;
    static constexpr float ArmY = 6.0f;
    static constexpr float HingeX = 0.45f;
    static constexpr float ForkHalfHeight = 0.7f;

    void SetUp() override
    {
        TreeTest::SetUp();
        previousCranes = g_CraneManager;
        cranes = TrackedNew<TCraneManager>();
        g_CraneManager = cranes;
        root = &MakeNode(0, 0, 0);
        arm = &MakeBox(0, ArmY, 0, 0.3f, false);
        arm->pNode->name = TName("MainArmBody", 1);
        arm->pNode->SetParent(root);
        grapple = &Part(0, AnchorY, 0, TVector(0.6f, 0.15f, 0.3f, 1.0f));
        fork1 = &Part(-HingeX, AnchorY - ForkHalfHeight, 0, TVector(0.05f, ForkHalfHeight, 0.35f, 1.0f));
        fork2 = &Part(HingeX, AnchorY - ForkHalfHeight, 0, TVector(0.05f, ForkHalfHeight, 0.35f, 1.0f));
        rope = &Joint(TDynamicsJoint::KindD6, RopeFrame(0, AnchorY, 0), arm, grapple);
        NxD6JointDesc& d6 = rope->Descriptor<NxD6JointDesc>();
        d6.yMotion = d6.zMotion = NX_D6JOINT_MOTION_LOCKED;
        d6.swing1Motion = d6.swing2Motion = NX_D6JOINT_MOTION_LOCKED;
        d6.twistMotion = NX_D6JOINT_MOTION_FREE;
        d6.xDrive.driveType = NX_D6JOINT_DRIVE_POSITION;
        d6.xDrive.spring = 20000.0f;
        d6.xDrive.damping = 2000.0f;
        d6.twistDrive.driveType = NX_D6JOINT_DRIVE_POSITION;
        d6.twistDrive.spring = 2000.0f;
        d6.twistDrive.damping = 200.0f;
        hinge1 = &Joint(TDynamicsJoint::KindRevolute, Translation(-HingeX, AnchorY, 0), fork1, grapple);
        hinge2 = &Joint(TDynamicsJoint::KindRevolute, Translation(HingeX, AnchorY, 0), fork2, grapple);
        for (auto [hinge, low, high] : {std::tuple{hinge1, -0.9f, 0.3f}, std::tuple{hinge2, -0.3f, 0.9f}})
        {
            NxRevoluteJointDesc& revolute = hinge->Descriptor<NxRevoluteJointDesc>();
            revolute.flags |= NX_RJF_LIMIT_ENABLED | NX_RJF_SPRING_ENABLED;
            revolute.limit.low.value = low;
            revolute.limit.high.value = high;
        }
        operatorNode = &MakeNode(0, 2, 3);
        pose.jointCount = TCrane::ModifierCount;
        skeleton.pSkeletonPose = &pose;
        pose.pSkeleton = &skeleton;

        crane.Name = TName(TCrane::SawmillCraneName, 1);
        crane.pCraneSkeleton = &skeleton;
        crane.pArmBody = arm;
        crane.pRopeJoint = rope;
        crane.pLeftFork = fork1;
        crane.pRightFork = fork2;
        crane.joint1 = hinge1;
        crane.joint2 = hinge2;
        crane.pPlayer = operatorNode;
        records[Machine].pCrane = &crane;
        cranes->SetArray(TCrane::TypeId, &crane, 1);
        logic->SetArray(TGameVehicle::TypeId, records, 5);
        // The input step runs while the level has a camera.
        logic->SetArray(TOrbitCamera::TypeId, &camera, 1);
        logic->parameters.machine = Machine;
        logic->parameters.state = TLevelState::Running;
        logic->gameState.inGame = 1;
    }
    void TearDown() override
    {
        logic->gameState.inGame = 0;
        cranes->SetArray(TCrane::TypeId, nullptr, 0);
        g_CraneManager = previousCranes;
        TrackedDelete(cranes);
        for (uint32_t type : {TGameVehicle::TypeId, TOrbitCamera::TypeId})
            logic->SetArray(type, nullptr, 0);
        TreeTest::TearDown();
    }

    // A simulating box of the half sizes on its own node.
    TNxDynamicsBody& Part(float x, float y, float z, const TVector& half)
    {
        TNode& node = MakeNode(x, y, z);
        node.SetParent(root);
        auto* body = static_cast<TNxDynamicsBody*>(dynamics->CreateBody(&node));
        TDynamicsGeometry* box = body->__CreateGeometry(&node, TDynamicsGeometry::KindBox);
        box->SetSize(half);
        box->SetGroupsMask(1);
        return *body;
    }
    // The joint on a node of the matrix between its first body and the
    // second.
    TNxDynamicsJoint& Joint(int kind, const TMatrix& at, TNxDynamicsBody* first, TNxDynamicsBody* second)
    {
        TNode& node = MakeNode(0, 0, 0);
        node.SetLocalTransform(at, TName());
        auto* joint = static_cast<TNxDynamicsJoint*>(dynamics->CreateJoint(&node, kind));
        joint->SetBodyA(first);
        joint->AttachBodyB(second);
        return *joint;
    }
    // The rope's frame: its x axis up. Its first body is the arm, its
    // second the grapple: the drive position, the springval, lowers the
    // grapple as it grows.
    static TMatrix RopeFrame(float x, float y, float z)
    {
        TMatrix m(1.0f);
        m.SetRow(0, TVector(0.0f, 1.0f, 0.0f, 0.0f));
        m.SetRow(1, TVector(-1.0f, 0.0f, 0.0f, 0.0f));
        m.SetRow(3, TVector(x, y, z, 1.0f));
        return m;
    }

    // The scene's joints and bodies made, once: a test changes their
    // descriptors and adds its bodies before its first frame.
    void Load()
    {
        if (loaded)
            return;
        dynamics->OnClusterLoad();
        loaded = true;
    }

    // The keys held (TInputState bits) in the crane's record; every other
    // key up.
    void SetKeys(std::initializer_list<std::pair<TMachineControls::TSlot, int>> keys)
    {
        uint16_t* words = records[Machine].keys.words;
        std::fill(words, words + std::size(records[Machine].keys.words), 0);
        for (auto [slot, state] : keys)
            TInputState::SetState(words, slot, state);
        // As a merged record: the frame's edges stay.
        words[1] |= TInputState::TopBit;
    }
    // Frames of the game's input and the crane manager's steps (0, then
    // the clearing step 1), with the physics.
    void Frames(std::initializer_list<std::pair<TMachineControls::TSlot, int>> keys, int count, float dt = Frame)
    {
        Load();
        for (int i = 0; i < count; ++i)
        {
            SetKeys(keys);
            logic->OnInput(dt);
            cranes->currentStep = 0;
            cranes->UpdateManager(dt);
            cranes->currentStep = 1;
            cranes->UpdateManager(dt);
            RunFrames(1, dt);
        }
    }
    void Hold(TMachineControls::TSlot slot, int count, float dt = Frame) { Frames({{slot, TInputState::Down}}, count, dt); }
    void Press(TMachineControls::TSlot slot) { Frames({{slot, TInputState::Down | TInputState::Pressed}}, 1); }
    void Idle(int count, float dt = Frame) { Frames({}, count, dt); }

    static constexpr int Machine = TGameLogicManager::MachineSawmillCrane;
    TCraneManager* cranes = nullptr;
    TCraneManager* previousCranes = nullptr;
    TNode* root = nullptr;
    TNxDynamicsBody* arm = nullptr;
    TNxDynamicsBody* grapple = nullptr;
    TNxDynamicsBody* fork1 = nullptr;
    TNxDynamicsBody* fork2 = nullptr;
    TNxDynamicsJoint* rope = nullptr;
    TNxDynamicsJoint* hinge1 = nullptr;
    TNxDynamicsJoint* hinge2 = nullptr;
    TNode* operatorNode = nullptr;
    TSkeleton skeleton;
    TSkeletonPose pose;
    TOrbitCamera camera;
    TCrane crane;
    TGameVehicle records[5];
    bool loaded = false;
};
