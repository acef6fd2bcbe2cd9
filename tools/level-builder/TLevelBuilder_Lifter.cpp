// The level's lifter (machine 3): a wheeled tractor (TLevelBuilder_Tractor.cpp)
// with a front loader. Its node "TractorLifter" carries the tractor and the
// vehicle "TractorLifter"; the arm, a beam reaching forward from over the
// bonnet, turns about the tractor's cross axis on the D6 joint
// "Lifter_Hand_D6", whose drive orientation sets its angle; the grab's two
// jaws hang from the arm's end on the revolute joints "Lifter_Hinge_Joint1"
// (the front jaw) and "Lifter_Hinge_Joint2" (the back jaw), whose axes run
// across the tractor, so that they close about a log lying across its way.
// Each jaw is a plate with a tine at its foot that a held log rests on. The
// arm and the jaws are bodies of their own on root nodes. The loader's
// skeleton "FrontTractorLifter_Skeleton" hangs on the chassis.
#include "tools/level-builder/LevelLifter.h"
#include "tools/level-builder/LevelRigs.h"
#include "tools/level-builder/TLevelBuilder.h"

#include "ageia/TNxDynamicsJoint.h"
#include "core/cluster/TCluster.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "engine/dynamics/TDynamicsManager.h"
#include "engine/input/TInputManager.h"
#include "engine/particle/TParticleManager.h"
#include "engine/render/animation/TSkeletonManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameVehicle.h"
#include "qgame/vehicles/TVehicleManager.h"
#include "tools/content/SkeletonContent.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using LevelMachine::At;

// The arm's pivot over the bonnet (tractor frame), the arm reaching ahead
// (-z) from it: at angle 0 level, at -80 nearly straight down. Long and high
// enough that the grab reaches a log on the ground and carries it over the
// trailer's sides at the top, 10 degrees up.
constexpr float PivotY = 2.8f;
constexpr float PivotZ = -1.0f;
constexpr float ArmLength = 4.5f;
constexpr float LifterArmHalf[3] = {0.15f, 0.12f, 0.5f * ArmLength};
constexpr float LifterArmMass = 10.0f;
// The arm is held at its angle by a stiff drive.
constexpr float ArmSpring = 40000.0f;
constexpr float ArmDamping = 4000.0f;
// The jaws hang from hinges either side of the arm's end, wide enough
// across for a log's length to sit on their tines.
constexpr float HingeSpread = 0.45f;
constexpr float LifterJawHalf[3] = {0.9f, 0.5f, 0.05f};
constexpr float TineHalf[3] = {0.9f, 0.05f, 0.2f};
constexpr float LifterJawMass = 4.0f;
// The grab starts open: the lifter's first "action" closes it.
constexpr float LifterOpenSpring = 3000.0f;
constexpr float LifterOpenDamper = 600.0f;
constexpr float LifterOpenTarget = -0.7f;
// It backs up its slopes with a log in its grab as it climbs them.
constexpr float LifterReverseTorque = 35.0f;
// Its orbit camera starts behind the tractor's left, looking ahead at the arm.
constexpr float LifterCameraTurn = 40.0f - 180.0f;

// Its z axis along the parent's -x: a revolute joint turns about z, so that
// a rising angle swings a jaw's foot back towards the tractor. The game's
// springs open the front jaw (the first) towards negative angles and close
// it towards positive ones, the back jaw the other way round; about +x the
// grab closed when it was told to open.
TMatrix CrossAxisAt(float x, float y, float z)
{
    TMatrix m(1.0f);
    m.SetRow(0, TVector(0.0f, 0.0f, 1.0f, 0.0f));
    m.SetRow(2, TVector(-1.0f, 0.0f, 0.0f, 0.0f));
    m.SetRow(3, TVector(x, y, z, 1.0f));
    return m;
}

} // namespace

bool TLevelBuilder::_Lifter(const TLevelStatement& statement, TContentError& error)
{
    lifter = std::make_unique<TLevelLifter>();
    return _TractorStatement(statement, "TractorLifter", *lifter, lifterSounds, error);
}

void TLevelBuilder::UseLifterSounds(TGameSound* sounds)
{
    lifterSounds = sounds;
}

