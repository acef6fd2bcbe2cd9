// The level's feller (machine 6): a tracked machine with a turret, a boom
// of two parts and a cutting head with a fork. Its node "Feller_Vehicle"
// carries the lower body, its body with a box and six track wheels and the
// vehicle "Feller_Vehicle"; below it hang the lamps, the skeleton's node
// "FellerBuncher" whose bones drive the turret, both booms, the head and
// the fork, and the orbit camera. At rest the head stands before the
// machine with its locator 1.25 metres above the ground, level, so that a
// tree half a metre beyond the locator is in position.
#include "tools/level-builder/LevelFeller.h"
#include "tools/level-builder/LevelRigs.h"
#include "tools/level-builder/LevelMachine.h"
#include "tools/level-builder/TLevelBuilder.h"

#include "platform/physx/NxWheelShape.h"
#include "core/cluster/TCluster.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "engine/dynamics/TDynamicsManager.h"
#include "engine/input/TInputManager.h"
#include "engine/particle/TParticleEmitterData.h"
#include "engine/particle/TParticleManager.h"
#include "engine/render/animation/TAnimationManager.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/animation/TSkeletonManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameVehicle.h"
#include "qgame/sound/TGameSound.h"
#include "qgame/vehicles/TVehicleManager.h"
#include "tools/content/SkeletonContent.h"

#include <cmath>

namespace {

using namespace LevelMachine;

constexpr float FellerWheelRadius = 0.45f;
constexpr float FellerWheelWidth = 0.5f;
constexpr float FellerWheelTravel = 0.3f;
constexpr float FellerBodyMass = 150.0f;
constexpr float FellerSpring = 3000.0f;
constexpr float FellerDamper = 300.0f;
constexpr float FellerInverseWheelMass = 0.02f;
constexpr TLevelBuilder::TWheelSuspension FellerSuspension{FellerWheelRadius, FellerWheelTravel, FellerSpring, FellerDamper, FellerInverseWheelMass};
constexpr int WheelCount = 6;
// The axles' height at rest, where each spring carries a sixth of the
// weight.
constexpr float RestHeight = FellerWheelTravel + FellerWheelRadius - FellerBodyMass * 9.8f / WheelCount / FellerSpring;
// Track wheels: x to either side, three along each track.
constexpr float TrackX = 1.1f;
constexpr float FellerWheelZ[3] = {-1.5f, 0.0f, 1.5f};
// The boom: the first part's length from its pivot on the cab, the
// second's, hanging down by this angle at rest.
constexpr float FirstBoomLength = 3.0f;
constexpr float SecondBoomLength = 2.5f;
constexpr float SecondBoomDrop = 30.0f;
// The head's reference point above the head's pivot and before it; the
// fork holds a tree this much farther on.
constexpr float LocatorHeight = 0.53f;
constexpr float FellerLocatorAhead = 0.45f;
constexpr float TreeBeyondLocator = 0.5f;
// The fork's arm swings closed by this many degrees.
constexpr float ForkSwing = -70.0f;
constexpr float FellerDegrees = 3.14159265358979f / 180.0f;
// The orbit camera starts from behind the machine's left (degrees from its
// heading).
constexpr float FellerCameraTurn = 40.0f - 180.0f;

// The bones, each relative to its parent; the ones that drive nodes and
// carry the joint modifiers are named by their index.
enum TFellerBone
{
    FellerBoneRoot,
    FellerBoneTurret,
    FellerBoneHandBig,
    FellerBoneHandSmall,
    FellerBoneHeadSmall,
    FellerBoneHeadBig,
    FellerBoneForkOpen,
    FellerBoneFork,
    FellerBoneSiren,
    FellerBoneCount
};

std::vector<TBoneSource> FellerBones()
{
    return {
        {"Root", -1, TMatrix(1.0f)},
        {"Turret", FellerBoneRoot, At(0.0f, 0.6f, 0.3f)},
        {"Hand_Big", FellerBoneTurret, At(0.0f, 0.9f, -0.8f)},
        {"Hand_Small", FellerBoneHandBig, RotatedXAt(-SecondBoomDrop, 0.0f, 0.0f, -FirstBoomLength)},
        {"Head_Small", FellerBoneHandSmall, RotatedXAt(SecondBoomDrop, 0.0f, 0.0f, -SecondBoomLength)},
        {"Head_Big", FellerBoneHeadSmall, At(0.0f, -0.2f, 0.0f)},
        {"Fork_Open", FellerBoneHeadBig, At(0.4f, LocatorHeight, -FellerLocatorAhead - TreeBeyondLocator)},
        {"Fork", FellerBoneForkOpen, TMatrix(1.0f)},
        {"Siren", FellerBoneTurret, At(0.0f, 1.75f, 0.5f)},
    };
}

// The fork's arm closing (or the opening, which turns it back) at a frame.
TAnimationKey ForkKey(int frame, float from, float to, const TVector& at)
{
    const float t = static_cast<float>(frame) / TLevelFeller::ForkFrames;
    return RotationKey(0.0f, from + (to - from) * t, 0.0f, at);
}

} // namespace

