// What the machines on wheels share: the statement's place and camera
// presets, the tractor (its node on the ground, chassis and wheel meshes, a
// body of one box over four wheel shapes, five lamps, the vehicle parked
// with its handbrake on and its eight sounds), the driver with his lamp and
// the exhaust, particle emitters, and the orbit camera over the tractor.
// The tractor faces its node's -z, the way the orbit camera's heading lock
// looks.
#include "tools/level-builder/LevelCutter.h"
#include "tools/level-builder/LevelFeller.h"
#include "tools/level-builder/LevelLifter.h"
#include "tools/level-builder/LevelPuller.h"
#include "tools/level-builder/LevelTruck.h"
#include "tools/level-builder/LevelChipTruck.h"
#include "tools/level-builder/TLevelBuilder.h"

#include "platform/physx/NxWheelShape.h"
#include "ageia/TNxDynamicsBody.h"
#include "ageia/TNxDynamicsJoint.h"
#include "ageia/TNxDynamicsGeometry.h"
#include "core/cluster/TCluster.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "engine/dynamics/TDynamicsManager.h"
#include "engine/input/TInputManager.h"
#include "engine/particle/TParticleEmitterData.h"
#include "engine/particle/TParticleManager.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/materials/TTextureManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameVehicle.h"
#include "qgame/sound/TGameSound.h"
#include "qgame/vehicles/TVehicleManager.h"
#include "tools/content/SpectatorContent.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <sstream>

namespace {

using namespace LevelMachine;

constexpr float TractorWheelRadius = 0.55f;
constexpr float TractorWheelWidth = 0.45f;
constexpr float TractorWheelTravel = 0.3f;
// The tractor's mass, its springs and the wheels' inverse inertia: heavy
// wheels let the handbrake hold the tractor on a slope.
constexpr float TractorBodyMass = 100.0f;
constexpr float TractorSpring = 2000.0f;
constexpr float TractorDamper = 200.0f;
constexpr float TractorInverseWheelMass = 0.02f;
constexpr TLevelBuilder::TWheelSuspension TractorSuspension{TractorWheelRadius, TractorWheelTravel, TractorSpring, TractorDamper, TractorInverseWheelMass};
// Wheel hubs: x to either side, z ahead (-) and behind.
constexpr float TractorWheelX = 1.05f;
constexpr float TractorWheelZ = 1.2f;
// The orbit camera starts looking down at this pitch (degrees).
constexpr float CameraPitch = 25.0f;
constexpr float TractorDegrees = 3.14159265358979f / 180.0f;

} // namespace

const float TLevelBuilder::TractorRestHeight = TractorWheelTravel + TractorWheelRadius - TractorBodyMass * 9.8f / 4.0f / TractorSpring;

bool TLevelBuilder::_MachinePlace(const TLevelStatement& statement, TLevelMachine& machine, TContentError& error)
{
    machine.file = statement.file;
    machine.line = statement.line;
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    statement.Vector("position", zero, machine.position);
    machine.yaw = static_cast<float>(statement.Real("yaw", 0.0));
    if (!std::isfinite(machine.yaw))
        return FailContent(error, statement.file, statement.line,
                           "bad value '" + statement.Find("yaw")->text + "' for 'yaw'");
    // Behind the tractor (the camera looks along its own +z), each farther
    // out and higher.
    const std::string presets = statement.Text("presets", "0,2,-16 0,1.5,-10 0,3,-24");
    if (!ParsePresets(presets, machine.presets))
        return FailContent(error, statement.file, statement.line, "bad value '" + presets + "' for 'presets'");
    if (machine.presets.size() > static_cast<size_t>(TLevelMachine::MaxPresets))
        return FailContent(error, statement.file, statement.line,
                           std::to_string(machine.presets.size()) + " camera presets (at most 4)");
    return true;
}

bool TLevelBuilder::_TractorStatement(const TLevelStatement& statement, const char* name, TLevelMachine& machine,
                                     TGameSound* sounds, TContentError& error)
{
    machine.sounds = sounds;
    return _Name(statement, name, error) && _MachinePlace(statement, machine, error);
}

bool TLevelBuilder::_MakeLoaderTractor(TLevelMachine& m, const TTractorNames& names, const char* what,
                                       int nodesNeeded, TContentError& error)
{
    if (!g_VehicleManager || !g_ParticleManager || !g_InputManager)
        return FailContent(error, m.file, m.line, std::string("the program lacks a manager ") + what + " needs");
    if (nodeCount + nodesNeeded > MaxNodes)
        return FailContent(error, m.file, m.line, "more than 4096 nodes");
    return _MakeTractor(m, names, error);
}

