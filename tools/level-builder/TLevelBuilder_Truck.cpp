// The level's log truck (machine 5): a wheeled tractor (TLevelBuilder_Tractor.cpp)
// pulling a trailer. Its node "Truck" carries the tractor and the vehicle
// "Truck", whose secondary body is the trailer: a flat bed with low sides
// on two wheels that the vehicle brakes with the tractor's, on a root node
// of its own, hitched behind the tractor
// by the spherical joint "Truck_Hitch". The root nodes "Path1" and "Path2"
// carry the ways to the loading place and to the delivery point as linear
// curves in their user data; "Arrow_Lens_Flare" floats over the delivery
// point, hidden until the truck's driver needs it.
#include "tools/level-builder/LevelTruck.h"
#include "tools/level-builder/TLevelBuilder.h"

#include "ageia/TNxDynamicsJoint.h"
#include "core/cluster/TCluster.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "engine/dynamics/TDynamicsManager.h"
#include "engine/input/TInputManager.h"
#include "engine/particle/TParticleManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameVehicle.h"
#include "platform/physx/NxWheelShape.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <cstring>

namespace {

using LevelMachine::At;

// The trailer behind the tractor (its +z): the hitch just behind the
// tractor's back, the bed's middle half its length farther.
constexpr float HitchZ = 2.2f;
constexpr float HitchY = 0.3f;
constexpr float BedHalf[3] = {1.1f, 0.08f, 3.0f};
constexpr float BedY = 0.45f;
constexpr float SideHalf[3] = {0.05f, 0.3f, 3.0f};
constexpr float TrailerZ = HitchZ + 0.2f + BedHalf[2];
static_assert(BedY + BedHalf[1] - TLevelTrailerMachine::BedTop < 1e-6f &&
                  TLevelTrailerMachine::BedTop - BedY - BedHalf[1] < 1e-6f && BedHalf[0] == TLevelTrailerMachine::BedHalfWidth &&
                  BedHalf[2] == TLevelTrailerMachine::BedHalfLength,
              "the trailer's bed as its machines see it");
constexpr float TrailerMass = 60.0f;
// Its two wheels near its back, sprung like the tractor's.
constexpr float TruckWheelRadius = 0.55f;
constexpr float TruckWheelWidth = 0.45f;
constexpr float TruckWheelTravel = 0.3f;
constexpr float TruckWheelX = 1.05f;
constexpr float TruckWheelZ = 2.0f;
constexpr float TruckSpring = 2000.0f;
constexpr float TruckDamper = 200.0f;
constexpr float TruckInverseWheelMass = 0.02f;
// A truck's drive: a road vehicle, faster than the tractors (km/h), whose
// two driven wheels have the torque to pull the trailer up the levels'
// steepest ways (13 degrees) and back it down them, and whose engine brake
// alone holds it there, where the default idle brake let it roll back from
// 8 degrees (the wheels' torques).
constexpr float TruckTopSpeed = 25.0f;
constexpr float TruckDriveTorque = 140.0f;
constexpr float TruckReverseTorque = 100.0f;
constexpr float TruckIdleBrakeTorque = 60.0f;
// The arrow: a shaft over a head pointing down.
constexpr float ArrowHeight = 5.0f;
// Its orbit camera starts behind the tractor's left, looking ahead.
constexpr float TruckCameraTurn = 40.0f - 180.0f;
// A whole curve record in the node user data's 16-byte records.
constexpr size_t CurveRecords = (sizeof(TCurve) + sizeof(TUserData) - 1) / sizeof(TUserData);

} // namespace

