// The level's puller (machine 1): a wheeled tractor (TLevelBuilder_Tractor.cpp)
// with a skidding arm behind it. Its node "TruckPuller" carries the tractor
// and the vehicle "TruckPuller"; the arm, a plate that a lying trunk's end
// rests against, hangs from the tractor on the rope, the D6 joint
// "Puller_D6_Joint", whose drive along the tractor's up axis winds it; the
// two jaws hang from the arm on the revolute joints "Puller_Hinge_Joint1"
// and "Puller_Hinge_Joint2", whose axes run along the tractor, so that they
// close under a trunk lying behind it. The lock "Lifter_Fixed_Joint" is a
// fixed joint between the jaws, made when its node is shown. The arm and
// the jaws are bodies of their own on root nodes.
#include "tools/level-builder/LevelPuller.h"
#include "tools/level-builder/TLevelBuilder.h"

#include "ageia/TNxDynamicsJoint.h"
#include "core/cluster/TCluster.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsManager.h"
#include "engine/input/TInputManager.h"
#include "engine/particle/TParticleManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameVehicle.h"
#include "qgame/vehicles/TVehicleManager.h"

namespace {

using LevelMachine::At;

// The arm's plate behind the tractor (its local +z), its lower edge a
// little over the ground: a trunk's end lies against its back.
constexpr float ArmBehind = 2.3f;
constexpr float PullerArmHalf[3] = {0.5f, 0.3f, 0.15f};
constexpr float ArmOverGround = 0.5f;
constexpr float PullerArmMass = 10.0f;
// The jaws hang from hinges on either side of the trunk's end, along a
// good length of it, so that the trunk keeps the tractor's line.
constexpr float PullerJawHalf[3] = {0.08f, 0.45f, 0.6f};
constexpr float JawBehind = ArmBehind + PullerArmHalf[2] + 0.05f + PullerJawHalf[2];
constexpr float PullerHingeX = 0.45f;
constexpr float HingeOverGround = 0.95f;
constexpr float PullerJawMass = 5.0f;
// The rope's drive: stiff enough to carry the arm and the jaws with a sag
// of a centimetre.
constexpr float PullerRopeSpring = 20000.0f;
constexpr float PullerRopeDamping = 2000.0f;
// The jaws start open: the puller's first "action" closes them.
constexpr float PullerOpenSpring = 1000.0f;
constexpr float PullerOpenDamper = 600.0f;
constexpr float PullerOpenTarget = 1.7f;
// Its orbit camera starts before the tractor's left, looking back at the
// arm and what lies behind it (degrees).
constexpr float PullerCameraTurn = 40.0f;

// Its x axis along the parent's y: a D6 joint's drive runs along x.
TMatrix UpAxisAt(float x, float y, float z)
{
    TMatrix m(1.0f);
    m.SetRow(0, TVector(0.0f, 1.0f, 0.0f, 0.0f));
    m.SetRow(1, TVector(-1.0f, 0.0f, 0.0f, 0.0f));
    m.SetRow(3, TVector(x, y, z, 1.0f));
    return m;
}

} // namespace

bool TLevelBuilder::_Puller(const TLevelStatement& statement, TContentError& error)
{
    puller = std::make_unique<TLevelPuller>();
    return _TractorStatement(statement, "TruckPuller", *puller, pullerSounds, error);
}

void TLevelBuilder::UsePullerSounds(TGameSound* sounds)
{
    pullerSounds = sounds;
}

