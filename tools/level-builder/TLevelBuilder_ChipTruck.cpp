// The level's chip truck (machine 8): the log truck's tractor and trailer
// (TLevelBuilder_Truck.cpp) with a container on the trailer. Its node
// "ChipTruck" carries the tractor and the vehicle "ChipTruck", whose
// secondary body is the trailer. On the trailer stand the truck's locator
// "WoodChipFTruckLocator" (at the bed's middle, on the ground), the
// container with its lid on the skeleton "Trailer2_Skeleton"
// ("WoodChipDoorAnimation" opens it) and the chip pile on "WoodchipSkeleton"
// ("WoodChipTruckAnimation" grows it from empty to full).
#include "tools/level-builder/LevelChipTruck.h"
#include "tools/level-builder/LevelRigs.h"
#include "tools/level-builder/TLevelBuilder.h"

#include "engine/particle/TParticleManager.h"
#include "engine/render/animation/TAnimationManager.h"
#include "engine/render/animation/TSkeletonManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameVehicle.h"
#include "qgame/vehicles/TVehicleManager.h"
#include "tools/content/SkeletonContent.h"

namespace {

using namespace LevelMachine;
using TTrailer = TLevelTrailerMachine;

// Its orbit camera starts behind the tractor's right, looking ahead.
constexpr float ChipTruckCameraTurn = 40.0f - 180.0f;
// Its presets stand 4 metres aside, so that the camera looks at the
// trailer rather than at the tractor 5.4 metres ahead of it, and low:
// parked under the chip machine, the container, the spout and the chips
// falling between them are in the middle of the view, where the presets
// of the other tractors put the spout at the view's bottom edge and the
// machine's housing over the container.
const char* const ChipTruckPresets = "4,-1,-18 4,-1.5,-12 4,0,-26";
// The container on the bed: its walls' height and thickness; the lid
// turns open about the left wall's top edge.
constexpr float ContainerHeight = 1.3f;
constexpr float Wall = 0.06f;
constexpr float LidOpen = 110.0f;
// The pile fills the container's floor up to this height when full.
constexpr float PileHeight = 1.1f;

TAnimationKey LidKey(int frame)
{
    const float t = static_cast<float>(frame) / static_cast<float>(TLevelChipTruck::LidFrames);
    return RotationKey(0.0f, 0.0f, -LidOpen * t,
                       TVector(-TTrailer::BedHalfWidth, TTrailer::BedTop + ContainerHeight, 0.0f, 1.0f));
}

// The pile rises from the floor: scaled in height from almost nothing.
TAnimationKey PileKey(int frame)
{
    TAnimationKey key = RotationKey(0.0f, 0.0f, 0.0f, TVector(0.0f, TTrailer::BedTop, 0.0f, 1.0f));
    const float t = static_cast<float>(frame) / static_cast<float>(TLevelChipTruck::PileFrames);
    key.scale = TVector(1.0f, 0.02f + 0.98f * t, 1.0f, 1.0f);
    return key;
}

} // namespace

bool TLevelBuilder::_ChipTruck(const TLevelStatement& statement, TContentError& error)
{
    chipTruck = std::make_unique<TLevelChipTruck>();
    if (!_TractorStatement(statement, "ChipTruck", *chipTruck, chipTruckSounds, error))
        return false;
    if (!statement.Find("presets"))
    {
        chipTruck->presets.clear();
        ParsePresets(ChipTruckPresets, chipTruck->presets);
    }
    return true;
}

void TLevelBuilder::UseChipTruckSounds(TGameSound* sounds)
{
    chipTruckSounds = sounds;
}