bool TLevelBuilder::_Feller(const TLevelStatement& statement, TContentError& error)
{
    if (!_Name(statement, "Feller_Vehicle", error))
        return false;
    feller = std::make_unique<TLevelFeller>();
    feller->file = statement.file;
    feller->line = statement.line;
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    statement.Vector("position", zero, feller->position);
    feller->yaw = static_cast<float>(statement.Real("yaw", 0.0));
    if (!std::isfinite(feller->yaw))
        return FailContent(error, statement.file, statement.line,
                           "bad value '" + statement.Find("yaw")->text + "' for 'yaw'");
    // Behind the machine and above it, the head in sight beyond the cab.
    const std::string presets = statement.Text("presets", "0,3,-14 0,2.5,-9 0,5,-22");
    if (!ParsePresets(presets, feller->presets))
        return FailContent(error, statement.file, statement.line, "bad value '" + presets + "' for 'presets'");
    if (feller->presets.size() > static_cast<size_t>(TLevelFeller::MaxPresets))
        return FailContent(error, statement.file, statement.line,
                           std::to_string(feller->presets.size()) + " camera presets (at most 4)");
    return true;
}

void TLevelBuilder::UseFellerSounds(TGameSound* sounds)
{
    fellerSounds = sounds;
}

bool TLevelBuilder::_MakeFeller(TContentError& error)
{
    if (!feller)
        return true;
    TLevelFeller& f = *feller;
    const auto fail = [&](const std::string& text) { return FailContent(error, f.file, f.line, text); };
    if (!g_VehicleManager || !g_SkeletonManager || !g_AnimationManager || !g_ParticleManager || !g_InputManager)
        return fail("the program lacks a manager the feller needs");
    // The skeleton and animation arrays hold one machine's records.
    if (cutter)
        return fail("a level holds either the cutter or the feller");
    if (nodeCount + 40 > MaxNodes)
        return fail("more than 4096 nodes");

    const float yaw = f.yaw * FellerDegrees;
    const float at[3] = {f.position[0], f.position[1], f.position[2]};
    const int chassis = _AddNode("Feller_Vehicle", at, yaw);
    nodes[chassis].localMatrix = nodes[chassis].worldMatrix = _OnGround(at, yaw, TrackX, FellerWheelZ[2], RestHeight);
    f.chassisNode = chassis;
    const auto child = [&](const char* name, int parent, const TMatrix& local) {
        return _AddChild(name, parent, local);
    };

    // The lower body between the tracks.
    TPart frame{{}, "paint"}, track{{}, "tyre"}, cab{{}, "paint"}, glass{{}, "steel"}, boom{{}, "paint"};
    TPart boom2{{}, "paint"}, head{{}, "steel"}, arm{{}, "steel"}, wheelPart{{}, "tyre"};
    const float bodySize[3] = {1.8f, 0.6f, 3.6f}, bodyAt[3] = {0.0f, 0.2f, 0.0f};
    frame.geometry.AddBox(bodySize, bodyAt);
    for (float side : {TrackX, -TrackX})
    {
        const float trackSize[3] = {FellerWheelWidth, 0.9f, 4.0f}, trackAt[3] = {side, 0.0f, 0.0f};
        track.geometry.AddBox(trackSize, trackAt);
    }
    meshes.push_back({"MeshData_level_feller", {frame, track}});
    _Draw("MeshData_level_feller", chassis);
    wheelPart.geometry.AddCylinder(FellerWheelRadius, FellerWheelWidth, -FellerWheelWidth / 2, 12);
    meshes.push_back({"MeshData_level_feller_wheel", {{LaidAlongX(wheelPart.geometry), "tyre"}}});
    // The turret's cab with its engine behind, both booms and the head.
    const float cabSize[3] = {1.6f, 1.5f, 1.6f}, cabAt[3] = {0.0f, 0.75f, -0.2f};
    cab.geometry.AddBox(cabSize, cabAt);
    const float engine[3] = {1.8f, 1.0f, 1.2f}, engineAt[3] = {0.0f, 0.5f, 1.2f};
    cab.geometry.AddBox(engine, engineAt);
    const float window[3] = {1.4f, 0.6f, 0.05f}, windowAt[3] = {0.0f, 1.15f, -1.0f};
    glass.geometry.AddBox(window, windowAt);
    meshes.push_back({"MeshData_level_feller_turret", {cab, glass}});
    const float firstSize[3] = {0.35f, 0.4f, FirstBoomLength}, firstAt[3] = {0.0f, 0.0f, -FirstBoomLength / 2};
    boom.geometry.AddBox(firstSize, firstAt);
    meshes.push_back({"MeshData_level_feller_boom", {boom}});
    const float secondSize[3] = {0.3f, 0.3f, SecondBoomLength}, secondAt[3] = {0.0f, 0.0f, -SecondBoomLength / 2};
    boom2.geometry.AddBox(secondSize, secondAt);
    meshes.push_back({"MeshData_level_feller_boom2", {boom2}});
    const float headSize[3] = {0.9f, 1.2f, 0.5f}, headAt[3] = {0.0f, 0.35f, -0.2f};
    head.geometry.AddBox(headSize, headAt);
    meshes.push_back({"MeshData_level_feller_head", {head}});
    // The fork's arm reaches across before the head from its pivot.
    const float armSize[3] = {0.9f, 0.2f, 0.15f}, armAt[3] = {-0.45f, 0.0f, -0.35f};
    arm.geometry.AddBox(armSize, armAt);
    meshes.push_back({"MeshData_level_feller_fork", {arm}});

    // The body: a box over the track wheels, which turn half round so that
    // their forward is the machine's.
    TDynamicsBody* body = g_DynamicsManager->CreateBody(&nodes[chassis]);
    if (!body)
        return fail("the dynamics manager made no body for the feller");
    body->SetMass(FellerBodyMass);
    TDynamicsGeometry* box = body->__CreateGeometry(&nodes[chassis], TDynamicsGeometry::KindBox);
    box->SetSize(TVector(1.2f, 0.4f, 1.9f, 1.0f));
    box->SetGroupsMask(1);
    static_cast<NxShapeDesc*>(box->GetShapeDesc(0))->localPose.t = NxVec3(0.0f, 0.45f, 0.0f);
    TVehicleSource source;
    source.name = "Feller_Vehicle";
    source.type = TVehicle::Tracked;
    source.node = &nodes[chassis];
    source.body = body;
    source.line = f.line;
    for (int w = 0; w < WheelCount; ++w)
    {
        const bool left = w % 2 == 0;
        const float x = left ? TrackX : -TrackX, z = FellerWheelZ[w / 2];
        const int hub = child(("Feller_Wheel" + std::to_string(w + 1)).c_str(), chassis, At(x, 0.0f, z));
        _Draw("MeshData_level_feller_wheel", hub);
        const uint32_t flags = (left ? TVehicleWheel::LeftTrack : TVehicleWheel::RightTrack) |
                               TVehicleWheel::Driven | TVehicleWheel::Braked;
        _AddWheel(source, hub, x, z, FellerSuspension, flags);
    }
    if (!_AddLamps(source, chassis, "Feller", {0.7f, 0.6f, 0.8f, 0.5f, 1.9f}))
        return fail("more than 16 lights");
    source.drive.maxForwardSpeed = 10.0f;
    // Built with the level's other vehicles; it waits with its handbrake
    // off: the driver sets it before a grab.
    f.source = source;
    f.parked = false;
    f.sounds = fellerSounds;
    return _MakeFellerRig(error);
}

