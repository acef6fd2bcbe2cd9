// The level's cutter (machine 0): a wheeled tractor with a saw on a boom at
// its front. Its node "Cutter" carries the chassis mesh, the body with its
// box and four wheel shapes and the vehicle "Cutter"; below it hang the
// tool's locator, the driver, his lamp, the exhaust, the lights, the tool's
// skeleton with its cut animation and the orbit camera. The tractor faces
// its node's -z, the way the orbit camera's heading lock looks.
#include "tools/level-builder/LevelCutter.h"
#include "tools/level-builder/LevelMachine.h"
#include "tools/level-builder/TLevelBuilder.h"

#include "platform/physx/NxWheelShape.h"
#include "ageia/TNxDynamicsBody.h"
#include "ageia/TNxDynamicsGeometry.h"
#include "core/cluster/TCluster.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "engine/dynamics/TDynamicsManager.h"
#include "engine/input/TInputManager.h"
#include "engine/particle/TParticleEmitterData.h"
#include "engine/particle/TParticleManager.h"
#include "engine/render/TAnimationManager.h"
#include "engine/render/TCamera.h"
#include "engine/render/TCameraManager.h"
#include "engine/render/TSkeletonManager.h"
#include "engine/render/TTextureManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameVehicle.h"
#include "qgame/sound/TGameSound.h"
#include "qgame/vehicles/TVehicleManager.h"
#include "tools/content/SkeletonContent.h"
#include "tools/content/SpectatorContent.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <sstream>

namespace {

using namespace LevelMachine;

constexpr float WheelRadius = 0.55f;
constexpr float WheelWidth = 0.45f;
constexpr float WheelTravel = 0.3f;
// The tractor's mass, its springs and the wheels' inverse inertia: heavy
// wheels let the handbrake hold the tractor on a slope.
constexpr float BodyMass = 100.0f;
constexpr float Spring = 2000.0f;
constexpr float Damper = 200.0f;
constexpr float InverseWheelMass = 0.02f;
// Per wheel: the four hold the tractor on a slope of about 25 degrees.
constexpr float IdleBrakeTorque = 60.0f;
// The axles' height over the ground at rest, where each spring carries a
// quarter of the weight.
constexpr float RestHeight = WheelTravel + WheelRadius - BodyMass * 9.8f / 4.0f / Spring;
// Wheel hubs: x to either side, z ahead (-) and behind.
constexpr float WheelX = 1.05f;
constexpr float WheelZ = 1.2f;
// The tool's locator, in front of the saw at one metre above the ground:
// a tree stands in position 0.8 to 1.4 metres ahead of it.
constexpr float LocatorHeight = 1.0f - RestHeight;
constexpr float LocatorAhead = 3.2f;
// The boom's pivot on the chassis and the saw at its end.
const TVector BoomPivot(0.0f, 0.6f, -1.7f, 1.0f);
const TVector SawOnBoom(0.0f, -0.25f, -1.6f, 1.0f);
// The orbit camera starts looking down at this pitch, from behind the
// tractor's left (degrees), so that the tool and what stands before it
// show beside the cab.
constexpr float CameraPitch = 25.0f;
constexpr float CameraYaw = 40.0f;
constexpr float Degrees = 3.14159265358979f / 180.0f;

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

TAnimationKey SawKey(int frame)
{
    const float turn = frame > 125 && frame < 460 ? std::fmod(frame * 37.0f, 360.0f) : 0.0f;
    return RotationKey(0.0f, turn, 0.0f, SawOnBoom);
}

} // namespace

bool TLevelBuilder::_Cutter(const TLevelStatement& statement, TContentError& error)
{
    if (!_Name(statement, "Cutter", error))
        return false;
    cutter = std::make_unique<TLevelCutter>();
    cutter->file = statement.file;
    cutter->line = statement.line;
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    statement.Vector("position", zero, cutter->position);
    cutter->yaw = static_cast<float>(statement.Real("yaw", 0.0));
    if (!std::isfinite(cutter->yaw))
        return FailContent(error, statement.file, statement.line,
                           "bad value '" + statement.Find("yaw")->text + "' for 'yaw'");
    // Behind the tractor (the camera looks along its own +z), each farther
    // out and higher.
    const std::string presets = statement.Text("presets", "0,2,-16 0,1.5,-10 0,3,-24");
    if (!ParsePresets(presets, cutter->presets))
        return FailContent(error, statement.file, statement.line, "bad value '" + presets + "' for 'presets'");
    if (cutter->presets.size() > static_cast<size_t>(TLevelCutter::MaxPresets))
        return FailContent(error, statement.file, statement.line,
                           std::to_string(cutter->presets.size()) + " camera presets (at most 4)");
    return true;
}