bool TLevelBuilder::_MakeOneBoneRig(const TLevelMachine& m, const std::string& skeletonName,
                                    const std::string& animationName, int rig, int moved, const TMatrix& bind,
                                    int frames, TAnimationKey (*key)(int frame), TSkeleton*& made,
                                    TAnimation*& madeAnimation, TContentError& error)
{
    const auto fail = [&](const std::string& text) { return FailContent(error, m.file, m.line, text); };
    TSkeletonPose* pose = nullptr;
    TSkeleton* skeleton = rigs->AddSkeleton(&pose);
    TSkeletonData* skeletonData = rigs->AddSkeletonData();
    TAnimation* animation = rigs->AddAnimations(1);
    TAnimationData* animationData = rigs->AddAnimationData(1);
    if (!skeleton || !skeletonData || !animation || !animationData)
        return fail("more skeletons or animations than a level holds");
    std::string fault;
    const std::vector<TBoneSource> bones = {{"Root", -1, TMatrix(1.0f)}, {"Part", 0, bind}};
    if (!FillSkeletonData(skeletonName, bones, *skeletonData, fault))
        return fail(fault);
    std::vector<std::vector<TAnimationKey>> tracks(2);
    for (int f = 0; f <= frames; ++f)
    {
        tracks[0].push_back(RotationKey(0.0f, 0.0f, 0.0f, TVector(0.0f, 0.0f, 0.0f, 1.0f)));
        tracks[1].push_back(key(f));
    }
    if (!FillAnimationData(animationName, frames, {"Root", "Part"}, tracks, repository, *animationData, fault))
        return fail(fault);
    WireTwoBoneRig({skeleton, pose, skeletonData, animation, animationData, &nodes[rig], &nodes[moved]}, 30.0f);
    // Reached through the records only: no user id, which keeps the
    // registry's 256 for what the game looks up.
    rigs->SetArrays();
    made = skeleton;
    madeAnimation = animation;
    return true;
}