bool TLevelBuilder::_MakeLifter(TContentError& error)
{
    if (!lifter)
        return true;
    TLevelLifter& l = *lifter;
    const auto fail = [&](const std::string& text) { return FailContent(error, l.file, l.line, text); };
    if (!_MakeLoaderTractor(l, {"TractorLifter", "Lifter", "MeshData_level_lifter", true}, "the lifter", 29, error))
        return false;
    l.source.drive.reverseTorque = LifterReverseTorque;
    const int chassis = l.chassisNode;
    const TMatrix& frame = nodes[chassis].worldMatrix;

    const int player = _NamedChild("Lifter_player", chassis, At(0.0f, 0.9f, 0.6f));
    const int spot = _NamedChild("Lifter_spotLight", chassis, At(0.0f, 2.35f, -0.2f));
    const int exhaust = _NamedChild("LifterExhaustParticles", chassis, At(0.35f, 2.35f, -1.2f));
    _MakeDriver("MeshData_level_lifter", player, spot);

    // The arm and the jaws: bodies on root nodes placed in the tractor's
    // frame, drawn where their boxes are (a box's offset places its bottom
    // face, TLevelGeometry::AddBox).
    TPart beam{{}, "paint"};
    const float beamSize[3] = {2 * LifterArmHalf[0], 2 * LifterArmHalf[1], 2 * LifterArmHalf[2]};
    const float beamAt[3] = {0.0f, -LifterArmHalf[1], 0.0f};
    beam.geometry.AddBox(beamSize, beamAt);
    meshes.push_back({"MeshData_level_lifter_arm", {beam}});
    // Each jaw's tine points in, under what the grab holds: the front
    // jaw's back (+z), the back jaw's ahead.
    for (auto [mesh, inward] : {std::pair{"MeshData_level_lifter_jaw1", 1.0f}, std::pair{"MeshData_level_lifter_jaw2", -1.0f}})
    {
        TPart plate{{}, "steel"};
        const float plateSize[3] = {2 * LifterJawHalf[0], 2 * LifterJawHalf[1], 2 * LifterJawHalf[2]};
        const float plateAt[3] = {0.0f, -LifterJawHalf[1], 0.0f};
        plate.geometry.AddBox(plateSize, plateAt);
        const float tineSize[3] = {2 * TineHalf[0], 2 * TineHalf[1], 2 * TineHalf[2]};
        const float tineAt[3] = {0.0f, -LifterJawHalf[1] - TineHalf[1], inward * TineHalf[2]};
        plate.geometry.AddBox(tineSize, tineAt);
        meshes.push_back({mesh, {plate}});
    }
    const float tipZ = PivotZ - ArmLength;
    const float jawY = PivotY - LifterJawHalf[1];
    TDynamicsBody *armBody = nullptr, *jaw1Body = nullptr, *jaw2Body = nullptr;
    const int arm = _LoaderPart("Lifter_Arm", frame, At(0.0f, PivotY, PivotZ - LifterArmHalf[2]), LifterArmHalf, LifterArmMass, armBody);
    const int jaw1 =
        _LoaderPart("Lifter_Jaw1", frame, At(0.0f, jawY, tipZ - HingeSpread), LifterJawHalf, LifterJawMass, jaw1Body);
    const int jaw2 =
        _LoaderPart("Lifter_Jaw2", frame, At(0.0f, jawY, tipZ + HingeSpread), LifterJawHalf, LifterJawMass, jaw2Body);
    if (arm < 0 || jaw1 < 0 || jaw2 < 0)
        return fail("the dynamics manager made no body for the lifter's arm");
    for (auto [body, node, inward] : {std::tuple{jaw1Body, jaw1, 1.0f}, std::tuple{jaw2Body, jaw2, -1.0f}})
    {
        TDynamicsGeometry* tine = body->__CreateGeometry(&nodes[node], TDynamicsGeometry::KindBox);
        if (!tine)
            return fail("the dynamics manager made no body for the lifter's grab");
        tine->SetSize(TVector(TineHalf[0], TineHalf[1], TineHalf[2], 1.0f));
        tine->SetGroupsMask(1);
        static_cast<NxShapeDesc*>(tine->GetShapeDesc(0))->localPose.t =
            NxVec3(0.0f, -LifterJawHalf[1], inward * TineHalf[2]);
    }
    _Draw("MeshData_level_lifter_arm", arm);
    _Draw("MeshData_level_lifter_jaw1", jaw1);
    _Draw("MeshData_level_lifter_jaw2", jaw2);
    TSkeleton* skeleton = _MakeLifterSkeleton(chassis, error);
    if (!skeleton)
        return false;

    // The joints, on nodes of the tractor: each jaw's first body is the jaw.
    // The hand's first body is the tractor: its drive orientation turns the
    // arm against the tractor, a falling angle lowering it.
    TNxDynamicsJoint* hand = _LoaderJoint("Lifter_Hand_D6", chassis, At(0.0f, PivotY, PivotZ),
                                          TDynamicsJoint::KindD6, l.source.body, armBody);
    TNxDynamicsJoint* hinge1 =
        _LoaderJoint("Lifter_Hinge_Joint1", chassis, CrossAxisAt(0.0f, PivotY, tipZ - HingeSpread),
                     TDynamicsJoint::KindRevolute, jaw1Body, armBody);
    TNxDynamicsJoint* hinge2 =
        _LoaderJoint("Lifter_Hinge_Joint2", chassis, CrossAxisAt(0.0f, PivotY, tipZ + HingeSpread),
                     TDynamicsJoint::KindRevolute, jaw2Body, armBody);
    if (!hand || !hinge1 || !hinge2)
        return fail("the dynamics manager made no joint for the lifter");
    // The hand turns the arm about the tractor's cross axis only, driven
    // towards its drive orientation.
    NxD6JointDesc& d6 = hand->Descriptor<NxD6JointDesc>();
    d6.xMotion = d6.yMotion = d6.zMotion = NX_D6JOINT_MOTION_LOCKED;
    d6.swing1Motion = d6.swing2Motion = NX_D6JOINT_MOTION_LOCKED;
    d6.twistMotion = NX_D6JOINT_MOTION_FREE;
    d6.twistDrive.driveType = NX_D6JOINT_DRIVE_POSITION;
    d6.twistDrive.spring = ArmSpring;
    d6.twistDrive.damping = ArmDamping;
    LevelMachine::SpringHinges(*hinge1, *hinge2, LifterOpenSpring, LifterOpenDamper, LifterOpenTarget);

    TParticleEmitterData* smoke = LevelMachine::MakeEmitter("Lifter_Exhaust", "level.smoke", false);
    if (!_AttachParticles(exhaust, smoke))
        return fail("more than 4096 nodes");

    // The game logic's lifter.
    TLifter& record = l.lifter;
    record.initialized = 1;
    record.joint1 = hinge1;
    record.joint2 = hinge2;
    record.pHand = hand;
    record.pLifterSkeleton = skeleton;
    record.pSpotLight = &nodes[spot];
    record.pPlayer = &nodes[player];
    record.gear.pExhaustParticle = &nodes[exhaust];
    record.gear.open = 1;
    g_GameLogicManager->SetArray(TLifter::TypeId, &record, 1);
    return _MakeOrbitCamera(l, "Lifter_Orbit_Camera", TGameLogicManager::MachineLifter, LifterCameraTurn, error);
}