int TLevelBuilder::_LoaderPart(const char* name, const TMatrix& frame, const TMatrix& local, const float half[3],
                               float mass, TDynamicsBody*& made)
{
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    const int node = _AddNode(name, origin, 0.0f, false);
    if (node < 0)
        return -1;
    nodes[node].localMatrix = nodes[node].worldMatrix = TMatrix::Multiply(local, frame);
    made = _AddBody(node, half[0], half[1], half[2], true);
    if (!made)
        return -1;
    made->SetMass(mass);
    return node;
}

TNxDynamicsJoint* TLevelBuilder::_LoaderJoint(const char* name, int chassis, const TMatrix& local, int kind,
                                              TDynamicsBody* moved, TDynamicsBody* holder)
{
    const int node = _NamedChild(name, chassis, local);
    auto* made =
        node < 0 ? nullptr : static_cast<TNxDynamicsJoint*>(g_DynamicsManager->CreateJoint(&nodes[node], kind));
    if (made)
    {
        made->SetBodyA(moved);
        made->AttachBodyB(holder);
    }
    return made;
}

TGameVehicle& TLevelBuilder::_LinkMachine(const TLevelMachine& m, int index, TNode* spot, TNode* player,
                                          TNode* exhaust)
{
    TGameVehicle& record = syncRecords[index];
    record.pGameVehicle = &vehicles.vehicles[m.vehicleIndex];
    record.pSpotLight = spot;
    record.pPlayer = player;
    record.pExhaustParticle = exhaust;
    _LinkOrbitCamera(m);
    return record;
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
    const float rest = restHeight;
    TMatrix m(1.0f);
    m.SetRow(0, x);
    m.SetRow(1, y);
    m.SetRow(2, z);
    m.SetRow(3, TVector(centre.x + y.x * rest, centre.y + y.y * rest, centre.z + y.z * rest, 1.0f));
    return m;
}

int TLevelBuilder::_NamedChild(const std::string& name, int parent, const TMatrix& local)
{
    const int node = _AddChild(name, parent, local);
    if (node >= 0)
        g_Cluster->AddUserId(nodes[node].name, g_Cluster->GetHandle(&nodes[node]));
    return node;
}

bool TLevelBuilder::_MakeTractor(TLevelMachine& m, const TTractorNames& names, TContentError& error)
{
    const auto fail = [&](const std::string& text) { return FailContent(error, m.file, m.line, text); };
    // The chassis at rest on its springs, tilted with the ground under its
    // wheels, so that it starts still.
    const float yaw = m.yaw * TractorDegrees;
    const float at[3] = {m.position[0], m.position[1], m.position[2]};
    const int chassis = _AddNode(names.vehicle, at, yaw, names.namedNode);
    if (chassis < 0)
        return fail("more than 4096 nodes");
    nodes[chassis].localMatrix = nodes[chassis].worldMatrix = _OnGround(at, yaw, TractorWheelX, TractorWheelZ, TractorRestHeight);
    m.chassisNode = chassis;

    // The tractor's parts: body, cab and bonnet, the exhaust pipe.
    TPart frame{{}, "paint"}, cab{{}, "steel"}, tyre{{}, "tyre"};
    const float bodySize[3] = {1.8f, 0.7f, 3.4f}, bodyAt[3] = {0.0f, 0.1f, 0.0f};
    frame.geometry.AddBox(bodySize, bodyAt);
    const float bonnet[3] = {1.0f, 0.6f, 1.4f}, bonnetAt[3] = {0.0f, 0.8f, -0.9f};
    frame.geometry.AddBox(bonnet, bonnetAt);
    const float cabSize[3] = {1.4f, 1.5f, 1.4f}, cabAt[3] = {0.0f, 0.8f, 0.6f};
    cab.geometry.AddBox(cabSize, cabAt);
    const float pipe[3] = {0.12f, 0.9f, 0.12f}, pipeAt[3] = {0.35f, 1.4f, -1.2f};
    cab.geometry.AddBox(pipe, pipeAt);
    meshes.push_back({names.mesh, {frame, cab}});
    _Draw(names.mesh, chassis);
    tyre.geometry.AddCylinder(TractorWheelRadius, TractorWheelWidth, -TractorWheelWidth / 2, 12);
    meshes.push_back({names.mesh + "_wheel", {{LaidAlongX(tyre.geometry), "tyre"}}});

    // The body: a box over four wheels; the wheel shapes turn half round
    // so that their forward (their +z) is the tractor's.
    TDynamicsBody* body = g_DynamicsManager->CreateBody(&nodes[chassis]);
    if (!body)
        return fail("the dynamics manager made no body for the " + names.vehicle);
    body->SetMass(TractorBodyMass);
    TDynamicsGeometry* box = body->__CreateGeometry(&nodes[chassis], TDynamicsGeometry::KindBox);
    box->SetSize(TVector(0.9f, 0.35f, 1.7f, 1.0f));
    box->SetGroupsMask(1);
    static_cast<NxShapeDesc*>(box->GetShapeDesc(0))->localPose.t = NxVec3(0.0f, 0.45f, 0.0f);
    TVehicleSource& source = m.source;
    source.name = names.vehicle;
    source.node = &nodes[chassis];
    source.body = body;
    source.line = m.line;
    // Made round the tractor (front and rear on one side, then rear and
    // front on the other), so that the wheels in reverse order are the
    // wheels mirrored: the physics takes a body's wheels' sideways grips
    // one after another, in this order and in reverse in turn, and in
    // the order front, front, rear, rear it favoured one diagonal, which
    // turned a tractor held straight steadily to the left.
    for (int w : {0, 2, 3, 1})
    {
        const float x = w % 2 == 0 ? TractorWheelX : -TractorWheelX, z = w < 2 ? -TractorWheelZ : TractorWheelZ;
        const int hub = _AddChild(names.parts + "_Wheel" + std::to_string(w + 1), chassis, At(x, 0.0f, z));
        _Draw(names.mesh + "_wheel", hub);
        // Front wheels steer, rear wheels drive, all four brake.
        const uint32_t flags = (w < 2 ? TVehicleWheel::Steered : TVehicleWheel::Driven) | TVehicleWheel::Braked;
        _AddWheel(source, hub, x, z, TractorSuspension, flags);
    }

    // The lamps, off until the vehicle switches them on (or the head
    // lamps alone).
    const int lamps = names.headLampsOnly ? 2 : 5;
    const bool room = !names.lampsWhenRoom || lightCount + lamps <= MaxLights;
    if (room && !_AddLamps(source, chassis, names.parts, {0.6f, 0.9f, 0.7f, 0.7f, 1.75f}, names.headLampsOnly))
        return fail("more than 16 lights");
    source.drive.maxForwardSpeed = 15.0f;
    return true;
}