bool TLevelBuilder::_Truck(const TLevelStatement& statement, TContentError& error)
{
    truck = std::make_unique<TLevelTruck>();
    if (!_TractorStatement(statement, "Truck", *truck, truckSounds, error))
        return false;
    for (auto [key, points] : {std::pair{"path1", &truck->path1}, std::pair{"path2", &truck->path2}})
    {
        const std::string text = statement.Text(key, "");
        if (!LevelMachine::ParsePresets(text, *points))
            return FailContent(error, statement.file, statement.line, "bad value '" + text + "' for '" + key + "'");
        if (points->size() < 2)
            return FailContent(error, statement.file, statement.line,
                               std::string("'") + key + "' needs at least two points");
        if (points->size() > static_cast<size_t>(TCurve::MaxPoints))
            return FailContent(error, statement.file, statement.line,
                               std::string("'") + key + "' has more than 1024 points");
    }
    return true;
}

void TLevelBuilder::UseTruckSounds(TGameSound* sounds)
{
    truckSounds = sounds;
}

bool TLevelBuilder::_MakePath(TLevelTruck& t, const char* name, const std::vector<TVector>& points, TCurve& curve,
                              TContentError& error)
{
    curve.type = TCurve::Linear;
    curve.count = static_cast<int32_t>(points.size());
    for (size_t i = 0; i < points.size(); ++i)
    {
        const TVector& p = points[i];
        curve.points[i] = TVector(p.x, p.y + terrain.HeightAt(p.x, p.z), p.z, 1.0f);
    }
    const float at[3] = {curve.points[0].x, curve.points[0].y, curve.points[0].z};
    const int node = _AddNode(name, at, 0.0f);
    if (node < 0)
        return FailContent(error, t.file, t.line, "more than 4096 nodes");
    (name[4] == '1' ? t.path1Node : t.path2Node) = node;
    return true;
}