bool TLevelBuilder::_MakeChipTruck(TContentError& error)
{
    if (!chipTruck)
        return true;
    TLevelChipTruck& c = *chipTruck;
    const auto fail = [&](const std::string& text) { return FailContent(error, c.file, c.line, text); };
    if (!factory)
        return fail("missing statement 'factory'");
    if (!g_SkeletonManager || !g_AnimationManager)
        return fail("the program lacks a manager the chip truck needs");
    if (!_MakeLoaderTractor(c, {"ChipTruck", "ChipTruck", "MeshData_level_chiptruck", true, true, false}, "the chip truck", 40,
                            error))
        return false;
    const int chassis = c.chassisNode;
    const int player = _AddChild("ChipTruck_player", chassis, At(0.0f, 0.9f, 0.6f));
    const int spot = _AddChild("ChipTruck_spotLight", chassis, At(0.0f, 2.35f, 0.0f));
    const int exhaust1 = _AddChild("CTExhaustParticles1", chassis, At(0.35f, 2.35f, -1.2f));
    const int exhaust2 = _AddChild("CTExhaustParticles2", chassis, At(-0.35f, 2.35f, -1.2f));
    _MakeDriver("MeshData_level_chiptruck", player, spot);
    // The trailer gives it the log truck's drive.
    if (!_MakeTrailer(c, "ChipTruck", "MeshData_level_chiptrailer", "chip truck", error))
        return false;
    const int trailer = c.trailerNode;
    const int locator = _AddChild("WoodChipFTruckLocator", trailer, At(0.0f, -TractorRestHeight, 0.0f));

    // The container's walls on the bed, its lid and the pile inside.
    TPart walls{{}, "steel"}, lid{{}, "paint"}, chips{{}, "planks"};
    const float inner = TTrailer::BedHalfWidth - Wall, length = 2.0f * TTrailer::BedHalfLength;
    for (float x : {inner + Wall / 2, -inner - Wall / 2})
    {
        const float size[3] = {Wall, ContainerHeight, length}, at[3] = {x, TTrailer::BedTop, 0.0f};
        walls.geometry.AddBox(size, at);
    }
    for (float z : {TTrailer::BedHalfLength - Wall / 2, Wall / 2 - TTrailer::BedHalfLength})
    {
        const float size[3] = {2.0f * TTrailer::BedHalfWidth, ContainerHeight, Wall}, at[3] = {0.0f, TTrailer::BedTop, z};
        walls.geometry.AddBox(size, at);
    }
    meshes.push_back({"MeshData_level_chipcontainer", {walls}});
    _Draw("MeshData_level_chipcontainer", trailer);
    const float lidSize[3] = {2.0f * TTrailer::BedHalfWidth, Wall, length};
    const float lidAt[3] = {TTrailer::BedHalfWidth, 0.0f, 0.0f};
    lid.geometry.AddBox(lidSize, lidAt);
    meshes.push_back({"MeshData_level_chiplid", {lid}});
    const float pileSize[3] = {2.0f * inner, PileHeight, length - 2.0f * Wall}, pileAt[3] = {0.0f, 0.0f, 0.0f};
    chips.geometry.AddBox(pileSize, pileAt);
    meshes.push_back({"MeshData_level_chippile", {chips}});

    const int containerRig = _AddChild("Trailer2", trailer, TMatrix(1.0f));
    const int lidNode = _AddChild("Trailer2_Lid", containerRig,
                                  At(-TTrailer::BedHalfWidth, TTrailer::BedTop + ContainerHeight, 0.0f));
    _Draw("MeshData_level_chiplid", lidNode);
    const int pileRig = _AddChild("Woodchip", trailer, TMatrix(1.0f));
    const int pileNode = _AddChild("Woodchip_Pile", pileRig, At(0.0f, TTrailer::BedTop, 0.0f));
    _Draw("MeshData_level_chippile", pileNode);
    TChipTruck& record = c.chipTruck;
    if (!_MakeOneBoneRig(c, "Trailer2_Skeleton", "WoodChipDoorAnimation", containerRig, lidNode,
                         nodes[lidNode].localMatrix, TLevelChipTruck::LidFrames, LidKey, record.pChipTruckSkeleton,
                         record.pChipTruckDoorAni, error) ||
        !_MakeOneBoneRig(c, "WoodchipSkeleton", "WoodChipTruckAnimation", pileRig, pileNode,
                         nodes[pileNode].localMatrix, TLevelChipTruck::PileFrames, PileKey, record.pChipPileSkeleton,
                         record.pChipPileAni, error))
        return false;
    if (nodeCount + 2 > MaxNodes)
        return fail("more than 4096 nodes");
    TParticleEmitterData* smoke = MakeEmitter("ChipTruck_Exhaust", "level.smoke", false);
    if (!_AttachParticles(exhaust1, smoke) || !_AttachParticles(exhaust2, smoke))
        return fail("more than 4096 nodes");

    // The game logic's chip truck, with the factory's and the machine's
    // nodes; its vehicle joins its sync record once the vehicles are made.
    TLevelFactory& f = *factory;
    record.initialized = 1;
    record.pChipTruckLocator = &nodes[locator];
    record.pWoodChipFactoryLocator = &nodes[f.factoryLocator];
    record.pChipFactorySmoke = &nodes[f.smoke];
    record.pBody = c.source.body;
    record.pTrailerBody = c.trailer;
    record.pChipFactorySkeleton = f.skeleton;
    record.pChipFactoryDoorAni = f.door;
    record.pPlayer = &nodes[player];
    record.pExhaustParticle1 = &nodes[exhaust1];
    record.pExhaustParticle2 = &nodes[exhaust2];
    record.pChipMachineLocator = &nodes[f.machineLocator];
    record.pChipMachineTrunkLocator = &nodes[f.trunkLocator];
    record.pChipMachineEffect = &nodes[f.chipDrop];
    g_GameLogicManager->SetArray(TChipTruck::TypeId, &record, 1);
    return _MakeOrbitCamera(c, "ChipTruck_Orbit_Camera", TGameLogicManager::MachineChipTruck, ChipTruckCameraTurn, error);
}

void TLevelBuilder::_LinkChipTruck()
{
    if (!chipTruck)
        return;
    TLevelChipTruck& c = *chipTruck;
    ClearAddresses(*c.source.body);
    ClearAddresses(*c.trailer);
    ClearJointAddresses(*c.hitch);
    TGameVehicle& record = _LinkMachine(c, TGameLogicManager::MachineChipTruck, nullptr, c.chipTruck.pPlayer,
                                        c.chipTruck.pExhaustParticle1);
    record.pExhaustParticle2 = c.chipTruck.pExhaustParticle2;
    record.pChipTruck = &c.chipTruck;
    _LinkOrbitCamera(*factory);
}
