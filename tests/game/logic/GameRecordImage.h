#pragma once
// A level repository whose cluster image holds a record of each of the game
// logic's 13 classes and the parameters block (key 162). The records point
// into small arrays of the engine classes they refer to, which one manager
// of the writer's own owns (TRecordTargets). Written by the game logic's
// tests and by the fuzz seeds; both run it over a cluster registry of their
// own, so that the target arrays are this manager's.

#include "ageia/TNxDynamicsBody.h"
#include "ageia/TNxDynamicsJoint.h"
#include "core/cluster/TCluster.h"
#include "directx/render/materials/TDxTexture.h"
#include "engine/input/InputClassDescriptions.h"
#include "core/stream/TMemoryStream.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsJoint.h"
#include "engine/input/TInputAction.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/props/TProp.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/TGameLogicManager.h"
#include "qgame/vehicles/TVehicle.h"
#include "tools/content/RepositoryBuilder.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace GameRecordImage {

// The repository's id.
constexpr int32_t RepositoryId = 0x690;

// Arrays of zeroed objects of the engine classes the records point to, two
// of each class; a loaded image's arrays are taken in place.
class TRecordTargets : public TClusterManager
{
public:
    static constexpr int Count = 2;
    static constexpr int TypeCount = 10;
    static constexpr uint16_t TypeIds[TypeCount] = {
        TNode::TypeId,         TCamera::TypeId,        TSkeleton::TypeId, TAnimation::TypeId,   TDynamicsBody::TypeId,
        TDynamicsJoint::TypeId, TProp::TypeId,         TTexture::TypeId,  TInputAction::TypeId, TVehicle::TypeId,
    };

    // Registers with the cluster as the owner of the classes.
    explicit TRecordTargets(TCluster& cluster)
    {
        // The classes' own descriptions (some are made on first use).
        TClassDescription* const classes[TypeCount] = {
            &TNode::GetDescription(),           &TCamera::GetDescription(),          &TSkeleton::GetDescription(),
            &TAnimation::GetDescription(),      &TNxDynamicsBody::GetDescription(),  &TNxDynamicsJoint::GetDescription(),
            &TProp::GetDescription(),           &TDxTexture::GetDescription(),       &InputActionDescription(),
            &TVehicle::GetDescription(),
        };
        for (int t = 0; t < TypeCount; ++t)
        {
            descriptions[t] = classes[t];
            owned[t].assign(static_cast<size_t>(Count * descriptions[t]->GetObjectSize()), 0);
            bases[t] = owned[t].data();
            counts[t] = Count;
            cluster.AddManager(this, descriptions[t]);
        }
    }

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override
    {
        const int t = Find(typeId);
        if (t < 0)
            return 1;
        *base = bases[t];
        *count = counts[t];
        *description = descriptions[t];
        return 0;
    }
    int SetArray(uint32_t typeId, void* data, int32_t count) override
    {
        const int t = Find(typeId);
        if (t < 0)
            return 1;
        bases[t] = static_cast<uint8_t*>(data);
        counts[t] = data ? count : 0;
        return 0;
    }

    // Element i of the class's current array.
    template <class T>
    T* At(int index)
    {
        const int t = Find(T::TypeId);
        return reinterpret_cast<T*>(bases[t] + index * descriptions[t]->GetObjectSize());
    }
    template <class T>
    int CountOf()
    {
        return counts[Find(T::TypeId)];
    }

private:
    static int Find(uint32_t typeId)
    {
        for (int t = 0; t < TypeCount; ++t)
            if (TypeIds[t] == typeId)
                return t;
        return -1;
    }

    TClassDescription* descriptions[TypeCount] = {};
    std::vector<uint8_t> owned[TypeCount];
    uint8_t* bases[TypeCount] = {};
    int32_t counts[TypeCount] = {};
};

// Stands in the action words of a machine record: only the running program
// fills them, so a loaded record never keeps them.
inline TInputAction* ImageActionWord()
{
    return reinterpret_cast<TInputAction*>(uintptr_t{0x5A5A5A5A});
}

