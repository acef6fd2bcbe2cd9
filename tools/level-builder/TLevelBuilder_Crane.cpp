// The level's log cranes: the sawmill crane "SawmillCrane1" (machine 2) on
// a plinth on the ground and the truck crane "Crane" (machine 4) on the
// front of the truck's trailer, reaching back over the bed at rest. Each
// is a root node of the crane's name (the truck crane's hangs under the
// trailer's node) carrying the crane's skeleton,
// whose bones are the column (slewed by the first joint modifier), the boom
// (raised by the second) and the jib (the third) with its tip; below the
// root hang the nodes the bones drive, among them the kinematic arm body
// "MainArmBody" at the jib's tip, and the simulated grapple on the rope, a
// D6 joint whose drive position along the vertical hoists it and whose twist
// drive turns it, with the two forks on revolute joints across it; the
// rope's node "<crane>_Cable" draws the rope between tip and grapple. The
// operator's node sits on the column; the truck crane carries the lamps
// "TruckCraneLights1" and "TruckCraneLights2" there, off at the start.
#include "tools/level-builder/LevelCranes.h"
#include "tools/level-builder/LevelRigs.h"
#include "tools/level-builder/LevelTruck.h"
#include "tools/level-builder/TLevelBuilder.h"

#include "ageia/TNxDynamicsJoint.h"
#include "core/cluster/TCluster.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsManager.h"
#include "engine/input/TInputManager.h"
#include "engine/render/animation/TSkeletonManager.h"
#include "game/logic/TCraneManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameVehicle.h"
#include "tools/content/SkeletonContent.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace LevelMachine;

constexpr float CraneDegrees = 3.14159265358979f / 180.0f;
// The crane's parts: the pedestal up to the column's foot, the column, the
// boom reaching ahead (-z) from the column's top and the jib beyond it.
constexpr float PedestalHeight = 0.6f;
constexpr float ColumnHeight = 3.2f;
constexpr float BoomLength = 5.0f;
constexpr float JibLength = 4.0f;
// At rest the boom rises and the jib folds down from it (degrees): the boom's
// modifiers turn them against each other, so that the tip reaches from 4.5 to
// 8.5 metres out at about the same height. From the trailer beside the
// sawmill's row of logs the truck crane reaches the middles of the logs
// abreast of it.
constexpr float BoomRise = 40.0f;
constexpr float JibFold = 80.0f;
// The sawmill crane stands on a plinth, so that its grapple hangs clear of
// the ground at rest.
constexpr float PlinthHeight = 1.0f;
constexpr float PlinthHalf = 0.8f;
// The grapple hangs this far under the jib's tip at springval 0: the hoist
// raises it by 3 at most, which keeps it under the tip.
constexpr float RopeRest = 3.6f;
constexpr float RopeThickness = 0.05f;
constexpr float GrappleHalf[3] = {0.55f, 0.15f, 0.35f};
constexpr float GrappleMass = 25.0f;
// The forks: plates hinged under the grapple, no longer than a log is
// thick, so that closed round a log lying on the ground they never reach
// into it. Their faces stand a little further apart than a log is wide:
// closing, they meet the log's lower edges first and press it up against
// the grapple's underside, where it is held at three faces.
constexpr float CraneHingeX = 0.35f;
constexpr float ForkHalf[3] = {0.06f, 0.25f, 0.45f};
constexpr float ForkMass = 8.0f;
// The forks' travel (radians): the first fork closes towards positive
// angles, the second towards negative ones, each a little past the
// vertical.
constexpr float ForkOpen = 0.9f;
constexpr float ForkClosed = 0.35f;
// Their springs at the start: open, as the game's opening sets them.
constexpr float ForkSpring = 3000.0f;
constexpr float ForkDamper = 800.0f;
constexpr float ForkOpenTarget = 4.0f;
// The rope's drives: stiff enough to carry the grapple and a log.
constexpr float CraneRopeSpring = 30000.0f;
constexpr float CraneRopeDamping = 3000.0f;
constexpr float TurnSpring = 3000.0f;
constexpr float TurnDamping = 300.0f;
// Where the truck crane stands on the trailer, in the trailer's frame.
constexpr float TrailerBedTop = 0.53f;
constexpr float TrailerFront = -2.3f;
constexpr float CraneCameraTurn = 150.0f;
constexpr float CranePivotHeight = PedestalHeight + ColumnHeight;

