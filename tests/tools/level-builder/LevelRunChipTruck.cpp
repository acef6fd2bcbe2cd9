// What a level's chip truck, chip machine and factory hold right after the
// level's load.
#include "LevelRun.h"

#include "engine/dynamics/TDynamicsBody.h"
#include "engine/particle/TParticleNodeSystem.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/render/animation/TSkeletonData.h"
#include "engine/system/nodes/TNodeManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameVehicle.h"
#include "qgame/vehicles/TVehicleManager.h"

#include <cmath>
#include <string>

namespace {

// Reads the loaded game state through the global managers and writes it into a note. Most of this
// is plain reading, but the three skeleton rigs are also posed at their animation's start and end
// to measure how far they move. The check that each rig is at rest therefore has to come before
// that posing, which sets the animation's time. A missing part shows up as false, an empty name or
// -1, while the managers and the chip truck record have to exist before the call.
bool ChipPartNamed(const TNode* node, const char* name)
{
    return node && std::string(node->name.asChar()) == name;
}

// The rig's single instruction must have destination and source 0, and its animation must be
// stopped at time 0. An animation without length fails as well, since it could not move anything.
bool ChipRigAtRest(const TSkeleton* skeleton, const TAnimation* animation)
{
    return skeleton && animation && skeleton->function.aAnimation[0] == animation &&
           skeleton->function.instructionCount == 1 && skeleton->function.aInstruction[0].destination == 0 &&
           skeleton->function.aInstruction[0].sourceA == 0 && animation->state == TAnimation::StateStopped &&
           animation->time == 0.0f && animation->GetLength() > 0;
}

// The skeleton's mapped node at the animation's start and at its end,
// evaluated on this thread; the animation is left at its start.
float MovedByAnimation(TSkeleton* skeleton, TAnimation* animation)
{
    // A real result is a sum of absolute values and so at least 0, which leaves -1 free to mean
    // that nothing could be measured.
    if (!skeleton || !animation || skeleton->nodeMap.Count() < 1 || !skeleton->nodeMap[0].value)
        return -1.0f;
    // This is a reference, so it shows the pose of the latest evaluation; the start and end
    // matrices have to be copied out of it.
    const TNode& moved = *skeleton->nodeMap[0].value;
    const int flags = TSkeleton::EvaluatePose | TSkeleton::EvaluateFromBack;
    skeleton->Evaluate(flags);
    const TMatrix start = moved.localMatrix;
    animation->SetTime(static_cast<float>(animation->GetLength()));
    skeleton->Evaluate(flags);
    const TMatrix end = moved.localMatrix;
    // Both the time and the pose go back to the start, so the evaluation has to be repeated after
    // the time is set.
    animation->SetTime(0.0f);
    skeleton->Evaluate(flags);
    float distance = 0.0f;
    // The sum runs over all 16 elements and mixes turning with shifting, so it is no length in
    // world units. A pure shift by 2 along one axis gives 2, and equal poses give 0.
    for (int i = 0; i < 16; ++i)
        distance += std::fabs(end.m[i] - start.m[i]);
    return distance;
}

float LocatorDistance(const TNode* a, const TNode* b)
{
    if (!a || !b)
        return -1.0f;
    // Elements 12 to 14 hold the translation, so this compares the world origins of the two nodes.
    const float* p = &a->worldMatrix.m[12];
    const float* q = &b->worldMatrix.m[12];
    return TVector::Distance(TVector(p[0], p[1], p[2], 1.0f), TVector(q[0], q[1], q[2], 1.0f));
}

} // namespace

