// The level's cutter (machine 0): a wheeled tractor (TLevelBuilder_Tractor.cpp)
// with a saw on a boom at its front. Its node "Cutter" carries the tractor
// and the vehicle "Cutter"; below it hang the tool's locator, the driver,
// his lamp, the exhaust, the tool's skeleton with its cut animation and the
// orbit camera.
#include "tools/level-builder/LevelCutter.h"
#include "tools/level-builder/LevelRigs.h"
#include "tools/level-builder/TLevelBuilder.h"

#include "core/cluster/TCluster.h"
#include "engine/input/TInputManager.h"
#include "engine/particle/TParticleEmitterData.h"
#include "engine/particle/TParticleManager.h"
#include "engine/render/animation/TAnimationManager.h"
#include "engine/render/animation/TSkeletonManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameVehicle.h"
#include "qgame/vehicles/TVehicleManager.h"
#include "tools/content/SkeletonContent.h"

#include <cmath>

namespace {

using namespace LevelMachine;

// The tool's locator, in front of the saw at one metre above the ground:
// a tree stands in position 0.8 to 1.4 metres ahead of it.
constexpr float CutterLocatorAhead = 3.2f;
// The orbit camera starts from behind the tractor's left (degrees from its
// heading), so that the tool and what stands before it show beside the
// cab.
constexpr float CutterCameraTurn = 40.0f - 180.0f;
// Per wheel: the four hold the tractor on a slope of about 25 degrees.
constexpr float IdleBrakeTorque = 60.0f;
// Per driven wheel: the two rear wheels take the tractor up the valley's
// slopes (22 degrees where the trucks go); the default gear's 35 held it
// below 8.
constexpr float DriveTorque = 140.0f;
// The boom's pivot on the chassis and the saw at its end.
const TVector BoomPivot(0.0f, 0.6f, -1.7f, 1.0f);
const TVector SawOnBoom(0.0f, -0.25f, -1.6f, 1.0f);

// The boom's reach (metres) and the saw's turn (degrees) at a frame of the
// cut: the boom pushes out from 125, holds, and draws back by 460.
TAnimationKey BoomKey(int frame)
{
    float reach = 0.0f;
    if (frame > 125 && frame < 200)
        reach = 0.7f * (frame - 125) / 75.0f;
    else if (frame >= 200 && frame < 370)
        reach = 0.7f;
    else if (frame >= 370 && frame < 460)
        reach = 0.7f * (460 - frame) / 90.0f;
    return RotationKey(0.0f, 0.0f, 0.0f, TVector(BoomPivot.x, BoomPivot.y, BoomPivot.z - reach, 1.0f));
}

TAnimationKey CutterSawKey(int frame)
{
    const float turn = frame > 125 && frame < 460 ? std::fmod(frame * 37.0f, 360.0f) : 0.0f;
    return RotationKey(0.0f, turn, 0.0f, SawOnBoom);
}

} // namespace

bool TLevelBuilder::_Cutter(const TLevelStatement& statement, TContentError& error)
{
    cutter = std::make_unique<TLevelCutter>();
    return _TractorStatement(statement, "Cutter", *cutter, cutterSounds, error);
}

void TLevelBuilder::UseCutterSounds(TGameSound* sounds)
{
    cutterSounds = sounds;
}

