// The level's chip factory and chip machine, which the chip truck works
// between. The truck parks along the factory's z in the open, with its
// locator on "WoodChipFactoryLocator" (on the ground in the painted bay),
// beside the factory's hall on its left, whose door in the wall facing the
// bay ("WoodChipFactory_Skeleton" with "WoodChipFactory" raises it) opens
// to the intake while the sawdust "TWCDumpParticleEffect" rises over the
// container. The lamp "Factory_Lights" hangs beside the door and the orbit
// camera "WoodFactory_Orbit_Camera" watches the bay. The chip machine
// stands on legs over "ChipMachineLocator", where the truck parks heading
// the machine's -z; logs are fed at "ChipMachineTrunkLocator" on its left,
// and chips fall from its spout ("ChipParticleDrop").
#include "tools/level-builder/LevelChipTruck.h"
#include "tools/level-builder/TLevelBuilder.h"

#include "engine/particle/TParticleEmitterData.h"
#include "engine/particle/TParticleManager.h"
#include "game/logic/TGameLogicManager.h"
#include "tools/content/SkeletonContent.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace LevelMachine;

constexpr float FactoryDegrees = 3.14159265358979f / 180.0f;
// The hall: this wide, long and high, its door wall this far left of the
// bay's middle (clear of the trailer), the door filling a gap in it. No
// roof stands over the bay: the truck's camera, looking down at the truck
// from behind its right, saw nothing of it under a roof, and the door wall
// faces that camera.
constexpr float HallHalfWidth = 3.6f;
constexpr float HallHalfLength = 8.0f;
constexpr float HallHeight = 5.5f;
constexpr float DoorWallX = -2.0f;
constexpr float HallX = DoorWallX - HallHalfWidth;
constexpr float DoorHalfLength = 3.0f;
constexpr float WallHalf = 0.15f;
// The door panel stands just in front of its wall.
constexpr float DoorX = DoorWallX + WallHalf + 0.1f;
constexpr float DoorHeight = 4.4f;
constexpr float DoorRise = 4.2f;
// The sawdust rises from just over the parked container's top.
constexpr float DumpHeight = 2.8f;
// Its orbit camera looks at the bay from its right (+x), a little from
// behind the truck (+z): the container emptying, the sawdust over it and
// the door opening behind it are in view.
constexpr float FactoryCameraTurn = -110.0f;
// The chip machine: its legs either side of the truck, its housing over
// the container, the feed place on its left. The chips leave the housing
// through a chute out of its back over the container's rear half, and
// fall from the spout at its end: under the housing they were out of
// sight of every camera looking down at the truck.
constexpr float LegX = 2.3f;
constexpr float LegZ = 1.3f;
constexpr float HousingBottom = 3.6f;
constexpr float SpoutHeight = 3.0f;
constexpr float SpoutZ = 2.2f;
constexpr float ChuteHeight = 0.4f;
const TVector FeedPlace(-4.0f, 0.5f, 1.0f, 1.0f);

// The painted bay where the trailer's bed stands when the truck's locator
// is on the place (the truck heading the place's -z): a line beside each
// side of the bed with this much room, and two lines across the rear end
// this far before and behind it. A bed between them is parked.
constexpr float BaySideRoom = 0.25f;
constexpr float BayEndRoom = 0.35f;
constexpr float BayLineWidth = 0.15f;
// The paint lies this high over the ground, sampled this often along a line.
constexpr float BayLift = 0.04f;
constexpr float BayStep = 0.25f;

