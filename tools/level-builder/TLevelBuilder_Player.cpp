// The level's players on foot: 16 records, one per multiplayer player id,
// each a capsule body (hidden until the player steps out) with his camera at
// eye height and his chainsaw before him, whose skeleton plays the sawing
// animation, throws sawdust and carries the blade's ray locator; and the
// orbit camera "Player_Orbit_Camera" that watches a felled tree from above.
#include "tools/level-builder/LevelPlayers.h"
#include "tools/level-builder/LevelRigs.h"
#include "tools/level-builder/TLevelBuilder.h"
#include "tools/content/ZeroedRecords.h"

#include "core/cluster/TCluster.h"
#include "ageia/TNxDynamicsBody.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "engine/input/TInputManager.h"
#include "engine/particle/TParticleEmitterData.h"
#include "engine/particle/TParticleManager.h"
#include "engine/render/animation/TAnimationManager.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/animation/TSkeletonManager.h"
#include "engine/render/materials/TTextureManager.h"
#include "game/logic/TGameLogicManager.h"
#include "tools/content/SkeletonContent.h"
#include "tools/content/SpectatorContent.h"

#include <cmath>
#include <string>

namespace {

using namespace LevelMachine;

// The capsule: its radius and the length of its middle; resting on the
// ground its centre stands at half its height.
constexpr float CapsuleRadius = 0.3f;
constexpr float CapsuleMiddle = 1.1f;
constexpr float CapsuleHalfHeight = CapsuleRadius + 0.5f * CapsuleMiddle;
constexpr float PlayerBodyMass = 3.0f;
// The eye 1.6 above the ground; the saw before him, below his eye.
const TVector EyeAt(0.0f, 1.6f - CapsuleHalfHeight, 0.0f, 1.0f);
const TVector SawAt(0.3f, 1.2f - CapsuleHalfHeight, 0.9f, 1.0f);
// The blade's tip, where the cut ray starts, and the sawdust.
constexpr float BladeLength = 0.35f;
// The records stand apart in a row from the statement's place.
constexpr float RecordSpacing = 2.0f;
// The three cuts of the sawing animation, in frames: the saw pushes
// towards the trunk, sweeping across it, at a height of its own.
struct TCut
{
    int from;
    int until;
    float height;
};
constexpr TCut Cuts[] = {{62, 180, 0.0f}, {290, 440, -0.15f}, {600, 790, -0.05f}};
constexpr float SawPush = 1.3f;
constexpr float SawSweep = 0.12f;
constexpr int RampFrames = 20;
// Behind and above the felled tree, each farther out.
const char* const ViewPresets = "0,4,-14 0,3,-10 0,6,-20";

TAnimationKey PlayerSawKey(int frame)
{
    TVector at = SawAt;
    for (const TCut& cut : Cuts)
    {
        if (frame <= cut.from - RampFrames || frame >= cut.until + RampFrames)
            continue;
        const float in = std::min(1.0f, static_cast<float>(frame - (cut.from - RampFrames)) / RampFrames);
        const float out = std::min(1.0f, static_cast<float>(cut.until + RampFrames - frame) / RampFrames);
        const float reach = std::min(in, out);
        at = TVector(SawAt.x + reach * SawSweep * std::sin(frame * 0.2f), SawAt.y + reach * cut.height,
                     SawAt.z + reach * SawPush, 1.0f);
    }
    return RotationKey(0.0f, 0.0f, 0.0f, at);
}

} // namespace

bool TLevelBuilder::_Player(const TLevelStatement& statement, TContentError& error)
{
    if (!_Name(statement, "player", error))
        return false;
    players = std::make_unique<TLevelPlayers>();
    players->file = statement.file;
    players->line = statement.line;
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    statement.Vector("position", zero, players->position);
    players->view.file = statement.file;
    players->view.line = statement.line;
    ParsePresets(ViewPresets, players->view.presets);
    return true;
}