bool TLevelBuilder::_MakeCutter(TContentError& error)
{
    if (!cutter)
        return true;
    TLevelCutter& c = *cutter;
    const auto fail = [&](const std::string& text) { return FailContent(error, c.file, c.line, text); };
    if (!g_VehicleManager || !g_SkeletonManager || !g_AnimationManager || !g_ParticleManager || !g_InputManager)
        return fail("the program lacks a manager the cutter needs");
    if (nodeCount + 24 > MaxNodes)
        return fail("more than 4096 nodes");

    if (!_MakeTractor(c, {"Cutter", "Cutter", "MeshData_level_cutter"}, error))
        return false;
    // The engine brakes hard enough to hold the tractor where it stands on
    // the valley's slopes while no key is pressed: a level starts with the
    // handbrake off, for the driver to set.
    c.source.drive.idleBrakeTorque = IdleBrakeTorque;
    c.source.drive.aGear[0].torque = DriveTorque;
    c.parked = false;
    const int chassis = c.chassisNode;
    TPart blade{{}, "steel"}, boom{{}, "paint"};
    const float arm[3] = {0.25f, 0.25f, 1.6f}, armAt[3] = {0.0f, -0.125f, -0.8f};
    boom.geometry.AddBox(arm, armAt);
    meshes.push_back({"MeshData_level_cutter_boom", {boom}});
    blade.geometry.AddCylinder(0.5f, 0.05f, -0.025f, 16);
    meshes.push_back({"MeshData_level_cutter_saw", {blade}});
    const auto child = [&](const char* name, int parent, const TMatrix& local) {
        return _AddChild(name, parent, local);
    };
    // Only the parts the game finds by name take one of the image's few
    // user ids.
    const auto named = [&](const char* name, int parent, const TMatrix& local) {
        return _NamedChild(name, parent, local);
    };

    // The tool, the driver and his lamp, the exhaust.
    const float locatorHeight = 1.0f - TractorRestHeight;
    const int locator = named("Cutter_locator", chassis, TurnedAt(0.0f, locatorHeight, -CutterLocatorAhead));
    const int player = named("Cutter_player", chassis, At(0.0f, 0.9f, 0.6f));
    const int spot = named("Cutter_spotLight", chassis, TurnedAt(0.0f, 2.35f, 0.0f));
    const int exhaust = named("ExhaustParticles", chassis, At(0.35f, 2.35f, -1.2f));
    _MakeDriver("MeshData_level_cutter", player, spot);

    // The tool's skeleton: the boom on the chassis, the saw at its end;
    // its nodes hang right under the skeleton's node, which drives them.
    const int rig = child("TractorCutter", chassis, TMatrix(1.0f));
    const int boomNode = child("TractorCutter_Boom", rig, At(BoomPivot.x, BoomPivot.y, BoomPivot.z));
    TMatrix sawRest = At(BoomPivot.x + SawOnBoom.x, BoomPivot.y + SawOnBoom.y, BoomPivot.z + SawOnBoom.z);
    const int sawNode = child("TractorCutter_Saw", rig, sawRest);
    _Draw("MeshData_level_cutter_boom", boomNode);
    _Draw("MeshData_level_cutter_saw", sawNode);
    // Saw chips fly from the blade while it cuts; hidden until then.
    const int chips = named("Particles", sawNode, TMatrix(1.0f));
    nodes[chips].Enable(TNode::Off, TNode::Own);

    TSkeletonPose* posePlace = nullptr;
    TSkeleton* skeletonPlace = rigs->AddSkeleton(&posePlace);
    TSkeletonData* skeletonDataPlace = rigs->AddSkeletonData();
    TAnimation* animationPlace = rigs->AddAnimations(1);
    TAnimationData* animationDataPlace = rigs->AddAnimationData(1);
    if (!skeletonPlace || !skeletonDataPlace || !animationPlace || !animationDataPlace)
        return fail("more skeletons or animations than a level holds");
    TSkeleton& skeleton = *skeletonPlace;
    TSkeletonPose& pose = *posePlace;
    TSkeletonData& skeletonData = *skeletonDataPlace;
    TAnimation& animation = *animationPlace;
    TAnimationData& animationData = *animationDataPlace;
    std::string fault;
    const std::vector<TBoneSource> bones = {
        {"Root", -1, TMatrix(1.0f)},
        {"Boom", 0, At(BoomPivot.x, BoomPivot.y, BoomPivot.z)},
        {"Saw", 1, At(SawOnBoom.x, SawOnBoom.y, SawOnBoom.z)},
    };
    if (!FillSkeletonData("TractorCutter_Skeleton", bones, skeletonData, fault))
        return fail(fault);
    std::vector<std::vector<TAnimationKey>> tracks(3);
    for (int f = 0; f <= TLevelCutter::CutFrames; ++f)
    {
        tracks[0].push_back(RotationKey(0.0f, 0.0f, 0.0f, TVector(0.0f, 0.0f, 0.0f, 1.0f)));
        tracks[1].push_back(BoomKey(f));
        tracks[2].push_back(CutterSawKey(f));
    }
    if (!FillAnimationData("TractorCutter_AnimCut", TLevelCutter::CutFrames, {"Root", "Boom", "Saw"}, tracks,
                           repository, animationData, fault))
        return fail(fault);
    pose.boneCount = static_cast<int32_t>(bones.size());
    pose.pSkeleton = &skeleton;
    skeleton.pNode = &nodes[rig];
    nodes[rig].AddObject(&skeleton);
    skeleton.pSkeletonData = &skeletonData;
    skeleton.pSkeletonPose = &pose;
    skeleton.rootKey = RotationKey(0.0f, 0.0f, 0.0f, TVector(0.0f, 0.0f, 0.0f, 1.0f));
    skeleton.nodeMap.Insert({1, &nodes[boomNode]});
    skeleton.nodeMap.Insert({2, &nodes[sawNode]});
    ClearUnusedSlots(skeleton);
    // The one layer: animation slot 0 into the result register, stopped at
    // its start.
    skeleton.function.aAnimation[0] = &animation;
    skeleton.AddAnimationBlend(TSkeleton::RegisterBase, 0);
    animation.pSkeleton = &skeleton;
    animation.pAnimationData = &animationData;
    animation.rate = 30.0f;
    animation.SetTime(0.0f);
    for (int b = 0; b < 3; ++b)
        animation.boneMap[b] = static_cast<uint8_t>(b);
    rigs->SetArrays();
    for (TResource* resource : {static_cast<TResource*>(&skeletonData), static_cast<TResource*>(&animationData)})
        g_Cluster->AddUserId(resource->name, g_Cluster->GetHandle(resource));

    // Emitters first: making one may move the others.
    TParticleEmitterData* chipData = MakeEmitter("Cutter_Chips", "level.chips", true);
    TParticleEmitterData* smokeData = MakeEmitter("Cutter_Exhaust", "level.smoke", false);
    chipData = g_ParticleManager->GetEmitterData(g_ParticleManager->GetEmitterDataCount() - 2);
    if (!_AttachParticles(chips, chipData) || !_AttachParticles(exhaust, smokeData))
        return fail("more than 4096 nodes");

    // The game logic's cutter.
    c.cutter.initialized = 1;
    c.cutter.pCutterLocator = &nodes[locator];
    c.cutter.pCutterSkeleton = &skeleton;
    c.cutter.pAniCutting = &animation;
    c.cutter.pSpotLight = &nodes[spot];
    c.cutter.pPlayer = &nodes[player];
    c.cutter.pParticles = &nodes[chips];
    c.cutter.pExhaustParticle = &nodes[exhaust];
    g_GameLogicManager->SetArray(TCutter::TypeId, &c.cutter, 1);
    return _MakeOrbitCamera(c, "Cutter_Orbit_Camera", TGameLogicManager::MachineCutter, CutterCameraTurn, error);
}

void TLevelBuilder::_LinkCutter()
{
    if (!cutter)
        return;
    TLevelCutter& c = *cutter;
    ClearAddresses(*c.source.body);
    TGameVehicle& record = _LinkMachine(c, TGameLogicManager::MachineCutter, c.cutter.pSpotLight, c.cutter.pPlayer,
                                        c.cutter.pExhaustParticle);
    record.pParticles = c.cutter.pParticles;
    record.pCutter = &c.cutter;
}