bool TLevelBuilder::_MakeVehicles(TContentError& error)
{
    // One array holds every vehicle of the level.
    std::vector<TLevelMachine*> machines;
    if (cutter)
        machines.push_back(cutter.get());
    if (puller)
        machines.push_back(puller.get());
    if (feller)
        machines.push_back(feller.get());
    if (lifter)
        machines.push_back(lifter.get());
    if (truck)
        machines.push_back(truck.get());
    if (chipTruck)
        machines.push_back(chipTruck.get());
    if (machines.empty())
        return true;
    std::vector<TVehicleSource> sources;
    for (TLevelMachine* machine : machines)
    {
        machine->vehicleIndex = static_cast<int>(sources.size());
        sources.push_back(machine->source);
    }
    if (!BuildVehicles(machines[0]->file, sources, vehicles, error))
        return false;
    for (TLevelMachine* machine : machines)
    {
        // A parked one waits with its handbrake on, on the ground as well
        // as for the driver.
        TVehicle& vehicle = vehicles.vehicles[machine->vehicleIndex];
        if (machine->parked)
            vehicle.attribute |= TVehicle::Handbrake | TVehicle::HandbrakeLatched;
        // The engine and brake sounds at the tractor.
        if (!machine->sounds)
            continue;
        for (int i = 0; i < TVehicleSound::SoundCount; ++i)
        {
            vehicle.sound.aSound[i] = &machine->sounds[i];
            machine->sounds[i].pNode = &nodes[machine->chassisNode];
        }
        vehicle.sound.enabled = 1;
    }
    return true;
}

void TLevelBuilder::_MakeDriver(const std::string& mesh, int player, int spot)
{
    TPart driver{{}, "cloth"}, lampBox{{}, "steel"};
    const float torso[3] = {0.5f, 0.7f, 0.3f}, torsoAt[3] = {0.0f, 0.0f, 0.0f};
    driver.geometry.AddBox(torso, torsoAt);
    const float head[3] = {0.25f, 0.25f, 0.25f}, headAt[3] = {0.0f, 0.75f, 0.0f};
    driver.geometry.AddBox(head, headAt);
    meshes.push_back({mesh + "_driver", {driver}});
    _Draw(mesh + "_driver", player);
    const float lampSize[3] = {0.3f, 0.2f, 0.2f}, lampAt[3] = {0.0f, 0.0f, 0.0f};
    lampBox.geometry.AddBox(lampSize, lampAt);
    meshes.push_back({mesh + "_lamp", {lampBox}});
    _Draw(mesh + "_lamp", spot);
}