bool TLevelBuilder::_MakeTrailer(TLevelTrailerMachine& t, const std::string& name, const std::string& mesh,
                                 const std::string& what, TContentError& error)
{
    const auto fail = [&](const std::string& text) { return FailContent(error, t.file, t.line, text); };
    const int chassis = t.chassisNode;
    const TMatrix& frame = nodes[chassis].worldMatrix;
    // The trailer: its frame the tractor's, moved back and onto the ground.
    TMatrix trailerAt = TMatrix::Multiply(At(0.0f, 0.0f, TrailerZ), frame);
    trailerAt.m[13] = terrain.HeightAt(trailerAt.m[12], trailerAt.m[14]) + TractorRestHeight;
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    const int trailerNode = _AddNode(name + "_Trailer", origin, 0.0f, false);
    if (trailerNode < 0)
        return fail("more than 4096 nodes");
    nodes[trailerNode].localMatrix = nodes[trailerNode].worldMatrix = trailerAt;
    TPart bed{{}, "paint"}, tyre{{}, "tyre"};
    const float bedSize[3] = {2 * BedHalf[0], 2 * BedHalf[1], 2 * BedHalf[2]}, bedAt[3] = {0.0f, BedY, 0.0f};
    bed.geometry.AddBox(bedSize, bedAt);
    const float sideSize[3] = {2 * SideHalf[0], 2 * SideHalf[1], 2 * SideHalf[2]};
    const float sideY = BedY + BedHalf[1] + SideHalf[1];
    for (float x : {BedHalf[0] - SideHalf[0], SideHalf[0] - BedHalf[0]})
    {
        const float sideAt[3] = {x, sideY, 0.0f};
        bed.geometry.AddBox(sideSize, sideAt);
    }
    meshes.push_back({mesh, {bed}});
    _Draw(mesh, trailerNode);
    TDynamicsBody* trailer = _AddBody(trailerNode, BedHalf[0], BedHalf[1], BedHalf[2], true);
    if (!trailer)
        return fail("the dynamics manager made no body for the " + what + "'s trailer");
    trailer->SetMass(TrailerMass);
    static_cast<NxShapeDesc*>(trailer->GetGeometry(0)->GetShapeDesc(0))->localPose.t = NxVec3(0.0f, BedY, 0.0f);
    for (float x : {BedHalf[0] - SideHalf[0], SideHalf[0] - BedHalf[0]})
    {
        TDynamicsGeometry* side = trailer->__CreateGeometry(&nodes[trailerNode], TDynamicsGeometry::KindBox);
        side->SetSize(TVector(SideHalf[0], SideHalf[1], SideHalf[2], 1.0f));
        side->SetGroupsMask(1);
        static_cast<NxShapeDesc*>(side->GetShapeDesc(0))->localPose.t = NxVec3(x, sideY, 0.0f);
    }
    tyre.geometry.AddCylinder(TruckWheelRadius, TruckWheelWidth, -TruckWheelWidth / 2, 12);
    meshes.push_back({mesh + "_wheel", {{LaidAlongX(tyre.geometry), "tyre"}}});
    for (int w = 0; w < 2; ++w)
    {
        const float x = w == 0 ? TruckWheelX : -TruckWheelX;
        const int hub = _AddChild(name + "_Trailer_Wheel" + std::to_string(w + 1), trailerNode, At(x, 0.0f, TruckWheelZ));
        _Draw(mesh + "_wheel", hub);
        // Braked with the tractor's wheels, never driven: a trailer that
        // drives pushes along its own heading, so that once it swung out
        // (rolling back down a slope, or in a sharp turn) the throttle
        // drove the rig backwards round its hitch.
        _AddWheel(t.source, hub, x, TruckWheelZ, {TruckWheelRadius, TruckWheelTravel, TruckSpring, TruckDamper, TruckInverseWheelMass},
                  TVehicleWheel::Braked, trailer);
    }
    t.trailer = trailer;
    t.trailerNode = trailerNode;
    t.source.secondaryBody = trailer;
    TDrivingParam& drive = t.source.drive;
    drive.maxForwardSpeed = TruckTopSpeed;
    drive.aGear[0].torque = TruckDriveTorque;
    drive.reverseTorque = TruckReverseTorque;
    drive.idleBrakeTorque = TruckIdleBrakeTorque;

    // The hitch: the trailer's front turns about a ball behind the tractor.
    const int hitchNode = _AddChild(name + "_Hitch", chassis, At(0.0f, HitchY, HitchZ));
    t.hitch = hitchNode < 0 ? nullptr
                            : static_cast<TNxDynamicsJoint*>(
                                  g_DynamicsManager->CreateJoint(&nodes[hitchNode], TDynamicsJoint::KindSpherical));
    if (!t.hitch)
        return fail("the dynamics manager made no joint for the " + what + "'s hitch");
    t.hitch->SetBodyA(trailer);
    t.hitch->AttachBodyB(t.source.body);
    return true;
}