// A line of paint from (x0, z0) to (x1, z1) in the frame, each vertex on
// the ground under it.
void AddGroundLine(TLevelGeometry& geometry, const TTerrainField& terrain, const TMatrix& frame, float x0, float z0,
                   float x1, float z1)
{
    const float dx = x1 - x0, dz = z1 - z0;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (!(length > 0.0f))
        return;
    const float sideX = -dz / length * BayLineWidth * 0.5f, sideZ = dx / length * BayLineWidth * 0.5f;
    const int pieces = std::max(1, static_cast<int>(std::ceil(length / BayStep)));
    const auto first = geometry.vertices.size();
    for (int i = 0; i <= pieces; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(pieces);
        for (float side : {-1.0f, 1.0f})
        {
            const float x = x0 + dx * t + side * sideX, z = z0 + dz * t + side * sideZ;
            const float* m = frame.m;
            const float wx = m[0] * x + m[8] * z + m[12], wz = m[2] * x + m[10] * z + m[14];
            const float y = terrain.HeightAt(wx, wz) - m[13] + BayLift;
            geometry.vertices.push_back({{x, y, z}, {0.0f, 1.0f, 0.0f}, {t, side > 0.0f ? 1.0f : 0.0f}});
        }
    }
    // Each triangle faces up.
    const auto up = [&](uint16_t a, uint16_t b, uint16_t c) {
        const TMeshVertex &p = geometry.vertices[a], &q = geometry.vertices[b], &r = geometry.vertices[c];
        const float ux = q.position[0] - p.position[0], uz = q.position[2] - p.position[2];
        const float vx = r.position[0] - p.position[0], vz = r.position[2] - p.position[2];
        if (uz * vx - ux * vz < 0.0f)
            std::swap(b, c);
        for (uint16_t index : {a, b, c})
            geometry.indices.push_back(index);
    };
    for (int i = 0; i < pieces; ++i)
    {
        const auto a = static_cast<uint16_t>(first + 2 * i);
        up(a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 3));
        up(a, static_cast<uint16_t>(a + 3), static_cast<uint16_t>(a + 2));
    }
}

// The bay round the trailer's bed parked on the frame's origin.
TLevelGeometry TrailerBay(const TTerrainField& terrain, const TMatrix& frame)
{
    using TTrailer = TLevelTrailerMachine;
    TLevelGeometry bay;
    const float side = TTrailer::BedHalfWidth + BaySideRoom + BayLineWidth * 0.5f;
    const float front = -TTrailer::BedHalfLength - BayEndRoom, rear = TTrailer::BedHalfLength + BayEndRoom;
    for (float x : {-side, side})
        AddGroundLine(bay, terrain, frame, x, front, x, rear);
    for (float z : {TTrailer::BedHalfLength - BayEndRoom, TTrailer::BedHalfLength + BayEndRoom})
        AddGroundLine(bay, terrain, frame, -side, z, side, z);
    return bay;
}

// The chips falling from the spout down the node's z axis: a narrow
// stream, each chip about as long alive as its fall to the empty
// container's floor takes, and large enough to be made out from the
// truck's orbit camera.
void ShapeFallingChips(TParticleEmitterData& data)
{
    data.lifetime = TParticlePair{0.4f, 0.15f};
    data.speed = TParticlePair{1.0f, 0.5f};
    data.spread = TParticlePair{0.0f, 12.0f};
    data.constantVelocity = TVector(0.0f, 0.0f, 0.0f, 1.0f);
    data.gravity = 0.5f;
    data.startSize = TParticlePair{0.15f, 0.05f};
    data.middleSize = TParticlePair{0.15f, 0.04f};
    data.endSize = TParticlePair{0.12f, 0.04f};
    data.rate = TParticlePair{90.0f, 20.0f};
    data.particleCount = 60;
}

// The sawdust the emptying container throws up in the shed: puffs rising
// up the node's z axis, growing and fading as they go.
void ShapeSawdust(TParticleEmitterData& data)
{
    data.lifetime = TParticlePair{1.4f, 0.6f};
    data.speed = TParticlePair{1.0f, 0.6f};
    data.spread = TParticlePair{0.0f, 35.0f};
    data.constantVelocity = TVector(0.0f, 0.4f, 0.0f, 1.0f);
    data.gravity = 0.0f;
    data.startSize = TParticlePair{0.25f, 0.1f};
    data.middleSize = TParticlePair{0.6f, 0.2f};
    data.endSize = TParticlePair{1.0f, 0.3f};
    data.rate = TParticlePair{25.0f, 8.0f};
    data.particleCount = 60;
    for (TVector& key : data.colorKeys)
        key = TVector(0.8f, 0.66f, 0.45f, 0.8f);
    data.colorKeys[3].w = 0.0f;
}

TAnimationKey DoorKey(int frame)
{
    const float t = static_cast<float>(frame) / static_cast<float>(TLevelChipTruck::DoorFrames);
    return RotationKey(0.0f, 0.0f, 0.0f, TVector(DoorX, DoorRise * t, 0.0f, 1.0f));
}

} // namespace