bool TLevelBuilder::_AttachParticles(int node, TParticleEmitterData* data)
{
    // A node system reserves its node's first child link for the systems it
    // spawns: in the image that slot holds an empty node of the level.
    g_ParticleManager->CreateNodeSystem(&nodes[node], data, data->pTexture);
    nodes[node].children.Clear();
    return _AddChild(std::string(nodes[node].name.asChar()) + "_Slot", node, TMatrix(1.0f)) >= 0;
}

bool TLevelBuilder::_MakeOrbitCamera(TLevelMachine& m, const std::string& name, int machine, float turn,
                                     TContentError& error)
{
    if (orbitCount == TLevelOrbits::Capacity)
        return FailContent(error, m.file, m.line, "more orbit cameras than machines");
    // The pivot turns about the tractor, the arm hangs from it at the
    // first preset, the camera on the arm; placed as the camera's own
    // update places them at its start.
    const float pivotAt[3] = {0.0f, m.pivotHeight, 0.0f};
    m.orbitIndex = orbitCount++;
    orbitSources.resize(orbitCount);
    orbitSources[m.orbitIndex] = {m.file, m.line};
    TOrbitCamera& orbit = orbits->cameras[m.orbitIndex];
    orbit.name = TName(name.c_str(), 1);
    orbit.yaw = m.yaw + turn;
    orbit.pitch = CameraPitch;
    orbit.targetcount = static_cast<int32_t>(m.presets.size());
    for (size_t i = 0; i < m.presets.size(); ++i)
        orbit.aPreset[i] = m.presets[i];
    orbit.freeoffset = m.presets[0];
    orbit.distance = TVector::Length(m.presets[0]);
    orbit.smootheddirection = TVector::Multiply(m.presets[0], 1.0f / std::max(orbit.distance, 1e-6f));
    const float t = std::clamp(orbit.pitch / -60.0f, 0.1f, 1.0f);
    TMatrix pitch, yaw;
    pitch.SetRotationX((1.0f - t) * orbit.pitch);
    yaw.SetRotationY(orbit.yaw);
    const TMatrix& parent = nodes[m.chassisNode].worldMatrix;
    TMatrix pivotWorld = TMatrix::MultiplyAffine(pitch, yaw);
    pivotWorld.SetRow(3, parent.TransformPoint(TVector(pivotAt[0], pivotAt[1], pivotAt[2], 1.0f)));
    TMatrix pivotLocal = TMatrix::MultiplyInverseRigid(pivotWorld, parent);
    const int pivot = _AddChild(name, m.chassisNode, pivotLocal);
    TMatrix armLocal;
    armLocal.SetRotationX(t * orbit.pitch);
    armLocal.SetRow(3, TVector(m.presets[0].x, m.presets[0].y, m.presets[0].z, 1.0f));
    m.armNode = _AddChild(name + "_Arm", pivot, armLocal);
    if (pivot < 0 || m.armNode < 0)
        return FailContent(error, m.file, m.line, "more than 4096 nodes");
    orbit.pNode = &nodes[pivot];
    nodes[pivot].AddObject(&orbit);
    orbit.pNodeX = &nodes[m.armNode];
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
            return FailContent(error, m.file, m.line, std::string("no action '") + action.name + "'");
    // When the level starts with this machine its camera is the level's
    // main camera; otherwise it has a camera of its own with the same lens.
    if (g_GameLogicManager->parameters.machine == machine && g_CameraManager->GetCameraCount() > 0)
    {
        TCamera* camera = g_CameraManager->GetCamera(0);
        camera->pNode = &nodes[m.armNode];
        nodes[m.armNode].AddObject(camera);
        hasMainCameraPlace = true;
    }
    else if (!AddLensCamera(nodes[m.armNode]))
        return FailContent(error, m.file, m.line, "the program has no camera manager");
    g_GameLogicManager->SetArray(TOrbitCamera::TypeId, orbits->cameras, orbitCount);
    return true;
}

void TLevelBuilder::_LinkOrbitCamera(const TLevelMachine& m)
{
    // Cameras made later may have moved the orbit camera's.
    for (int i = 0; i < g_CameraManager->GetCameraCount(); ++i)
        if (g_CameraManager->GetCamera(i)->pNode == &nodes[m.armNode])
            orbits->cameras[m.orbitIndex].pCamera = g_CameraManager->GetCamera(i);
}