// The records of the image, each pointing into the targets.
struct TRecords
{
    explicit TRecords(TRecordTargets& targets)
    {
        TNode* node0 = targets.At<TNode>(0);
        TNode* node1 = targets.At<TNode>(1);

        camera.pNode = node0;
        camera.pNodeX = node1;
        camera.pCamera = targets.At<TCamera>(0);
        camera.pZoomIn = targets.At<TInputAction>(1);
        camera.pCamMode = targets.At<TInputAction>(0);
        camera.name = TName(uint32_t{0x0C0FFEE0});
        camera.typeName = TName(uint32_t{0xBAD});
        camera.targetcount = 2;
        camera.aPreset[1] = TVector(0.0f, 4.0f, -9.0f, 0.0f);

        tree.pProp = targets.At<TProp>(0);
        tree.pImposterProp = targets.At<TProp>(1);
        tree.pBody = targets.At<TDynamicsBody>(1);
        tree.pCrossSign = node1;
        tree.dead = 1;
        tree.cuttingenabled = 1;

        log.pProp = targets.At<TProp>(1);
        log.pBody = targets.At<TDynamicsBody>(0);
        log.sleeping = 0;

        truck.initialized = 1;
        truck.curve1 = node0;
        truck.curve2 = node1;
        truck.pVehicle = targets.At<TVehicle>(1);
        truck.pBody = targets.At<TDynamicsBody>(0);
        truck.pTrailerBody = targets.At<TDynamicsBody>(1);
        truck.pArrow = node1;
        truck.controls.aAction[TMachineControls::SendTruck] = ImageActionWord();

        bush.position = TVector(1.0f, 2.0f, 3.0f, 1.0f);

        lifter.initialized = 1;
        lifter.pLifterSkeleton = targets.At<TSkeleton>(1);
        lifter.joint1 = targets.At<TDynamicsJoint>(0);
        lifter.joint2 = targets.At<TDynamicsJoint>(1);
        lifter.pHand = targets.At<TDynamicsJoint>(1);
        lifter.rotation = -40.0f;
        lifter.gear.controls.aAction[TMachineControls::LiftUp] = ImageActionWord();

        puller.initialized = 1;
        puller.pRopeJoint = targets.At<TDynamicsJoint>(0);
        puller.pLockJointNode = node1;
        puller.driveposition = 0.1f;
        puller.gear.controls.aAction[TMachineControls::Action] = ImageActionWord();

        cutter.initialized = 1;
        cutter.pCutterLocator = node0;
        cutter.pSpotLight = node1;
        cutter.pCutterSkeleton = targets.At<TSkeleton>(0);
        cutter.pAniCutting = targets.At<TAnimation>(1);
        cutter.treeTarget = 0;
        cutter.controls.aAction[TMachineControls::Action] = ImageActionWord();
        cutter.controls.aAction[TMachineControls::ToggleLights] = ImageActionWord();

        chipTruck.initialized = 1;
        chipTruck.pChipPileAni = targets.At<TAnimation>(0);
        chipTruck.pBody = targets.At<TDynamicsBody>(1);
        chipTruck.fill = 40;
        chipTruck.controls.aAction[TMachineControls::Shift] = ImageActionWord();

        feller.initialized = 1;
        feller.pFellerSkeleton = targets.At<TSkeleton>(0);
        feller.pAniLight = targets.At<TAnimation>(1);
        feller.pImposterBody = targets.At<TDynamicsBody>(0);
        feller.pTreeNodeExtended = node1;
        feller.aGuide[4] = 2.5f;
        feller.controls.aAction[TMachineControls::MoveFork2Far] = ImageActionWord();

        player->initialized = 1;
        player->pCamera = targets.At<TCamera>(1);
        player->pOrbitCamera = &camera;
        player->pRayLineTexture = targets.At<TTexture>(1);
        player->cutlinecount = 3;

        machines[0].pGameVehicle = targets.At<TVehicle>(0);
        machines[0].pPlayer = node1;
        machines[0].pCutter = &cutter;
        machines[1].pPuller = &puller;
        machines[5].pTruck = &truck;
        machines[5].pExhaustParticle2 = node0;
        machines[6].pFeller = &feller;
        machines[8].pChipTruck = &chipTruck;
        machines[3].pLifter = &lifter;

        help.name = TName(uint32_t{0x4E1B});
        help.pageCount = 7;
        help.pTexture[0] = targets.At<TTexture>(0);
        help.pTexture[3] = targets.At<TTexture>(1);
    }

