// The level's chip factory and chip machine, which the chip truck works
// between. The factory is a shed the truck drives through along its z; the
// truck stops with its locator on "WoodChipFactoryLocator" (on the ground
// in the shed's middle), where the door in the shed's right wall
// ("WoodChipFactory_Skeleton" with "WoodChipFactory" raises it) opens to
// the intake and the dump particles "TWCDumpParticleEffect" fly over the
// container. The lamps "Factory_Lights" hang under its roof and the orbit
// camera "WoodFactory_Orbit_Camera" watches it. The chip machine stands on
// legs over "ChipMachineLocator", where the truck parks heading the
// machine's -z; logs are fed at "ChipMachineTrunkLocator" on its left, and
// chips fall from its spout ("ChipParticleDrop").
#include "tools/level-builder/LevelChipTruck.h"
#include "tools/level-builder/TLevelBuilder.h"

#include "engine/particle/TParticleManager.h"
#include "game/logic/TGameLogicManager.h"
#include "tools/content/SkeletonContent.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace LevelMachine;

constexpr float FactoryDegrees = 3.14159265358979f / 180.0f;
// The shed: its walls stand this far either side of the way through,
// this long and high; the door fills the gap in the right wall.
constexpr float ShedHalfWidth = 3.6f;
constexpr float ShedHalfLength = 8.0f;
constexpr float ShedHeight = 5.5f;
constexpr float DoorHalfLength = 3.0f;
constexpr float DoorHeight = 4.4f;
constexpr float DoorRise = 4.2f;
// Its orbit camera looks at the shed from before its right front corner.
constexpr float FactoryCameraTurn = 40.0f;
// The chip machine: its legs either side of the truck, its housing over
// the container, the spout below it and the feed place on its left.
constexpr float LegX = 2.3f;
constexpr float LegZ = 1.3f;
constexpr float HousingBottom = 3.6f;
constexpr float SpoutHeight = 3.0f;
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

TAnimationKey DoorKey(int frame)
{
    const float t = static_cast<float>(frame) / static_cast<float>(TLevelChipTruck::DoorFrames);
    return RotationKey(0.0f, 0.0f, 0.0f, TVector(ShedHalfWidth, DoorRise * t, 0.0f, 1.0f));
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

    // The shed on the ground.
    float at[3] = {f.position[0], f.position[1] + terrain.HeightAt(f.position[0], f.position[2]), f.position[2]};
    const int shed = _AddNode("WoodChipFactory_Shed", at, f.yaw * FactoryDegrees, false);
    f.chassisNode = shed;
    TPart walls{{}, "planks"}, roof{{}, "roof"}, door{{}, "steel"}, lamp{{}, "paint"};
    const float full[3] = {0.3f, ShedHeight, 2.0f * ShedHalfLength}, fullAt[3] = {-ShedHalfWidth, 0.0f, 0.0f};
    walls.geometry.AddBox(full, fullAt);
    const float part = ShedHalfLength - DoorHalfLength;
    for (float z : {DoorHalfLength + part / 2.0f, -DoorHalfLength - part / 2.0f})
    {
        const float size[3] = {0.3f, ShedHeight, part}, place[3] = {ShedHalfWidth, 0.0f, z};
        walls.geometry.AddBox(size, place);
    }
    const float lintel[3] = {0.3f, ShedHeight - DoorHeight, 2.0f * DoorHalfLength};
    const float lintelAt[3] = {ShedHalfWidth, DoorHeight, 0.0f};
    walls.geometry.AddBox(lintel, lintelAt);
    const float top[3] = {2.0f * ShedHalfWidth + 1.0f, 0.4f, 2.0f * ShedHalfLength + 1.0f};
    const float topAt[3] = {0.0f, ShedHeight, 0.0f};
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
    f.smoke = _AddChild("TWCDumpParticleEffect", shed, At(0.0f, 2.2f, 0.0f));
    const int lights = _AddChild("Factory_Lights", shed, At(0.0f, ShedHeight - 0.3f, 0.0f));
    _Draw("MeshData_level_factorylamp", lights);
    const int rig = _AddChild("WoodChipFactory", shed, TMatrix(1.0f));
    const int doorNode = _AddChild("WoodChipFactory_Door", rig, At(ShedHalfWidth, 0.0f, 0.0f));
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
    const float spout[3] = {0.6f, HousingBottom - SpoutHeight, 0.6f}, spoutAt[3] = {0.0f, SpoutHeight, 0.0f};
    frame.geometry.AddBox(spout, spoutAt);
    for (float x : {FeedPlace.x - 0.9f, FeedPlace.x + 0.9f})
    {
        const float rail[3] = {0.2f, 0.3f, 3.0f}, railAt[3] = {x, 0.0f, FeedPlace.z};
        frame.geometry.AddBox(rail, railAt);
    }
    const float body[3] = {2.0f * LegX + 0.3f, 1.8f, 2.0f * LegZ + 0.3f}, bodyAt[3] = {0.0f, HousingBottom, 0.0f};
    housing.geometry.AddBox(body, bodyAt);
    const float chute[3] = {3.2f, 0.5f, 0.8f}, chuteAt[3] = {FeedPlace.x / 2.0f - 0.3f, HousingBottom + 0.6f, 0.0f};
    housing.geometry.AddBox(chute, chuteAt);
    meshes.push_back({"MeshData_level_chipmachine", {frame, housing}});
    _Draw("MeshData_level_chipmachine", machine);
    f.machineLocator = _AddChild("ChipMachineLocator", machine, TMatrix(1.0f));
    meshes.push_back({"MeshData_level_chipbay", {{TrailerBay(terrain, nodes[machine].worldMatrix), "paint"}}});
    _Draw("MeshData_level_chipbay", machine);
    f.trunkLocator = _AddChild("ChipMachineTrunkLocator", machine, At(FeedPlace.x, FeedPlace.y, FeedPlace.z));
    f.chipDrop = _AddChild("ChipParticleDrop", machine, At(0.0f, SpoutHeight, 0.0f));
    if (machine < 0 || f.chipDrop < 0)
        return fail("more than 4096 nodes");

    // Emitters first: making one may move the other.
    MakeEmitter("ChipMachine_Chips", "level.chips", true);
    MakeEmitter("Factory_Dump", "level.chips", true);
    const int emitters = g_ParticleManager->GetEmitterDataCount();
    if (!_AttachParticles(f.chipDrop, g_ParticleManager->GetEmitterData(emitters - 2)) ||
        !_AttachParticles(f.smoke, g_ParticleManager->GetEmitterData(emitters - 1)))
        return fail("more than 4096 nodes");
    return _MakeOrbitCamera(f, "WoodFactory_Orbit_Camera", TGameLogicManager::ViewChipFactory, FactoryCameraTurn, error);
}