bool TLevelBuilder::_Factory(const TLevelStatement& statement, TContentError& error)
{
    if (!_Name(statement, "WoodChipFactory", error))
        return false;
    factory = std::make_unique<TLevelFactory>();
    TLevelFactory& f = *factory;
    if (!_MachinePlace(statement, f, error))
        return false;
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    statement.Vector("machine", zero, f.machine);
    f.machineYaw = static_cast<float>(statement.Real("machineyaw", 0.0));
    if (!std::isfinite(f.machineYaw))
        return FailContent(error, statement.file, statement.line,
                           "bad value '" + statement.Find("machineyaw")->text + "' for 'machineyaw'");
    return true;
}

bool TLevelBuilder::_MakeFactory(TContentError& error)
{
    if (!factory)
        return true;
    TLevelFactory& f = *factory;
    const auto fail = [&](const std::string& text) { return FailContent(error, f.file, f.line, text); };
    if (!chipTruck)
        return fail("missing statement 'chiptruck'");
    if (!g_ParticleManager)
        return fail("the program lacks a manager the factory needs");
    if (nodeCount + 24 > MaxNodes)
        return fail("more than 4096 nodes");

    // The bay and the hall on the ground.
    float at[3] = {f.position[0], f.position[1] + terrain.HeightAt(f.position[0], f.position[2]), f.position[2]};
    const int shed = _AddNode("WoodChipFactory_Shed", at, f.yaw * FactoryDegrees, false);
    f.chassisNode = shed;
    TPart walls{{}, "planks"}, roof{{}, "roof"}, door{{}, "steel"}, lamp{{}, "paint"};
    const float back[3] = {2.0f * WallHalf, HallHeight, 2.0f * HallHalfLength}, backAt[3] = {HallX - HallHalfWidth, 0.0f, 0.0f};
    walls.geometry.AddBox(back, backAt);
    for (float z : {HallHalfLength, -HallHalfLength})
    {
        const float end[3] = {2.0f * HallHalfWidth, HallHeight, 2.0f * WallHalf}, endAt[3] = {HallX, 0.0f, z};
        walls.geometry.AddBox(end, endAt);
    }
    const float part = HallHalfLength - DoorHalfLength;
    for (float z : {DoorHalfLength + part / 2.0f, -DoorHalfLength - part / 2.0f})
    {
        const float size[3] = {2.0f * WallHalf, HallHeight, part}, place[3] = {DoorWallX, 0.0f, z};
        walls.geometry.AddBox(size, place);
    }
    const float lintel[3] = {2.0f * WallHalf, HallHeight - DoorHeight, 2.0f * DoorHalfLength};
    const float lintelAt[3] = {DoorWallX, DoorHeight, 0.0f};
    walls.geometry.AddBox(lintel, lintelAt);
    // The roof overhangs every wall but the door's, which rises in front
    // of that wall past the roof's edge.
    const float roofLeft = HallX - HallHalfWidth - 0.5f, roofRight = DoorWallX + WallHalf;
    const float top[3] = {roofRight - roofLeft, 0.4f, 2.0f * HallHalfLength + 1.0f};
    const float topAt[3] = {(roofLeft + roofRight) / 2.0f, HallHeight, 0.0f};
    roof.geometry.AddBox(top, topAt);
    meshes.push_back({"MeshData_level_factory", {walls, roof}});
    _Draw("MeshData_level_factory", shed);
    const float panel[3] = {0.12f, DoorHeight, 2.0f * DoorHalfLength}, panelAt[3] = {0.0f, 0.0f, 0.0f};
    door.geometry.AddBox(panel, panelAt);
    meshes.push_back({"MeshData_level_factorydoor", {door}});
    const float lampSize[3] = {0.6f, 0.2f, 0.6f}, lampAt[3] = {0.0f, 0.0f, 0.0f};
    lamp.geometry.AddBox(lampSize, lampAt);
    meshes.push_back({"MeshData_level_factorylamp", {lamp}});

    f.factoryLocator = _AddChild("WoodChipFactoryLocator", shed, TMatrix(1.0f));
    meshes.push_back({"MeshData_level_factorybay", {{TrailerBay(terrain, nodes[shed].worldMatrix), "paint"}}});
    _Draw("MeshData_level_factorybay", shed);
    // Over the container's top; its z axis points up.
    f.smoke = _AddChild("TWCDumpParticleEffect", shed, RotatedXAt(-90.0f, 0.0f, DumpHeight, 0.0f));
    const int lights = _AddChild("Factory_Lights", shed, At(DoorX + 0.3f, DoorHeight, DoorHalfLength + 0.6f));
    _Draw("MeshData_level_factorylamp", lights);
    const int rig = _AddChild("WoodChipFactory", shed, TMatrix(1.0f));
    const int doorNode = _AddChild("WoodChipFactory_Door", rig, At(DoorX, 0.0f, 0.0f));
    _Draw("MeshData_level_factorydoor", doorNode);
    if (!_MakeOneBoneRig(f, "WoodChipFactory_Skeleton", "WoodChipFactory", rig, doorNode, nodes[doorNode].localMatrix,
                         TLevelChipTruck::DoorFrames, DoorKey, f.skeleton, f.door, error))
        return false;

    // The chip machine on the ground.
    at[0] = f.machine[0];
    at[1] = f.machine[1] + terrain.HeightAt(f.machine[0], f.machine[2]);
    at[2] = f.machine[2];
    const int machine = _AddNode("ChipMachine", at, f.machineYaw * FactoryDegrees, false);
    TPart frame{{}, "steel"}, housing{{}, "paint"};
    for (float x : {LegX, -LegX})
        for (float z : {LegZ, -LegZ})
        {
            const float leg[3] = {0.3f, HousingBottom, 0.3f}, legAt[3] = {x, 0.0f, z};
            frame.geometry.AddBox(leg, legAt);
        }
    // The chute from the housing's middle to the spout's top, the spout
    // hanging from its end.
    const float chuteTop = HousingBottom + ChuteHeight / 2.0f;
    const float chute[3] = {0.5f, ChuteHeight, SpoutZ + 0.3f}, chuteAt[3] = {0.0f, chuteTop - ChuteHeight, SpoutZ / 2.0f + 0.15f};
    frame.geometry.AddBox(chute, chuteAt);
    const float spout[3] = {0.6f, chuteTop - ChuteHeight - SpoutHeight, 0.6f}, spoutAt[3] = {0.0f, SpoutHeight, SpoutZ};
    frame.geometry.AddBox(spout, spoutAt);
    for (float x : {FeedPlace.x - 0.9f, FeedPlace.x + 0.9f})
    {
        const float rail[3] = {0.2f, 0.3f, 3.0f}, railAt[3] = {x, 0.0f, FeedPlace.z};
        frame.geometry.AddBox(rail, railAt);
    }
    const float body[3] = {2.0f * LegX + 0.3f, 1.8f, 2.0f * LegZ + 0.3f}, bodyAt[3] = {0.0f, HousingBottom, 0.0f};
    housing.geometry.AddBox(body, bodyAt);
    const float feed[3] = {3.2f, 0.5f, 0.8f}, feedAt[3] = {FeedPlace.x / 2.0f - 0.3f, HousingBottom + 0.6f, 0.0f};
    housing.geometry.AddBox(feed, feedAt);
    meshes.push_back({"MeshData_level_chipmachine", {frame, housing}});
    _Draw("MeshData_level_chipmachine", machine);
    f.machineLocator = _AddChild("ChipMachineLocator", machine, TMatrix(1.0f));
    meshes.push_back({"MeshData_level_chipbay", {{TrailerBay(terrain, nodes[machine].worldMatrix), "paint"}}});
    _Draw("MeshData_level_chipbay", machine);
    f.trunkLocator = _AddChild("ChipMachineTrunkLocator", machine, At(FeedPlace.x, FeedPlace.y, FeedPlace.z));
    // Its z axis points down: the chips leave the spout downwards.
    f.chipDrop = _AddChild("ChipParticleDrop", machine, RotatedXAt(90.0f, 0.0f, SpoutHeight, SpoutZ));
    if (machine < 0 || f.chipDrop < 0)
        return fail("more than 4096 nodes");

    // Emitters first: making one may move the other, so each is shaped
    // before the next is made.
    ShapeFallingChips(*MakeEmitter("ChipMachine_Chips", "level.chips", true));
    ShapeSawdust(*MakeEmitter("Factory_Dump", "level.smoke", false));
    const int emitters = g_ParticleManager->GetEmitterDataCount();
    if (!_AttachParticles(f.chipDrop, g_ParticleManager->GetEmitterData(emitters - 2)) ||
        !_AttachParticles(f.smoke, g_ParticleManager->GetEmitterData(emitters - 1)))
        return fail("more than 4096 nodes");
    return _MakeOrbitCamera(f, "WoodFactory_Orbit_Camera", TGameLogicManager::ViewChipFactory, FactoryCameraTurn, error);
}