    TOrbitCamera camera;
    TTree tree;
    TTrunk log;
    TTruckAutopilot truck;
    TBush bush;
    TLifter lifter;
    TPuller puller;
    TCutter cutter;
    TChipTruck chipTruck;
    TFeller feller;
    std::unique_ptr<TFPPlayer> player = std::make_unique<TFPPlayer>();
    // The levels' machine sync records 0 to 8.
    TGameVehicle machines[9];
    THelpCategory help;
};

// The records handed to the game logic manager for saving; taken back after.
inline void AttachRecords(TGameLogicManager& logic, TRecords& records)
{
    logic.SetArray(TOrbitCamera::TypeId, &records.camera, 1);
    logic.SetArray(TTree::TypeId, &records.tree, 1);
    logic.SetArray(TTrunk::TypeId, &records.log, 1);
    logic.SetArray(TTruckAutopilot::TypeId, &records.truck, 1);
    logic.SetArray(TBush::TypeId, &records.bush, 1);
    logic.SetArray(TLifter::TypeId, &records.lifter, 1);
    logic.SetArray(TPuller::TypeId, &records.puller, 1);
    logic.SetArray(TCutter::TypeId, &records.cutter, 1);
    logic.SetArray(TChipTruck::TypeId, &records.chipTruck, 1);
    logic.SetArray(TFeller::TypeId, &records.feller, 1);
    logic.SetArray(TFPPlayer::TypeId, records.player.get(), 1);
    logic.SetArray(TGameVehicle::TypeId, records.machines, 9);
    logic.SetArray(THelpCategory::TypeId, &records.help, 1);
}

inline void DetachRecords(TGameLogicManager& logic)
{
    for (uint32_t typeId : {156u, 159u, 158u, 161u, 165u, 162u, 163u, 164u, 169u, 166u, 167u, 168u, 170u})
        logic.SetArray(typeId, nullptr, 0);
}

// The level's parameters in the image's block.
inline void SetImageParameters(TGameParameters& parameters)
{
    parameters.gametype = 3;
    parameters.machine = TGameLogicManager::MachineCutter;
    parameters.targettrees = 5;
    parameters.timelimit = 600.0f;
    parameters.timeofday = 0.5f;
    parameters.sawmillcranelights = 1;
}

// The repository's bytes: the image of the records and of the parameters
// (empty when the cluster could not write it). The logic manager's arrays
// and parameters are as before afterwards.
inline std::vector<uint8_t> WriteRepository(TGameLogicManager& logic, TRecordTargets& targets)
{
    TRecords records(targets);
    AttachRecords(logic, records);
    const TGameParameters kept = logic.parameters;
    SetImageParameters(logic.parameters);
    TMemoryStream stream;
    const int saved = g_Cluster->__SaveManagers(&stream, {&logic, &targets});
    logic.parameters = kept;
    DetachRecords(logic);
    if (saved != 0)
        return {};
    const uint8_t* bytes = static_cast<const uint8_t*>(stream.GetBuffer(0));
    RepositoryBuilder builder(RepositoryId);
    builder.SetClusterImage(std::vector<uint8_t>(bytes, bytes + stream.GetSize()));
    return builder.Build();
}

// The cluster image inside a repository's bytes.
inline std::vector<uint8_t> ClusterImageOf(const std::vector<uint8_t>& repository)
{
    TRepositoryHeader header;
    if (repository.size() < sizeof(header))
        return {};
    std::memcpy(&header, repository.data(), sizeof(header));
    if (header.clusterOffset <= 0 || static_cast<size_t>(header.clusterOffset) > repository.size())
        return {};
    return std::vector<uint8_t>(repository.begin() + header.clusterOffset, repository.end());
}

} // namespace GameRecordImage