bool TLevelBuilder::_MakePlayers(TContentError& error)
{
    if (!players)
        return true;
    TLevelPlayers& p = *players;
    const auto fail = [&](const std::string& text) { return FailContent(error, p.file, p.line, text); };
    if (!g_SkeletonManager || !g_AnimationManager || !g_ParticleManager || !g_InputManager || !g_TextureManager)
        return fail("the program lacks a manager the players need");
    if (nodeCount + 8 * TLevelPlayers::Count + 4 > MaxNodes)
        return fail("more than 4096 nodes");

    // The chainsaw's mesh: its motor and its blade ahead of it.
    TPart motor{{}, "paint"}, blade{{}, "steel"};
    const float motorHalf[3] = {0.08f, 0.1f, 0.15f}, motorAt[3] = {0.0f, 0.0f, 0.0f};
    motor.geometry.AddBox(motorHalf, motorAt);
    const float bladeHalf[3] = {0.015f, 0.04f, 0.5f * BladeLength}, bladeAt[3] = {0.0f, 0.0f, 0.15f + 0.5f * BladeLength};
    blade.geometry.AddBox(bladeHalf, bladeAt);
    meshes.push_back({"MeshData_level_chainsaw", {motor, blade}});

    // The saw's rig, shared by every player's skeleton and animation.
    TSkeletonData* skeletonData = rigs->AddSkeletonData();
    TAnimationData* animationData = rigs->AddAnimationData(1);
    if (!skeletonData || !animationData)
        return fail("more skeletons or animations than a level holds");
    const std::vector<TBoneSource> bones = {
        {"Root", -1, TMatrix(1.0f)},
        {"Saw", 0, At(SawAt.x, SawAt.y, SawAt.z)},
    };
    std::string fault;
    if (!FillSkeletonData("Player_Skeleton", bones, *skeletonData, fault))
        return fail(fault);
    std::vector<std::vector<TAnimationKey>> tracks(2);
    for (int f = 0; f <= TLevelPlayers::SawFrames; ++f)
    {
        tracks[0].push_back(RotationKey(0.0f, 0.0f, 0.0f, TVector(0.0f, 0.0f, 0.0f, 1.0f)));
        tracks[1].push_back(PlayerSawKey(f));
    }
    if (!FillAnimationData("Player_AnimSaw", TLevelPlayers::SawFrames, {"Root", "Saw"}, tracks, repository,
                           *animationData, fault))
        return fail(fault);

    // Emitters first: making one may move the others.
    MakeEmitter("Player_Sawdust", "level.chips", true);
    p.records = ZeroedArray<TFPPlayer>(TLevelPlayers::Count);
    for (int i = 0; i < TLevelPlayers::Count; ++i)
        if (!_MakePlayer(i, error))
            return false;
    rigs->SetArrays();
    g_Cluster->AddUserId(skeletonData->name, g_Cluster->GetHandle(skeletonData));
    g_Cluster->AddUserId(animationData->name, g_Cluster->GetHandle(animationData));
    g_GameLogicManager->SetArray(TFPPlayer::TypeId, p.records.get(), TLevelPlayers::Count);

    const float origin[3] = {0.0f, 0.0f, 0.0f};
    p.view.chassisNode = _AddNode("Player_View", origin, 0.0f, false);
    if (p.view.chassisNode < 0)
        return fail("more than 4096 nodes");
    if (!_MakeOrbitCamera(p.view, TFPPlayer::OrbitCameraName, TGameLogicManager::ViewPlayerOrbit, 0.0f, error))
        return false;
    for (int i = 0; i < TLevelPlayers::Count; ++i)
        p.records[i].pOrbitCamera = &orbits->cameras[p.view.orbitIndex];
    return true;
}