bool TLevelBuilder::_MakeTruck(TContentError& error)
{
    if (!truck)
        return true;
    TLevelTruck& t = *truck;
    const auto fail = [&](const std::string& text) { return FailContent(error, t.file, t.line, text); };
    if (!_MakeLoaderTractor(t, {"Truck", "Truck", "MeshData_level_truck", true}, "the truck", 32, error))
        return false;
    const int chassis = t.chassisNode;

    const int player = _NamedChild("Truck_player", chassis, At(0.0f, 0.9f, 0.6f));
    const int spot = _AddChild("Truck_spotLight", chassis, At(0.0f, 2.35f, 0.0f));
    const int exhaust1 = _NamedChild("TruckExhaustParticles1", chassis, At(0.35f, 2.35f, -1.2f));
    const int exhaust2 = _NamedChild("TruckExhaustParticles2", chassis, At(-0.35f, 2.35f, -1.2f));
    _MakeDriver("MeshData_level_truck", player, spot);

    if (!_MakeTrailer(t, "Truck", "MeshData_level_trailer", "truck", error))
        return false;

    // The paths, and the arrow over the delivery point.
    if (!_MakePath(t, "Path1", t.path1, t.curve1, error) || !_MakePath(t, "Path2", t.path2, t.curve2, error))
        return false;
    const TVector end = t.curve2.Sample(1.0f);
    const float arrowAt[3] = {end.x, end.y + ArrowHeight, end.z};
    const int arrow = _AddNode("Arrow_Lens_Flare", arrowAt, 0.0f);
    if (arrow < 0)
        return fail("more than 4096 nodes");
    TPart marker{{}, "paint"};
    const float shaft[3] = {0.3f, 2.0f, 0.3f}, shaftAt[3] = {0.0f, 1.4f, 0.0f};
    marker.geometry.AddBox(shaft, shaftAt);
    for (int step = 0; step < 3; ++step)
    {
        const float width = 1.2f - 0.4f * static_cast<float>(step);
        const float size[3] = {width, 0.2f, width}, at[3] = {0.0f, 0.3f - 0.2f * static_cast<float>(step), 0.0f};
        marker.geometry.AddBox(size, at);
    }
    meshes.push_back({"MeshData_level_arrow", {marker}});
    _Draw("MeshData_level_arrow", arrow);
    nodes[arrow].Enable(TNode::Off, TNode::Own);

    TParticleEmitterData* smoke = LevelMachine::MakeEmitter("Truck_Exhaust", "level.smoke", false);
    if (!_AttachParticles(exhaust1, smoke) || !_AttachParticles(exhaust2, smoke))
        return fail("more than 4096 nodes");

    // The game logic's truck; its vehicle joins it once the vehicles are
    // made.
    TTruckAutopilot& record = t.truck;
    record.initialized = 1;
    record.curve1 = &nodes[t.path1Node];
    record.curve2 = &nodes[t.path2Node];
    record.activecurve = record.curve1;
    record.pBody = t.source.body;
    record.pTrailerBody = t.trailer;
    record.pPlayer = &nodes[player];
    record.pExhaustParticle1 = &nodes[exhaust1];
    record.pExhaustParticle2 = &nodes[exhaust2];
    record.pArrow = &nodes[arrow];
    g_GameLogicManager->SetArray(TTruckAutopilot::TypeId, &record, 1);
    return _MakeOrbitCamera(t, "Truck_Orbit_Camera", TGameLogicManager::MachineTruck, TruckCameraTurn, error);
}

void TLevelBuilder::_LinkTruck()
{
    if (!truck)
        return;
    TLevelTruck& t = *truck;
    LevelMachine::ClearAddresses(*t.source.body);
    LevelMachine::ClearAddresses(*t.trailer);
    LevelMachine::ClearJointAddresses(*t.hitch);
    TVehicle* vehicle = &vehicles.vehicles[t.vehicleIndex];
    t.truck.pVehicle = vehicle;
    TGameVehicle& record =
        _LinkMachine(t, TGameLogicManager::MachineTruck, nullptr, t.truck.pPlayer, t.truck.pExhaustParticle1);
    record.pExhaustParticle2 = t.truck.pExhaustParticle2;
    record.pTruck = &t.truck;
}

void TLevelBuilder::_GatherUserData()
{
    userData.clear();
    if (!truck)
        return;
    TLevelTruck& t = *truck;
    const std::pair<int, const TCurve*> paths[] = {{t.path1Node, &t.curve1}, {t.path2Node, &t.curve2}};
    userData.resize(CurveRecords * std::size(paths));
    for (size_t i = 0; i < std::size(paths); ++i)
        std::memcpy(static_cast<void*>(&userData[i * CurveRecords]), paths[i].second, sizeof(TCurve));
    for (size_t i = 0; i < std::size(paths); ++i)
    {
        TNode& node = nodes[paths[i].first];
        node.userData.Attach(&userData[i * CurveRecords], static_cast<int>(CurveRecords));
        node.userDataWord = 1;
    }
    if (TClusterManager* data = g_Cluster->GetType(TUserData::TypeId).manager)
        data->SetArray(TUserData::TypeId, userData.data(), static_cast<int32_t>(userData.size()));
}