enum TCraneBone
{
    CraneBoneBase,
    CraneBoneColumn,
    CraneBoneBoom,
    CraneBoneJib,
    CraneBoneTip,
    CraneBoneCount
};

std::vector<TBoneSource> CraneBones()
{
    return {
        {"Base", -1, TMatrix(1.0f)},
        {"Column", CraneBoneBase, At(0.0f, PedestalHeight, 0.0f)},
        {"Boom", CraneBoneColumn, RotatedXAt(BoomRise, 0.0f, ColumnHeight, 0.0f)},
        {"Jib", CraneBoneBoom, RotatedXAt(-JibFold, 0.0f, 0.0f, -BoomLength)},
        {"Tip", CraneBoneJib, At(0.0f, 0.0f, -JibLength)},
    };
}

// The rope's frame: its x axis up. The rope's first body is the arm, its
// second the grapple: the drive position, the springval, lowers the grapple
// as it grows.
TMatrix RopeFrameAt(float x, float y, float z)
{
    TMatrix m(1.0f);
    m.SetRow(0, TVector(0.0f, 1.0f, 0.0f, 0.0f));
    m.SetRow(1, TVector(-1.0f, 0.0f, 0.0f, 0.0f));
    m.SetRow(3, TVector(x, y, z, 1.0f));
    return m;
}

} // namespace

bool TLevelBuilder::_Crane(const TLevelStatement& statement, TContentError& error)
{
    const std::string name = statement.Text("name", "");
    const bool sawmill = name == TCrane::SawmillCraneName;
    if (!sawmill && name != TCrane::TruckCraneName)
        return FailContent(error, statement.file, statement.line, "bad value '" + name + "' for 'name'");
    if (!_Name(statement, name, error))
        return false;
    if (sawmill && !statement.Find("position"))
        return FailContent(error, statement.file, statement.line, "missing key 'position' for 'crane'");
    if (!cranes)
        cranes = std::make_unique<TLevelCranes>();
    TLevelCranes::TPlace& place = cranes->places[cranes->count++];
    place.name = name;
    place.onTruck = !sawmill;
    place.machine = sawmill ? TGameLogicManager::MachineSawmillCrane : TGameLogicManager::MachineTruckCrane;
    if (!_MachinePlace(statement, place, error))
        return false;
    // Behind the crane's back. The orbit camera's pivot tilts its arm with
    // most of the view's pitch, so a preset just over the pivot's height
    // ends up high behind the crane, looking down at its middle; a higher
    // one left the crane at the screen's bottom edge and its grapple out of
    // sight.
    if (!statement.Find("presets"))
    {
        place.presets.clear();
        ParsePresets("0,1.5,-16 0,1,-11 0,2.5,-23", place.presets);
    }
    // The camera turns about the column's top and looks there, so that the
    // boom and the jib above it stay in the picture; about a pivot at a
    // tractor's height the jib ran off the screen's top.
    place.pivotHeight = CranePivotHeight;
    return true;
}

bool TLevelBuilder::_MakeCranes(TContentError& error)
{
    if (!cranes)
        return true;
    // The records point into the array: it is handed over whole at the end.
    for (int i = 0; i < cranes->count; ++i)
        if (!_MakeCrane(i, error))
            return false;
    g_CraneManager->SetArray(TCrane::TypeId, cranes->cranes, cranes->count);
    return true;
}