bool TLevelBuilder::_MakePlayer(int index, TContentError& error)
{
    TLevelPlayers& p = *players;
    const auto fail = [&](const std::string& text) { return FailContent(error, p.file, p.line, text); };
    TFPPlayer& record = p.records[index];
    const std::string name = "Player_" + std::to_string(index);
    const float x = p.position[0] + RecordSpacing * index, z = p.position[2];
    const float at[3] = {x, p.position[1] + terrain.HeightAt(x, z) + CapsuleHalfHeight, z};
    const int root = _AddNode(name, at, 0.0f, false);
    if (root < 0)
        return fail("more than 4096 nodes");
    TDynamicsBody* body = _AddBody(root, CapsuleRadius, CapsuleMiddle, 0.0f, true, TDynamicsGeometry::KindCapsule);
    if (!body)
        return fail("the program has no dynamics scene");
    body->SetMass(PlayerBodyMass);
    // Upright whatever the ground does to it. The engine's flag words set
    // the frozen axes only together with the frozen position, so the
    // description the actor is made from takes the rotation's alone.
    static_cast<TNxDynamicsBody*>(body)->bodyDescription.flags |= NX_BF_FROZEN_ROT;

    const int eye = _AddChild(name + "_Eye", root, At(EyeAt.x, EyeAt.y, EyeAt.z));
    const int saw = _AddChild(name + "_Motorka", root, TMatrix(1.0f));
    const int rig = _AddChild(name + "_Rig", saw, TMatrix(1.0f));
    const int sawBone = _AddChild(name + "_Saw", rig, At(SawAt.x, SawAt.y, SawAt.z));
    const int locator = _AddChild(name + "_RayLine", sawBone, At(0.0f, 0.0f, 0.15f + BladeLength));
    const int dust = _AddChild(name + "_Sawdust", sawBone, At(0.0f, 0.0f, 0.15f + BladeLength));
    if (eye < 0 || saw < 0 || rig < 0 || sawBone < 0 || locator < 0 || dust < 0)
        return fail("more than 4096 nodes");
    _Draw("MeshData_level_chainsaw", sawBone);
    nodes[dust].Enable(TNode::Off, TNode::Own);
    if (!_AttachParticles(dust, g_ParticleManager->GetEmitterData(g_ParticleManager->GetEmitterDataCount() - 1)))
        return fail("more than 4096 nodes");
    if (!AddLensCamera(nodes[eye]))
        return fail("the program has no camera manager");
    p.eyeNodes[index] = eye;

    TSkeletonPose* pose = nullptr;
    TSkeleton* skeleton = rigs->AddSkeleton(&pose);
    TAnimation* animation = rigs->AddAnimations(1);
    if (!skeleton || !animation)
        return fail("more skeletons or animations than a level holds");
    TSkeletonData* skeletonData = &rigs->skeletonData[rigs->skeletonDataCount - 1];
    // The sawing animation, stopped at its start.
    WireTwoBoneRig({skeleton, pose, skeletonData, animation, &rigs->animationData[rigs->animationDataCount - 1],
                    &nodes[rig], &nodes[sawBone]},
                   60.0f);

    record.initialized = 1;
    record.pBody = body;
    record.pMotorkaNode = &nodes[saw];
    record.pPlayerSkeleton = skeleton;
    record.pAniCutting = animation;
    record.pParticles = &nodes[dust];
    record.pRayLineLocator = &nodes[locator];
    record.pRayLineTexture = g_TextureManager->FindTexture(TName("level.cutline"));
    // Hidden until he steps out.
    nodes[root].Enable(TNode::Off, TNode::Own);
    return true;
}

void TLevelBuilder::_LinkPlayers()
{
    if (!players)
        return;
    TLevelPlayers& p = *players;
    for (int i = 0; i < TLevelPlayers::Count; ++i)
    {
        ClearAddresses(*p.records[i].pBody);
        // Cameras made later may have moved the players'.
        for (int c = 0; c < g_CameraManager->GetCameraCount(); ++c)
            if (g_CameraManager->GetCamera(c)->pNode == &nodes[p.eyeNodes[i]])
                p.records[i].pCamera = g_CameraManager->GetCamera(c);
    }
    _LinkOrbitCamera(p.view);
}