bool TLevelBuilder::_MakePuller(TContentError& error)
{
    if (!puller)
        return true;
    TLevelPuller& p = *puller;
    const auto fail = [&](const std::string& text) { return FailContent(error, p.file, p.line, text); };
    if (!_MakeLoaderTractor(p, {"TruckPuller", "Puller", "MeshData_level_puller"}, "the puller", 28, error))
        return false;
    const int chassis = p.chassisNode;
    const TMatrix& frame = nodes[chassis].worldMatrix;
    // Heights over the ground under the tractor, in its frame.
    const float ground = -TractorRestHeight;

    const int player = _NamedChild("Puller_player", chassis, At(0.0f, 0.9f, 0.6f));
    TMatrix spotAt;
    spotAt.SetRotationY(180.0f);
    spotAt.SetRow(3, TVector(0.0f, 2.35f, 0.0f, 1.0f));
    const int spot = _NamedChild("Puller_spotLight", chassis, spotAt);
    const int exhaust = _NamedChild("PullerExhaustParticles", chassis, At(0.35f, 2.35f, -1.2f));
    _MakeDriver("MeshData_level_puller", player, spot);

    // The arm and the jaws: bodies on root nodes placed in the tractor's
    // frame.
    TPart plate{{}, "steel"}, bar{{}, "paint"};
    const float plateSize[3] = {2 * PullerArmHalf[0], 2 * PullerArmHalf[1], 2 * PullerArmHalf[2]}, centred[3] = {0.0f, 0.0f, 0.0f};
    plate.geometry.AddBox(plateSize, centred);
    meshes.push_back({"MeshData_level_puller_arm", {plate}});
    const float barSize[3] = {2 * PullerJawHalf[0], 2 * PullerJawHalf[1], 2 * PullerJawHalf[2]};
    bar.geometry.AddBox(barSize, centred);
    meshes.push_back({"MeshData_level_puller_jaw", {bar}});
    const float armY = ground + ArmOverGround;
    const float jawY = ground + HingeOverGround - PullerJawHalf[1];
    TDynamicsBody *armBody = nullptr, *jaw1Body = nullptr, *jaw2Body = nullptr;
    const int arm = _LoaderPart("Puller_Arm", frame, At(0.0f, armY, ArmBehind), PullerArmHalf, PullerArmMass, armBody);
    const int jaw1 = _LoaderPart("Puller_Jaw1", frame, At(PullerHingeX, jawY, JawBehind), PullerJawHalf, PullerJawMass, jaw1Body);
    const int jaw2 = _LoaderPart("Puller_Jaw2", frame, At(-PullerHingeX, jawY, JawBehind), PullerJawHalf, PullerJawMass, jaw2Body);
    if (arm < 0 || jaw1 < 0 || jaw2 < 0)
        return fail("the dynamics manager made no body for the puller's arm");
    _Draw("MeshData_level_puller_arm", arm);
    _Draw("MeshData_level_puller_jaw", jaw1);
    _Draw("MeshData_level_puller_jaw", jaw2);
    TDynamicsBody* chassisBody = p.source.body;

    // The joints, on nodes of the tractor: each one's first body is the
    // part it moves.
    TNxDynamicsJoint* rope = _LoaderJoint("Puller_D6_Joint", chassis, UpAxisAt(0.0f, armY, ArmBehind),
                                          TDynamicsJoint::KindD6, armBody, chassisBody);
    TNxDynamicsJoint* hinge1 =
        _LoaderJoint("Puller_Hinge_Joint1", chassis, At(PullerHingeX, ground + HingeOverGround, JawBehind),
                     TDynamicsJoint::KindRevolute, jaw1Body, armBody);
    TNxDynamicsJoint* hinge2 =
        _LoaderJoint("Puller_Hinge_Joint2", chassis, At(-PullerHingeX, ground + HingeOverGround, JawBehind),
                     TDynamicsJoint::KindRevolute, jaw2Body, armBody);
    TNxDynamicsJoint* lock = _LoaderJoint("Lifter_Fixed_Joint", chassis, At(0.0f, jawY, JawBehind),
                                          TDynamicsJoint::KindFixed, jaw1Body, jaw2Body);
    if (!rope || !hinge1 || !hinge2 || !lock)
        return fail("the dynamics manager made no joint for the puller");
    // The rope moves the arm up and down only, driven towards its drive
    // position.
    NxD6JointDesc& d6 = rope->Descriptor<NxD6JointDesc>();
    d6.yMotion = d6.zMotion = NX_D6JOINT_MOTION_LOCKED;
    d6.swing1Motion = d6.swing2Motion = d6.twistMotion = NX_D6JOINT_MOTION_LOCKED;
    d6.xDrive.driveType = NX_D6JOINT_DRIVE_POSITION;
    d6.xDrive.spring = PullerRopeSpring;
    d6.xDrive.damping = PullerRopeDamping;
    LevelMachine::SpringHinges(*hinge1, *hinge2, PullerOpenSpring, PullerOpenDamper, PullerOpenTarget);
    // Free until the player locks it.
    lock->pNode->Enable(TNode::Off, TNode::Own);
    p.lock = lock;

    TParticleEmitterData* smoke = LevelMachine::MakeEmitter("Puller_Exhaust", "level.smoke", false);
    if (!_AttachParticles(exhaust, smoke))
        return fail("more than 4096 nodes");

    // The game logic's puller.
    TPuller& record = p.puller;
    record.initialized = 1;
    record.pRopeJoint = rope;
    record.joint1 = hinge1;
    record.joint2 = hinge2;
    record.pSpotLight = &nodes[spot];
    record.pPlayer = &nodes[player];
    record.pLockJointNode = lock->pNode;
    record.gear.pExhaustParticle = &nodes[exhaust];
    record.gear.open = 1;
    g_GameLogicManager->SetArray(TPuller::TypeId, &record, 1);
    return _MakeOrbitCamera(p, "Puller_Orbit_Camera", TGameLogicManager::MachinePuller, PullerCameraTurn, error);
}

void TLevelBuilder::_LinkPuller()
{
    if (!puller)
        return;
    TLevelPuller& p = *puller;
    LevelMachine::ClearAddresses(*p.source.body);
    for (TDynamicsJoint* joint : {p.puller.pRopeJoint, p.puller.joint1, p.puller.joint2})
        LevelMachine::ClearJointAddresses(*static_cast<TNxDynamicsJoint*>(joint));
    LevelMachine::ClearJointAddresses(*p.lock);
    _LinkMachine(p, TGameLogicManager::MachinePuller, p.puller.pSpotLight, p.puller.pPlayer,
                 p.puller.gear.pExhaustParticle)
        .pPuller = &p.puller;
}