void NoteChipTruck(TChipTruckNote& note)
{
    // The rest the game reaches through the chip truck's record.
    const char* const parts[] = {"ChipTruck", "Factory_Lights"};
    for (const char* name : parts)
        note.nodes[name] = g_NodeManager->FindNode(TName(name)) != nullptr;
    TGameLogicManager& logic = *g_GameLogicManager;
    const TChipTruck& truck = *logic.GetChipTruck();
    note.initialized = truck.IsInitialized();
    note.recordPointsAtItsParts =
        ChipPartNamed(truck.pChipTruckLocator, "WoodChipFTruckLocator") &&
        ChipPartNamed(truck.pWoodChipFactoryLocator, "WoodChipFactoryLocator") &&
        ChipPartNamed(truck.pChipMachineLocator, "ChipMachineLocator") &&
        ChipPartNamed(truck.pChipMachineTrunkLocator, "ChipMachineTrunkLocator") &&
        ChipPartNamed(truck.pChipMachineEffect, "ChipParticleDrop") && ChipPartNamed(truck.pChipFactorySmoke, "TWCDumpParticleEffect") &&
        ChipPartNamed(truck.pPlayer, "ChipTruck_player") && ChipPartNamed(truck.pExhaustParticle1, "CTExhaustParticles1") &&
        ChipPartNamed(truck.pExhaustParticle2, "CTExhaustParticles2");
    // The order truck, pile, factory is also that of the movement values below, so one index means
    // the same rig in all three lists.
    const std::pair<const TSkeleton*, const TAnimation*> rigs[] = {
        {truck.pChipTruckSkeleton, truck.pChipTruckDoorAni},
        {truck.pChipPileSkeleton, truck.pChipPileAni},
        {truck.pChipFactorySkeleton, truck.pChipFactoryDoorAni},
    };
    for (const auto& [skeleton, animation] : rigs)
    {
        // An empty name is pushed for a missing skeleton so that the later rigs keep their index.
        note.skeletons.push_back(skeleton && skeleton->pSkeletonData ? skeleton->pSkeletonData->name.asChar() : "");
        note.animationsAtRest.push_back(ChipRigAtRest(skeleton, animation));
    }
    note.movedByAnimation = {MovedByAnimation(truck.pChipTruckSkeleton, truck.pChipTruckDoorAni),
                             MovedByAnimation(truck.pChipPileSkeleton, truck.pChipPileAni),
                             MovedByAnimation(truck.pChipFactorySkeleton, truck.pChipFactoryDoorAni)};
    static const TName system("TParticleNodeSystem");
    note.chipDropHasSystem = truck.pChipMachineEffect && truck.pChipMachineEffect->FindObject(system) != nullptr;
    const int index = g_VehicleManager->FindVehicle(TName("ChipTruck"));
    const TVehicle* vehicle = index >= 0 ? g_VehicleManager->GetVehicle(index) : nullptr;
    // The trailer is tested for null first, as otherwise two missing bodies would compare equal.
    note.trailerIsSecondaryBody = vehicle && truck.pBody == vehicle->pBody && truck.pTrailerBody &&
                                  truck.pTrailerBody == vehicle->pSecondaryBody;
    const TGameVehicle* record = logic.GetMachineRecord(TGameLogicManager::MachineChipTruck);
    note.recordHoldsIt = record && record->pChipTruck == &truck && record->pGameVehicle == vehicle &&
                         record->pPlayer == truck.pPlayer && record->pExhaustParticle == truck.pExhaustParticle1 &&
                         record->pExhaustParticle2 == truck.pExhaustParticle2;
    // Each filled slot adds 1 to what the note already holds, and empty slots add 0.
    if (vehicle)
        for (TGameSound* sound : vehicle->sound.aSound)
            note.sounds += sound != nullptr;
    note.truckOrbit = logic.FindOrbitCamera(TName("ChipTruck_Orbit_Camera"));
    note.factoryOrbit = logic.FindOrbitCamera(TName("WoodFactory_Orbit_Camera"));
    note.toMachine = LocatorDistance(truck.pChipTruckLocator, truck.pChipMachineLocator);
    note.toFactory = LocatorDistance(truck.pChipTruckLocator, truck.pWoodChipFactoryLocator);
}