bool TLevelBuilder::_MakeFellerRig(TContentError& error)
{
    TLevelFeller& f = *feller;
    const auto fail = [&](const std::string& text) { return FailContent(error, f.file, f.line, text); };
    const int chassis = f.chassisNode;
    const auto named = [&](const char* name, int parent, const TMatrix& local) {
        const int node = _AddChild(name, parent, local);
        g_Cluster->AddUserId(nodes[node].name, g_Cluster->GetHandle(&nodes[node]));
        return node;
    };

    // The skeleton's nodes hang right under its node, which drives them at
    // the bones' model matrices; at rest those are the bind poses.
    const std::vector<TBoneSource> bones = FellerBones();
    TMatrix model[FellerBoneCount];
    for (int b = 0; b < FellerBoneCount; ++b)
        model[b] = bones[b].parent < 0 ? bones[b].bindLocal
                                       : TMatrix::MultiplyAffine(bones[b].bindLocal, model[bones[b].parent]);
    const int rig = _AddChild("FellerBuncher", chassis, TMatrix(1.0f));
    const struct
    {
        int bone;
        const char* name;
        const char* mesh;
    } driven[] = {
        {FellerBoneTurret, "FellerBuncher_Turret", "MeshData_level_feller_turret"},
        {FellerBoneHandBig, "FellerBuncher_Hand_Big", "MeshData_level_feller_boom"},
        {FellerBoneHandSmall, "FellerBuncher_Hand_Small", "MeshData_level_feller_boom2"},
        {FellerBoneHeadSmall, "FellerBuncher_Head_Small", nullptr},
        {FellerBoneHeadBig, "FellerBuncher_Head_Big", "MeshData_level_feller_head"},
        {FellerBoneForkOpen, "FellerBuncher_Fork_Open", nullptr},
        {FellerBoneFork, "FellerBuncher_Fork", "MeshData_level_feller_fork"},
    };
    int boneNode[FellerBoneCount] = {};
    for (const auto& part : driven)
    {
        boneNode[part.bone] = _AddChild(part.name, rig, model[part.bone]);
        if (part.mesh)
            _Draw(part.mesh, boneNode[part.bone]);
    }
    // The siren's lamp turns on the cab's roof.
    boneNode[FellerBoneSiren] = named("FellerBuncher_spotLight", rig, model[FellerBoneSiren]);
    TPart lampBox{{}, "steel"}, driver{{}, "cloth"};
    const float lampSize[3] = {0.3f, 0.2f, 0.3f}, lampAt[3] = {0.0f, 0.0f, 0.0f};
    lampBox.geometry.AddBox(lampSize, lampAt);
    meshes.push_back({"MeshData_level_feller_lamp", {lampBox}});
    _Draw("MeshData_level_feller_lamp", boneNode[FellerBoneSiren]);
    const float torso[3] = {0.5f, 0.7f, 0.3f}, torsoAt[3] = {0.0f, 0.0f, 0.0f};
    driver.geometry.AddBox(torso, torsoAt);
    const float headSize[3] = {0.25f, 0.25f, 0.25f}, headAt[3] = {0.0f, 0.75f, 0.0f};
    driver.geometry.AddBox(headSize, headAt);
    meshes.push_back({"MeshData_level_feller_driver", {driver}});

    // What the game finds on the machine.
    const int headBig = boneNode[FellerBoneHeadBig];
    const TMatrix locatorAt = At(0.0f, LocatorHeight, -FellerLocatorAhead);
    const int locator = named("Feller_locator", headBig, locatorAt);
    const int treeLocator =
        named("Feller_tree_locator", headBig, At(0.0f, LocatorHeight, -FellerLocatorAhead - TreeBeyondLocator));
    const int smallHead = named("Head_Small_Locator", boneNode[FellerBoneHeadSmall], TMatrix(1.0f));
    const int bigHead = named("Head_Big_Locator", headBig, TMatrix(1.0f));
    const int chips = named("Feller_particles", headBig, At(0.0f, 0.0f, -FellerLocatorAhead));
    nodes[chips].Enable(TNode::Off, TNode::Own);
    const int player = named("Feller_player", boneNode[FellerBoneTurret], At(0.0f, 0.9f, -0.3f));
    _Draw("MeshData_level_feller_driver", player);
    const int exhaust = named("FellerExhaustParticles", boneNode[FellerBoneTurret], At(0.6f, 1.6f, 1.4f));
    // The markers at a held tree's ends, hidden until a tree is held.
    const int marker = named("TestTree", headBig, At(0.0f, 8.0f, -FellerLocatorAhead - TreeBeyondLocator));
    const int markerExtended = named("TestTreeExtended", headBig, At(0.0f, -2.0f, -FellerLocatorAhead - TreeBeyondLocator));
    nodes[marker].Enable(TNode::Off, TNode::Own);
    nodes[markerExtended].Enable(TNode::Off, TNode::Own);

    TSkeletonPose* posePlace = nullptr;
    TSkeleton* skeletonPlace = rigs->AddSkeleton(&posePlace);
    TSkeletonData* skeletonDataPlace = rigs->AddSkeletonData();
    TAnimation* rigAnimations = rigs->AddAnimations(TLevelFeller::AnimationCount);
    TAnimationData* animationData = rigs->AddAnimationData(TLevelFeller::AnimationCount);
    if (!skeletonPlace || !skeletonDataPlace || !rigAnimations || !animationData)
        return fail("more skeletons or animations than a level holds");
    TSkeleton& skeleton = *skeletonPlace;
    TSkeletonPose& pose = *posePlace;
    TSkeletonData& skeletonData = *skeletonDataPlace;
    std::string fault;
    if (!FillSkeletonData("FellerBuncher_Skeleton", bones, skeletonData, fault))
        return fail(fault);
    // Opening turns the arm back by as much as closing turned it.
    const struct
    {
        const char* name;
        int bone;
        int frames;
    } animations[TLevelFeller::AnimationCount] = {
        {"openFork", FellerBoneForkOpen, TLevelFeller::ForkFrames},
        {"closeFork", FellerBoneFork, TLevelFeller::ForkFrames},
        {"Feller_SirenLight", FellerBoneSiren, TLevelFeller::SirenFrames},
    };
    for (int a = 0; a < TLevelFeller::AnimationCount; ++a)
    {
        const int bone = animations[a].bone;
        const TVector at = bones[bone].bindLocal.GetRow(3);
        std::vector<std::vector<TAnimationKey>> tracks(1);
        for (int frame = 0; frame <= animations[a].frames; ++frame)
        {
            if (a == TLevelFeller::AnimationOpen)
                tracks[0].push_back(ForkKey(frame, 0.0f, -ForkSwing, at));
            else if (a == TLevelFeller::AnimationClose)
                tracks[0].push_back(ForkKey(frame, 0.0f, ForkSwing, at));
            else
                tracks[0].push_back(RotationKey(0.0f, 360.0f * frame / TLevelFeller::SirenFrames, 0.0f, at));
        }
        if (!FillAnimationData(animations[a].name, animations[a].frames, {bones[bone].name}, tracks, repository,
                               animationData[a], fault))
            return fail(fault);
        TAnimation& animation = rigAnimations[a];
        animation.pSkeleton = &skeleton;
        animation.pAnimationData = &animationData[a];
        animation.rate = 30.0f;
        animation.SetTime(0.0f);
        animation.boneMap[bone] = 0;
        skeleton.function.aAnimation[a] = &animation;
        skeleton.AddAnimationBlend(TSkeleton::RegisterBase, a);
    }
    pose.boneCount = FellerBoneCount;
    pose.pSkeleton = &skeleton;
    // The controls turn their bones in the bones' own frames.
    const int modifierBones[TFeller::ModifierCount] = {FellerBoneTurret, FellerBoneHandBig, FellerBoneHandSmall, FellerBoneHeadSmall,
                                                       FellerBoneHeadBig};
    pose.jointCount = TFeller::ModifierCount;
    for (int j = 0; j < TFeller::ModifierCount; ++j)
    {
        pose.joints[j].name = TName(TFeller::ModifierNames[j], 1);
        pose.joints[j].bone = modifierBones[j];
        pose.joints[j].type = TSkeleton::JointBefore;
        pose.joints[j].matrix = TMatrix(1.0f);
        pose.joints[j].secondBone = -1;
        f.feller.aModifier[j] = pose.FindJoint(pose.joints[j].name);
    }
    skeleton.pNode = &nodes[rig];
    nodes[rig].AddObject(&skeleton);
    skeleton.pSkeletonData = &skeletonData;
    skeleton.pSkeletonPose = &pose;
    skeleton.rootKey = RotationKey(0.0f, 0.0f, 0.0f, TVector(0.0f, 0.0f, 0.0f, 1.0f));
    for (int b = FellerBoneTurret; b < FellerBoneCount; ++b)
        skeleton.nodeMap.Insert({b, &nodes[boneNode[b]]});
    ClearUnusedSlots(skeleton);
    rigs->SetArrays();
    g_Cluster->AddUserId(skeletonData.name, g_Cluster->GetHandle(&skeletonData));
    for (int a = 0; a < TLevelFeller::AnimationCount; ++a)
        g_Cluster->AddUserId(animationData[a].name, g_Cluster->GetHandle(&animationData[a]));

    // Emitters first: making one may move the others.
    MakeEmitter("Feller_Chips", "level.chips", true);
    TParticleEmitterData* smokeData = MakeEmitter("Feller_Exhaust", "level.smoke", false);
    TParticleEmitterData* chipData = g_ParticleManager->GetEmitterData(g_ParticleManager->GetEmitterDataCount() - 2);
    // A node system reserves its node's first child link for the systems it
    // spawns: in the image that slot holds an empty node of the level.
    for (const auto& [node, data] : {std::pair{chips, chipData}, std::pair{exhaust, smokeData}})
    {
        g_ParticleManager->CreateNodeSystem(&nodes[node], data, data->pTexture);
        nodes[node].children.Clear();
        if (_AddChild(std::string(nodes[node].name.asChar()) + "_Slot", node, TMatrix(1.0f)) < 0)
            return fail("more than 4096 nodes");
    }

    // The game logic's feller: the fork open, the head searching.
    TFeller& record = f.feller;
    record.initialized = 1;
    record.pFellerLocator = &nodes[locator];
    record.pFellerTreeLocator = &nodes[treeLocator];
    record.pAniOpen = &rigAnimations[TLevelFeller::AnimationOpen];
    record.pAniClose = &rigAnimations[TLevelFeller::AnimationClose];
    record.pAniLight = &rigAnimations[TLevelFeller::AnimationSiren];
    record.pFellerSkeleton = &skeleton;
    record.pTreeNode = &nodes[marker];
    record.pTreeNodeExtended = &nodes[markerExtended];
    record.initTreeNodeMatrix = nodes[marker].localMatrix;
    record.initTreeNodeExtendedMatrix = nodes[markerExtended].localMatrix;
    record.smallheadlocator = &nodes[smallHead];
    record.bigheadlocator = &nodes[bigHead];
    record.pSpotLight = &nodes[boneNode[FellerBoneSiren]];
    record.pPlayer = &nodes[player];
    record.pExhaustParticle = &nodes[exhaust];
    record.pParticles = &nodes[chips];
    record.canplaysound = 1;
    record.forkIsOpened = 1;
    g_GameLogicManager->SetArray(TFeller::TypeId, &record, 1);
    return _MakeOrbitCamera(f, "Feller_Orbit_Camera", TGameLogicManager::MachineFeller, FellerCameraTurn, error);
}

void TLevelBuilder::_LinkFeller()
{
    if (!feller)
        return;
    TLevelFeller& f = *feller;
    TGameVehicle& record = syncRecords[TGameLogicManager::MachineFeller];
    ClearAddresses(*f.source.body);
    record.pGameVehicle = &vehicles.vehicles[f.vehicleIndex];
    record.pSpotLight = f.feller.pSpotLight;
    record.pPlayer = f.feller.pPlayer;
    record.pParticles = f.feller.pParticles;
    record.pExhaustParticle = f.feller.pExhaustParticle;
    record.pFeller = &f.feller;
    _LinkOrbitCamera(f);
}