TMatrix TLevelBuilder::_OnGround(const float position[3], float yaw, float halfWidth, float halfLength,
                                 float restHeight) const
{
    // The ground under the middle of each axle and of each side.
    const auto ground = [&](float x, float z) {
        const float wx = position[0] + std::cos(yaw) * x + std::sin(yaw) * z;
        const float wz = position[2] - std::sin(yaw) * x + std::cos(yaw) * z;
        return TVector(wx, position[1] + terrain.HeightAt(wx, wz), wz, 1.0f);
    };
    const auto mid = [](const TVector& a, const TVector& b) {
        return TVector((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2, 1.0f);
    };
    const TVector frontLeft = ground(halfWidth, -halfLength), frontRight = ground(-halfWidth, -halfLength);
    const TVector rearLeft = ground(halfWidth, halfLength), rearRight = ground(-halfWidth, halfLength);
    const TVector front = mid(frontLeft, frontRight), rear = mid(rearLeft, rearRight);
    const TVector left = mid(frontLeft, rearLeft), right = mid(frontRight, rearRight);
    TVector z(rear.x - front.x, rear.y - front.y, rear.z - front.z, 0.0f);
    TVector x(left.x - right.x, left.y - right.y, left.z - right.z, 0.0f);
    z = TVector::Multiply(z, 1.0f / TVector::Length(z));
    TVector y = TVector::Cross(z, x);
    y = TVector::Multiply(y, 1.0f / TVector::Length(y));
    x = TVector::Cross(y, z);
    x.w = y.w = z.w = 0.0f;
    const TVector centre = mid(front, rear);
    TMatrix m(1.0f);
    m.SetRow(0, x);
    m.SetRow(1, y);
    m.SetRow(2, z);
    m.SetRow(3, TVector(centre.x + y.x * restHeight, centre.y + y.y * restHeight, centre.z + y.z * restHeight, 1.0f));
    return m;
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

    // The chassis at rest on its springs, tilted with the ground under its
    // wheels, so that it starts still.
    const float yaw = c.yaw * Degrees;
    const float at[3] = {c.position[0], c.position[1], c.position[2]};
    const int chassis = _AddNode("Cutter", at, yaw);
    if (chassis >= 0)
        nodes[chassis].localMatrix = nodes[chassis].worldMatrix = _OnGround(at, yaw, WheelX, WheelZ, RestHeight);
    c.chassisNode = chassis;
    // Only the parts the game finds by name take one of the image's few
    // user ids.
    const auto child = [&](const char* name, int parent, const TMatrix& local) {
        return _AddChild(name, parent, local);
    };
    const auto named = [&](const char* name, int parent, const TMatrix& local) {
        const int node = _AddChild(name, parent, local);
        g_Cluster->AddUserId(nodes[node].name, g_Cluster->GetHandle(&nodes[node]));
        return node;
    };

    // The tractor's parts: body, cab and bonnet, the exhaust pipe.
    TPart frame{{}, "paint"}, cab{{}, "steel"}, tyre{{}, "tyre"}, blade{{}, "steel"}, boom{{}, "paint"};
    const float bodySize[3] = {1.8f, 0.7f, 3.4f}, bodyAt[3] = {0.0f, 0.1f, 0.0f};
    frame.geometry.AddBox(bodySize, bodyAt);
    const float bonnet[3] = {1.0f, 0.6f, 1.4f}, bonnetAt[3] = {0.0f, 0.8f, -0.9f};
    frame.geometry.AddBox(bonnet, bonnetAt);
    const float cabSize[3] = {1.4f, 1.5f, 1.4f}, cabAt[3] = {0.0f, 0.8f, 0.6f};
    cab.geometry.AddBox(cabSize, cabAt);
    const float pipe[3] = {0.12f, 0.9f, 0.12f}, pipeAt[3] = {0.35f, 1.4f, -1.2f};
    cab.geometry.AddBox(pipe, pipeAt);
    meshes.push_back({"MeshData_level_cutter", {frame, cab}});
    _Draw("MeshData_level_cutter", chassis);
    tyre.geometry.AddCylinder(WheelRadius, WheelWidth, -WheelWidth / 2, 12);
    meshes.push_back({"MeshData_level_cutter_wheel", {{LaidAlongX(tyre.geometry), "tyre"}}});
    const float arm[3] = {0.25f, 0.25f, 1.6f}, armAt[3] = {0.0f, -0.125f, -0.8f};
    boom.geometry.AddBox(arm, armAt);
    meshes.push_back({"MeshData_level_cutter_boom", {boom}});
    blade.geometry.AddCylinder(0.5f, 0.05f, -0.025f, 16);
    meshes.push_back({"MeshData_level_cutter_saw", {blade}});

    // The body: a box over four wheels; the wheel shapes turn half round
    // so that their forward (their +z) is the tractor's.
    TDynamicsBody* body = g_DynamicsManager->CreateBody(&nodes[chassis]);
    if (!body)
        return fail("the dynamics manager made no body for the cutter");
    body->SetMass(BodyMass);
    TDynamicsGeometry* box = body->__CreateGeometry(&nodes[chassis], TDynamicsGeometry::KindBox);
    box->SetSize(TVector(0.9f, 0.35f, 1.7f, 1.0f));
    box->SetGroupsMask(1);
    static_cast<NxShapeDesc*>(box->GetShapeDesc(0))->localPose.t = NxVec3(0.0f, 0.45f, 0.0f);
    TVehicleSource source;
    source.name = "Cutter";
    source.node = &nodes[chassis];
    source.body = body;
    source.line = c.line;
    for (int w = 0; w < 4; ++w)
    {
        const float x = w % 2 == 0 ? WheelX : -WheelX, z = w < 2 ? -WheelZ : WheelZ;
        const int hub = child(("Cutter_Wheel" + std::to_string(w + 1)).c_str(), chassis, At(x, 0.0f, z));
        _Draw("MeshData_level_cutter_wheel", hub);
        TDynamicsGeometry* wheel = body->__CreateGeometry(&nodes[hub], TDynamicsGeometry::KindWheel);
        wheel->SetSize(TVector(WheelRadius, WheelTravel, 0.0f, 1.0f));
        wheel->SetGroupsMask(1);
        auto* shape = static_cast<NxWheelShapeDesc*>(wheel->GetShapeDesc(0));
        shape->localPose.t = NxVec3(x, 0.0f, z);
        shape->localPose.M.m[0][0] = shape->localPose.M.m[2][2] = -1.0f;
        shape->suspensionTravel = WheelTravel;
        shape->suspension.spring = Spring;
        shape->suspension.damper = Damper;
        shape->inverseWheelMass = InverseWheelMass;
        // Braked from the start, until the vehicle's first step sets the
        // idle brake.
        shape->brakeTorque = source.drive.handbrakeTorque;
        // Front wheels steer, rear wheels drive, all four brake.
        const uint32_t flags = (w < 2 ? TVehicleWheel::Steered : TVehicleWheel::Driven) | TVehicleWheel::Braked;
        source.wheels.push_back({wheel, flags, 1.0f, 1.0f, 1.0f});
    }

    // The lamps, off until the vehicle switches them on: two head lamps,
    // two stop lamps, one reversing lamp.
    const struct
    {
        const char* name;
        float x, y, z;
        bool front;
        std::vector<TLight*>* list;
        TVector colour;
    } lamps[] = {
        {"Cutter_FrontLight1", 0.6f, 0.9f, -1.75f, true, &source.frontLights, TVector(1.0f, 0.95f, 0.8f, 1.0f)},
        {"Cutter_FrontLight2", -0.6f, 0.9f, -1.75f, true, &source.frontLights, TVector(1.0f, 0.95f, 0.8f, 1.0f)},
        {"Cutter_StopLight1", 0.7f, 0.7f, 1.75f, false, &source.stopLights, TVector(1.0f, 0.1f, 0.05f, 1.0f)},
        {"Cutter_StopLight2", -0.7f, 0.7f, 1.75f, false, &source.stopLights, TVector(1.0f, 0.1f, 0.05f, 1.0f)},
        {"Cutter_ReverseLight", 0.0f, 0.7f, 1.75f, false, &source.reverseLights, TVector(1.0f, 1.0f, 1.0f, 1.0f)},
    };
    for (const auto& lamp : lamps)
    {
        const int node = child(lamp.name, chassis, lamp.front ? TurnedAt(lamp.x, lamp.y, lamp.z) : At(lamp.x, lamp.y, lamp.z));
        // Off before the light joins: a light counts in its set while its
        // node is enabled.
        nodes[node].Enable(0, 0);
        TLight* light = _AddLight(node);
        if (!light)
            return fail("more than 16 lights");
        light->kind = lamp.front ? TLight::KindSpot : TLight::KindPoint;
        light->colors[0] = lamp.colour;
        light->cone[0] = 20.0f;
        light->cone[1] = 35.0f;
        lamp.list->push_back(light);
    }
    source.drive.maxForwardSpeed = 15.0f;
    // The engine brakes hard enough to hold the tractor where it stands on
    // the valley's slopes while no key is pressed: a level starts with the
    // handbrake off, for the driver to set.
    source.drive.idleBrakeTorque = IdleBrakeTorque;
    if (!BuildVehicles(c.file, {source}, c.vehicle, error))
        return false;
    TVehicle& vehicle = c.vehicle.vehicles[0];
    // The engine and brake sounds at the tractor.
    if (cutterSounds)
    {
        for (int i = 0; i < TVehicleSound::SoundCount; ++i)
        {
            vehicle.sound.aSound[i] = &cutterSounds[i];
            cutterSounds[i].pNode = &nodes[chassis];
        }
        vehicle.sound.enabled = 1;
    }

    // The tool, the driver and his lamp, the exhaust.
    const int locator = named("Cutter_locator", chassis, TurnedAt(0.0f, LocatorHeight, -LocatorAhead));
    const int player = named("Cutter_player", chassis, At(0.0f, 0.9f, 0.6f));
    const int spot = named("Cutter_spotLight", chassis, TurnedAt(0.0f, 2.35f, 0.0f));
    const int exhaust = named("ExhaustParticles", chassis, At(0.35f, 2.35f, -1.2f));
    TPart driver{{}, "cloth"}, lampBox{{}, "steel"};
    const float torso[3] = {0.5f, 0.7f, 0.3f}, torsoAt[3] = {0.0f, 0.0f, 0.0f};
    driver.geometry.AddBox(torso, torsoAt);
    const float head[3] = {0.25f, 0.25f, 0.25f}, headAt[3] = {0.0f, 0.75f, 0.0f};
    driver.geometry.AddBox(head, headAt);
    meshes.push_back({"MeshData_level_cutter_driver", {driver}});
    _Draw("MeshData_level_cutter_driver", player);
    const float lampSize[3] = {0.3f, 0.2f, 0.2f}, lampAt[3] = {0.0f, 0.0f, 0.0f};
    lampBox.geometry.AddBox(lampSize, lampAt);
    meshes.push_back({"MeshData_level_cutter_lamp", {lampBox}});
    _Draw("MeshData_level_cutter_lamp", spot);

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
    nodes[chips].Enable(0, 0);

    std::string fault;
    const std::vector<TBoneSource> bones = {
        {"Root", -1, TMatrix(1.0f)},
        {"Boom", 0, At(BoomPivot.x, BoomPivot.y, BoomPivot.z)},
        {"Saw", 1, At(SawOnBoom.x, SawOnBoom.y, SawOnBoom.z)},
    };
    if (!FillSkeletonData("TractorCutter_Skeleton", bones, c.skeletonData, fault))
        return fail(fault);
    std::vector<std::vector<TAnimationKey>> tracks(3);
    for (int f = 0; f <= TLevelCutter::CutFrames; ++f)
    {
        tracks[0].push_back(RotationKey(0.0f, 0.0f, 0.0f, TVector(0.0f, 0.0f, 0.0f, 1.0f)));
        tracks[1].push_back(BoomKey(f));
        tracks[2].push_back(SawKey(f));
    }
    if (!FillAnimationData("TractorCutter_AnimCut", TLevelCutter::CutFrames, {"Root", "Boom", "Saw"}, tracks,
                           repository, c.animationData, fault))
        return fail(fault);
    c.pose.boneCount = static_cast<int32_t>(bones.size());
    c.pose.pSkeleton = &c.skeleton;
    c.skeleton.pNode = &nodes[rig];
    nodes[rig].AddObject(&c.skeleton);
    c.skeleton.pSkeletonData = &c.skeletonData;
    c.skeleton.pSkeletonPose = &c.pose;
    c.skeleton.rootKey = RotationKey(0.0f, 0.0f, 0.0f, TVector(0.0f, 0.0f, 0.0f, 1.0f));
    c.skeleton.nodeMap.Insert({1, &nodes[boomNode]});
    c.skeleton.nodeMap.Insert({2, &nodes[sawNode]});
    ClearUnusedSlots(c.skeleton);
    // The one layer: animation slot 0 into the result register, stopped at
    // its start.
    c.skeleton.function.aAnimation[0] = &c.animation;
    c.skeleton.AddAnimationBlend(TSkeleton::RegisterBase, 0);
    c.animation.pSkeleton = &c.skeleton;
    c.animation.pAnimationData = &c.animationData;
    c.animation.rate = 30.0f;
    c.animation.SetTime(0.0f);
    for (int b = 0; b < 3; ++b)
        c.animation.boneMap[b] = static_cast<uint8_t>(b);
    g_SkeletonManager->SetArray(TSkeletonData::TypeId, &c.skeletonData, 1);
    g_SkeletonManager->SetArray(TSkeletonPose::TypeId, &c.pose, 1);
    g_SkeletonManager->SetArray(TSkeleton::TypeId, &c.skeleton, 1);
    g_AnimationManager->SetArray(TAnimationData::TypeId, &c.animationData, 1);
    g_AnimationManager->SetArray(TAnimation::TypeId, &c.animation, 1);
    for (TResource* resource : {static_cast<TResource*>(&c.skeletonData), static_cast<TResource*>(&c.animationData)})
        g_Cluster->AddUserId(resource->name, g_Cluster->GetHandle(resource));

    // Emitters first: making one may move the others.
    TParticleEmitterData* chipData = MakeEmitter("Cutter_Chips", "level.chips", true);
    TParticleEmitterData* smokeData = MakeEmitter("Cutter_Exhaust", "level.smoke", false);
    chipData = g_ParticleManager->GetEmitterData(g_ParticleManager->GetEmitterDataCount() - 2);
    // A node system reserves its node's first child link for the systems it
    // spawns: in the image that slot holds an empty node of the level.
    for (const auto& [node, data] : {std::pair{chips, chipData}, std::pair{exhaust, smokeData}})
    {
        g_ParticleManager->CreateNodeSystem(&nodes[node], data, data->pTexture);
        nodes[node].children.Clear();
        if (child((std::string(nodes[node].name.asChar()) + "_Slot").c_str(), node, TMatrix(1.0f)) < 0)
            return fail("more than 4096 nodes");
    }

    // The game logic's cutter.
    c.cutter.initialized = 1;
    c.cutter.pCutterLocator = &nodes[locator];
    c.cutter.pCutterSkeleton = &c.skeleton;
    c.cutter.pAniCutting = &c.animation;
    c.cutter.pSpotLight = &nodes[spot];
    c.cutter.pPlayer = &nodes[player];
    c.cutter.pParticles = &nodes[chips];
    c.cutter.pExhaustParticle = &nodes[exhaust];
    g_GameLogicManager->SetArray(TCutter::TypeId, &c.cutter, 1);
    const TMachinePlace place{c.file, c.line, "Cutter_Orbit_Camera", c.chassisNode, c.yaw, c.presets};
    return _MakeOrbitCamera(c.orbit, place, TGameLogicManager::MachineCutter, c.armNode, error);
}

bool TLevelBuilder::_MakeOrbitCamera(TOrbitCamera& orbit, const TMachinePlace& place, int machine, int& armNode,
                                    TContentError& error)
{
    // The pivot turns about the machine, the arm hangs from it at the
    // first preset, the camera on the arm; placed as the camera's own
    // update places them at its start.
    const float pivotAt[3] = {0.0f, 1.2f, 0.0f};
    orbit.name = TName(place.camera, 1);
    orbit.yaw = place.yaw - 180.0f + CameraYaw;
    orbit.pitch = CameraPitch;
    orbit.targetcount = static_cast<int32_t>(place.presets.size());
    for (size_t i = 0; i < place.presets.size(); ++i)
        orbit.aPreset[i] = place.presets[i];
    orbit.freeoffset = place.presets[0];
    orbit.distance = TVector::Length(place.presets[0]);
    orbit.smootheddirection = TVector::Multiply(place.presets[0], 1.0f / std::max(orbit.distance, 1e-6f));
    const float t = std::clamp(orbit.pitch / -60.0f, 0.1f, 1.0f);
    TMatrix pitch, yaw;
    pitch.SetRotationX((1.0f - t) * orbit.pitch);
    yaw.SetRotationY(orbit.yaw);
    const TMatrix& parent = nodes[place.chassisNode].worldMatrix;
    TMatrix pivotWorld = TMatrix::MultiplyAffine(pitch, yaw);
    pivotWorld.SetRow(3, parent.TransformPoint(TVector(pivotAt[0], pivotAt[1], pivotAt[2], 1.0f)));
    TMatrix pivotLocal = TMatrix::MultiplyInverseRigid(pivotWorld, parent);
    const int pivot = _AddChild(place.camera, place.chassisNode, pivotLocal);
    TMatrix armLocal;
    armLocal.SetRotationX(t * orbit.pitch);
    armLocal.SetRow(3, TVector(place.presets[0].x, place.presets[0].y, place.presets[0].z, 1.0f));
    armNode = _AddChild(std::string(place.camera) + "_Arm", pivot, armLocal);
    if (pivot < 0 || armNode < 0)
        return FailContent(error, place.file, place.line, "more than 4096 nodes");
    orbit.pNode = &nodes[pivot];
    nodes[pivot].AddObject(&orbit);
    orbit.pNodeX = &nodes[armNode];
    const struct
    {
        TInputAction*& slot;
        const char* name;
    } actions[] = {
        {orbit.pRotateLeft, "Mouse_left"}, {orbit.pRotateRight, "Mouse_right"}, {orbit.pRotateUp, "Mouse_up"},
        {orbit.pRotateDown, "Mouse_down"}, {orbit.pMouseRightKey, "Mouse_action2"}, {orbit.pZoomIn, "zoomin"},
        {orbit.pZoomOut, "zoomout"},       {orbit.pCamMode, "cameramode"},
    };
    for (const auto& action : actions)
        if (!(action.slot = g_InputManager->FindAction(TName(action.name))))
            return FailContent(error, place.file, place.line, std::string("no action '") + action.name + "'");
    // When the level starts with the machine its camera is the level's main
    // camera; otherwise it has a camera of its own with the same lens.
    if (g_GameLogicManager->parameters.machine == machine &&
        g_CameraManager->GetCameraCount() > 0)
    {
        TCamera* camera = g_CameraManager->GetCamera(0);
        camera->pNode = &nodes[armNode];
        nodes[armNode].AddObject(camera);
        hasMainCameraPlace = true;
    }
    else if (!AddLensCamera(nodes[armNode]))
        return FailContent(error, place.file, place.line, "the program has no camera manager");
    g_GameLogicManager->SetArray(TOrbitCamera::TypeId, &orbit, 1);
    return true;
}

void TLevelBuilder::_LinkCutter()
{
    TGameVehicle& record = syncRecords[TGameLogicManager::MachineCutter];
    if (!cutter)
        return;
    TLevelCutter& c = *cutter;
    ClearAddresses(*c.vehicle.vehicles[0].pBody);
    record.pGameVehicle = &c.vehicle.vehicles[0];
    record.pSpotLight = c.cutter.pSpotLight;
    record.pPlayer = c.cutter.pPlayer;
    record.pParticles = c.cutter.pParticles;
    record.pExhaustParticle = c.cutter.pExhaustParticle;
    record.pCutter = &c.cutter;
    // Cameras made later may have moved the orbit camera's.
    for (int i = 0; i < g_CameraManager->GetCameraCount(); ++i)
        if (g_CameraManager->GetCamera(i)->pNode == &nodes[c.armNode])
            c.orbit.pCamera = g_CameraManager->GetCamera(i);
}