TSkeleton* TLevelBuilder::_MakeLifterSkeleton(int chassis, TContentError& error)
{
    TLevelLifter& l = *lifter;
    // The loader's skeleton on a node of the chassis: its root and the arm
    // at its pivot. The arm's body moves the arm, so that the skeleton
    // drives no node and rests in its bind pose.
    const int rig = _AddChild("FrontTractorLifter", chassis, TMatrix(1.0f));
    TSkeletonPose* pose = nullptr;
    TSkeleton* skeleton = rigs->AddSkeleton(&pose);
    TSkeletonData* data = rigs->AddSkeletonData();
    if (!g_SkeletonManager)
        return FailContent(error, l.file, l.line, "the program lacks a manager the lifter needs"), nullptr;
    if (rig < 0 || !skeleton || !data)
        return FailContent(error, l.file, l.line, "more skeletons or animations than a level holds"), nullptr;
    std::string fault;
    const std::vector<TBoneSource> bones = {{"Root", -1, TMatrix(1.0f)}, {"Arm", 0, At(0.0f, PivotY, PivotZ)}};
    if (!FillSkeletonData("FrontTractorLifter_Skeleton", bones, *data, fault))
        return FailContent(error, l.file, l.line, fault), nullptr;
    pose->boneCount = static_cast<int32_t>(bones.size());
    pose->pSkeleton = skeleton;
    skeleton->pNode = &nodes[rig];
    nodes[rig].AddObject(skeleton);
    skeleton->pSkeletonData = data;
    skeleton->pSkeletonPose = pose;
    skeleton->rootKey = RotationKey(0.0f, 0.0f, 0.0f, TVector(0.0f, 0.0f, 0.0f, 1.0f));
    LevelMachine::ClearUnusedSlots(*skeleton);
    rigs->SetArrays();
    g_Cluster->AddUserId(data->name, g_Cluster->GetHandle(data));
    return skeleton;
}

void TLevelBuilder::_LinkLifter()
{
    if (!lifter)
        return;
    TLevelLifter& l = *lifter;
    LevelMachine::ClearAddresses(*l.source.body);
    for (TDynamicsJoint* joint : {l.lifter.pHand, l.lifter.joint1, l.lifter.joint2})
    {
        auto* made = static_cast<TNxDynamicsJoint*>(joint);
        // The jaws carry a tine each besides the box they were made with.
        if (joint != l.lifter.pHand)
            LevelMachine::ClearAddresses(*made->GetBodyA());
        LevelMachine::ClearJointAddresses(*made);
    }
    _LinkMachine(l, TGameLogicManager::MachineLifter, l.lifter.pSpotLight, l.lifter.pPlayer,
                 l.lifter.gear.pExhaustParticle)
        .pLifter = &l.lifter;
}