bool TLevelBuilder::_MakeCrane(int index, TContentError& error)
{
    TLevelCranes::TPlace& c = cranes->places[index];
    TCrane& record = cranes->cranes[index];
    const auto fail = [&](const std::string& text) { return FailContent(error, c.file, c.line, text); };
    if (!g_SkeletonManager || !g_InputManager || !g_CraneManager)
        return fail("the program lacks a manager the crane needs");
    if (c.onTruck && !truck)
        return fail("the crane 'Crane' stands on the truck: no 'truck' statement");
    if (nodeCount + 24 > MaxNodes)
        return fail("more than 4096 nodes");

    // The root: on its plinth at the place, or on the trailer's front,
    // facing back over the bed: at rest the grapple hangs behind the
    // trailer, not in front of the tractor's cab.
    int root = -1;
    if (c.onTruck)
    {
        const int trailer = static_cast<int>(truck->trailer->pNode - nodes.get());
        root = _AddChild(c.name, trailer, TurnedAt(0.0f, TrailerBedTop, TrailerFront));
    }
    else
    {
        const float at[3] = {c.position[0],
                             c.position[1] + terrain.HeightAt(c.position[0], c.position[2]) + PlinthHeight,
                             c.position[2]};
        root = _AddNode(c.name, at, c.yaw * CraneDegrees, false);
    }
    if (root < 0)
        return fail("more than 4096 nodes");
    c.rootNode = root;
    c.chassisNode = root;

    // The level's user ids are few: the crane's meshes are as few as its
    // moving parts, and only what the game looks up by name is named.
    if (index == 0)
    {
        TPart column{{}, "paint"}, boom{{}, "paint"}, jib{{}, "paint"}, grapple{{}, "steel"};
        TPart fork{{}, "steel"}, lamp{{}, "steel"}, rope{{}, "steel"};
        // A box's offset places its bottom face (TLevelGeometry::AddBox):
        // the pedestal stands under the column's foot and turns with it,
        // the column rises from its foot to the boom's pivot.
        const float pedestalSize[3] = {1.2f, PedestalHeight, 1.2f}, pedestalAt[3] = {0.0f, -PedestalHeight, 0.0f};
        column.geometry.AddBox(pedestalSize, pedestalAt);
        const float columnSize[3] = {0.5f, ColumnHeight, 0.5f}, columnAt[3] = {0.0f, 0.0f, 0.0f};
        column.geometry.AddBox(columnSize, columnAt);
        const float seatSize[3] = {0.9f, 0.9f, 0.9f}, seatAt[3] = {0.6f, 1.6f, 0.3f};
        column.geometry.AddBox(seatSize, seatAt);
        // The boom and the jib centred on their bones' axes, the arm body
        // at the jib's end.
        const float boomSize[3] = {0.35f, 0.4f, BoomLength}, boomAt[3] = {0.0f, -0.2f, -BoomLength / 2};
        boom.geometry.AddBox(boomSize, boomAt);
        const float jibSize[3] = {0.28f, 0.3f, JibLength}, jibAt[3] = {0.0f, -0.15f, -JibLength / 2};
        jib.geometry.AddBox(jibSize, jibAt);
        // The grapple and the forks are drawn where their bodies' boxes
        // are, centred on their nodes.
        const float grappleSize[3] = {2 * GrappleHalf[0], 2 * GrappleHalf[1], 2 * GrappleHalf[2]};
        const float grappleAt[3] = {0.0f, -GrappleHalf[1], 0.0f};
        grapple.geometry.AddBox(grappleSize, grappleAt);
        const float forkSize[3] = {2 * ForkHalf[0], 2 * ForkHalf[1], 2 * ForkHalf[2]};
        const float forkAt[3] = {0.0f, -ForkHalf[1], 0.0f};
        fork.geometry.AddBox(forkSize, forkAt);
        // The lamps, and the operator: a figure in the seat.
        const float lampSize[3] = {0.25f, 0.25f, 0.25f}, lampAt[3] = {0.0f, -0.125f, 0.0f};
        lamp.geometry.AddBox(lampSize, lampAt);
        meshes.push_back({"MeshData_level_crane_column", {column}});
        meshes.push_back({"MeshData_level_crane_boom", {boom}});
        meshes.push_back({"MeshData_level_crane_jib", {jib}});
        meshes.push_back({"MeshData_level_crane_grapple", {grapple}});
        meshes.push_back({"MeshData_level_crane_fork", {fork}});
        meshes.push_back({"MeshData_level_crane_lamp", {lamp}});
        // The rope: a metre downwards from its node, which the crane
        // manager stretches from the jib's tip to the grapple every frame.
        const float ropeSize[3] = {RopeThickness, 1.0f, RopeThickness}, ropeAt[3] = {0.0f, -1.0f, 0.0f};
        rope.geometry.AddBox(ropeSize, ropeAt);
        meshes.push_back({"MeshData_level_crane_rope", {rope}});
    }

    // The nodes the bones drive hang right under the root, at the bones'
    // model matrices; the arm body's node at the jib's tip.
    const std::vector<TBoneSource> bones = CraneBones();
    TMatrix model[CraneBoneCount];
    for (int b = 0; b < CraneBoneCount; ++b)
        model[b] = bones[b].parent < 0 ? bones[b].bindLocal
                                       : TMatrix::MultiplyAffine(bones[b].bindLocal, model[bones[b].parent]);
    const std::string prefix = c.name + "_";
    // A level has one sawmill crane: the plinth's mesh is its own.
    if (!c.onTruck)
    {
        TPart plinthPart{{}, "paint"};
        const float plinthSize[3] = {2 * PlinthHalf, PlinthHeight, 2 * PlinthHalf};
        const float plinthAt[3] = {0.0f, -PlinthHeight, 0.0f};
        plinthPart.geometry.AddBox(plinthSize, plinthAt);
        meshes.push_back({"MeshData_level_crane_plinth", {plinthPart}});
        const int plinth = _AddChild(prefix + "Plinth", root, TMatrix(1.0f));
        if (plinth < 0)
            return fail("more than 4096 nodes");
        _Draw("MeshData_level_crane_plinth", plinth);
    }
    int boneNode[CraneBoneCount] = {};
    boneNode[CraneBoneBase] = -1;
    boneNode[CraneBoneColumn] = _AddChild(prefix + "Column", root, model[CraneBoneColumn]);
    boneNode[CraneBoneBoom] = _AddChild(prefix + "Boom", root, model[CraneBoneBoom]);
    boneNode[CraneBoneJib] = _AddChild(prefix + "Jib", root, model[CraneBoneJib]);
    boneNode[CraneBoneTip] = _AddChild("MainArmBody", root, model[CraneBoneTip]);
    for (int b = CraneBoneColumn; b < CraneBoneCount; ++b)
        if (boneNode[b] < 0)
            return fail("more than 4096 nodes");
    _Draw("MeshData_level_crane_column", boneNode[CraneBoneColumn]);
    _Draw("MeshData_level_crane_boom", boneNode[CraneBoneBoom]);
    _Draw("MeshData_level_crane_jib", boneNode[CraneBoneJib]);
    const int player = _AddChild(prefix + "player", boneNode[CraneBoneColumn], At(0.6f, 2.3f, 0.3f));
    if (player < 0)
        return fail("more than 4096 nodes");
    _Draw("MeshData_level_crane_lamp", player);
    nodes[player].Enable(TNode::Off, TNode::Own);
    if (c.onTruck)
    {
        for (const char* name : {"TruckCraneLights1", "TruckCraneLights2"})
        {
            const float side = name[17] == '1' ? 0.35f : -0.35f;
            const int lamp = _NamedChild(name, boneNode[CraneBoneColumn], At(side, ColumnHeight - 0.2f, -0.3f));
            if (lamp < 0)
                return fail("more than 4096 nodes");
            _Draw("MeshData_level_crane_lamp", lamp);
            nodes[lamp].Enable(TNode::Off, TNode::Own);
        }
    }

    // The arm body follows the tip; the grapple and the forks simulate.
    TDynamicsBody* armBody = _AddBody(boneNode[CraneBoneTip], 0.2f, 0.2f, 0.2f, false);
    const TVector tip = model[CraneBoneTip].GetRow(3);
    const float grappleY = tip.y - RopeRest;
    const auto part = [&](const std::string& name, float x, float y, const float half[3], float mass,
                          const char* mesh) -> TDynamicsBody* {
        const int node = _AddChild(name, root, At(x, y, tip.z));
        if (node < 0)
            return nullptr;
        _Draw(mesh, node);
        TDynamicsBody* made = _AddBody(node, half[0], half[1], half[2], true);
        if (made)
            made->SetMass(mass);
        return made;
    };
    TDynamicsBody* grapple = part(prefix + "Grapple", 0.0f, grappleY, GrappleHalf, GrappleMass,
                                  "MeshData_level_crane_grapple");
    const float forkY = grappleY - GrappleHalf[1] - ForkHalf[1];
    TDynamicsBody* fork1 = part(prefix + "Fork1", -CraneHingeX, forkY, ForkHalf, ForkMass, "MeshData_level_crane_fork");
    TDynamicsBody* fork2 = part(prefix + "Fork2", CraneHingeX, forkY, ForkHalf, ForkMass, "MeshData_level_crane_fork");
    if (!armBody || !grapple || !fork1 || !fork2)
        return fail("the dynamics manager made no body for the crane");
    const int cable = _AddChild(prefix + "Cable", root,
                                TCraneManager::RopeMatrix(tip, TVector(0.0f, grappleY, tip.z, 1.0f)));
    if (cable < 0)
        return fail("more than 4096 nodes");
    _Draw("MeshData_level_crane_rope", cable);

    const auto joint = [&](const std::string& name, const TMatrix& local, int kind, TDynamicsBody* moved,
                           TDynamicsBody* holder) {
        const int node = _AddChild(name, root, local);
        auto* made = node < 0 ? nullptr
                              : static_cast<TNxDynamicsJoint*>(g_DynamicsManager->CreateJoint(&nodes[node], kind));
        if (made)
        {
            made->SetBodyA(moved);
            made->AttachBodyB(holder);
        }
        return made;
    };
    const float hingeY = grappleY - GrappleHalf[1];
    TNxDynamicsJoint* rope =
        joint(prefix + "Rope", RopeFrameAt(0.0f, grappleY, tip.z), TDynamicsJoint::KindD6, armBody, grapple);
    TNxDynamicsJoint* hinge1 =
        joint(prefix + "Hinge1", At(-CraneHingeX, hingeY, tip.z), TDynamicsJoint::KindRevolute, fork1, grapple);
    TNxDynamicsJoint* hinge2 =
        joint(prefix + "Hinge2", At(CraneHingeX, hingeY, tip.z), TDynamicsJoint::KindRevolute, fork2, grapple);
    if (!rope || !hinge1 || !hinge2)
        return fail("the dynamics manager made no joint for the crane");
    NxD6JointDesc& d6 = rope->Descriptor<NxD6JointDesc>();
    d6.yMotion = d6.zMotion = NX_D6JOINT_MOTION_LOCKED;
    d6.swing1Motion = d6.swing2Motion = NX_D6JOINT_MOTION_LOCKED;
    d6.xMotion = d6.twistMotion = NX_D6JOINT_MOTION_FREE;
    d6.xDrive.driveType = NX_D6JOINT_DRIVE_POSITION;
    d6.xDrive.spring = CraneRopeSpring;
    d6.xDrive.damping = CraneRopeDamping;
    d6.twistDrive.driveType = NX_D6JOINT_DRIVE_POSITION;
    d6.twistDrive.spring = TurnSpring;
    d6.twistDrive.damping = TurnDamping;
    const struct
    {
        TNxDynamicsJoint* hinge;
        float low, high, target;
    } hinges[] = {{hinge1, -ForkOpen, ForkClosed, -ForkOpenTarget}, {hinge2, -ForkClosed, ForkOpen, ForkOpenTarget}};
    for (const auto& h : hinges)
    {
        NxRevoluteJointDesc& revolute = h.hinge->Descriptor<NxRevoluteJointDesc>();
        revolute.flags |= NX_RJF_LIMIT_ENABLED | NX_RJF_SPRING_ENABLED;
        revolute.limit.low.value = h.low;
        revolute.limit.high.value = h.high;
        revolute.spring.spring = ForkSpring;
        revolute.spring.damper = ForkDamper;
        revolute.spring.targetValue = h.target;
    }

    // The skeleton on the root; its pose holds the three modifiers.
    TSkeletonPose* posePlace = nullptr;
    TSkeleton* skeletonPlace = rigs->AddSkeleton(&posePlace);
    if (!skeletonPlace)
        return fail("more skeletons or animations than a level holds");
    // Both cranes share their bones.
    if (!craneSkeletonData)
    {
        craneSkeletonData = rigs->AddSkeletonData();
        std::string fault;
        if (!craneSkeletonData)
            return fail("more skeletons or animations than a level holds");
        if (!FillSkeletonData("Crane_Skeleton", bones, *craneSkeletonData, fault))
            return fail(fault);
        g_Cluster->AddUserId(craneSkeletonData->name, g_Cluster->GetHandle(craneSkeletonData));
    }
    TSkeleton& skeleton = *skeletonPlace;
    TSkeletonPose& pose = *posePlace;
    pose.boneCount = CraneBoneCount;
    pose.pSkeleton = &skeleton;
    const int modifierBones[TCrane::ModifierCount] = {CraneBoneColumn, CraneBoneBoom, CraneBoneJib};
    const char* const modifierNames[TCrane::ModifierCount] = {"Crane_Column_Modifier", "Crane_Boom_Modifier",
                                                              "Crane_Jib_Modifier"};
    pose.jointCount = TCrane::ModifierCount;
    for (int j = 0; j < TCrane::ModifierCount; ++j)
    {
        pose.joints[j].name = TName(modifierNames[j], 1);
        pose.joints[j].bone = modifierBones[j];
        pose.joints[j].type = TSkeleton::JointBefore;
        pose.joints[j].matrix = TMatrix(1.0f);
        pose.joints[j].secondBone = -1;
    }
    skeleton.pNode = &nodes[root];
    nodes[root].AddObject(&skeleton);
    // The crane evaluates its pose itself every frame, from its controls:
    // the skeleton manager's exchange of the pose's arrays would show the
    // bones at the root for the first frames after a load, and the arm's
    // kinematic body would jump there with them.
    skeleton.flags = TSkeleton::FlagManual;
    skeleton.pSkeletonData = craneSkeletonData;
    skeleton.pSkeletonPose = &pose;
    skeleton.rootKey = RotationKey(0.0f, 0.0f, 0.0f, TVector(0.0f, 0.0f, 0.0f, 1.0f));
    for (int b = CraneBoneColumn; b < CraneBoneCount; ++b)
        skeleton.nodeMap.Insert({b, &nodes[boneNode[b]]});
    ClearUnusedSlots(skeleton);
    rigs->SetArrays();

    record.Name = TName(c.name.c_str(), 1);
    record.pCraneSkeleton = &skeleton;
    record.pArmBody = armBody;
    record.pRopeJoint = rope;
    record.pLeftFork = fork1;
    record.pRightFork = fork2;
    record.joint1 = hinge1;
    record.joint2 = hinge2;
    record.pPlayer = &nodes[player];
    // Open: the first "action" closes the forks.
    record.Controls.forkdirection = -1;
    return _MakeOrbitCamera(c, c.onTruck ? "Crane_Orbit_Camera" : "SawmillCrane_Orbit_Camera", c.machine,
                            CraneCameraTurn, error);
}

void TLevelBuilder::_LinkCranes()
{
    if (!cranes)
        return;
    for (int i = 0; i < cranes->count; ++i)
    {
        TLevelCranes::TPlace& c = cranes->places[i];
        TCrane& crane = cranes->cranes[i];
        for (TDynamicsBody* body : {crane.pArmBody, crane.pLeftFork, crane.pRightFork})
            ClearAddresses(*body);
        // The grapple: the rope's second body.
        ClearAddresses(*static_cast<TNxDynamicsJoint*>(crane.pRopeJoint)->GetBodyB());
        for (TDynamicsJoint* joint : {crane.pRopeJoint, crane.joint1, crane.joint2})
            ClearJointAddresses(*static_cast<TNxDynamicsJoint*>(joint));
        TGameVehicle& record = syncRecords[c.machine];
        record.pPlayer = crane.pPlayer;
        record.pCrane = &crane;
        _LinkOrbitCamera(c);
    }
}
