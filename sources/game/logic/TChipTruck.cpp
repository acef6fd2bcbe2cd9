/*
 * Builds the chip truck's class description once and hands the same object to every later caller.
 * A static reference at the end makes a call during static initialisation, so the description
 * exists without anyone asking for it. Each pointer field is entered by name, offset and the type
 * id of its target, and the machine controls go in separately as a run-time field.
 */
#include "game/logic/TChipTruck.h"

#include "core/cluster/TClassDescription.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/system/nodes/TNode.h"

#include <cstddef>

TClassDescription& TChipTruck::GetDescription()
{
    using F = TFieldDescription;
    using T = TChipTruck;
    // The controls are described by offset and size alone, without a target type.
    static const TRunTimeField runTime[] = {
        {"TChipTruck::controls", offsetof(T, controls), sizeof(TMachineControls)},
    };
    // Static like the table it refers to, because the description is handed its address and
    // outlives this call.
    static const TImageRules rules{runTime, {}, nullptr};
    // A function-local static is built on first use, so a caller in another file's static
    // initialiser still gets a finished object. The states, fill and timers have no entry here;
    // OnSaveGame and OnLoadGame carry them by hand.
    static TClassDescription description(
        "TChipTruck", TypeId, sizeof(T), nullptr, 0,
        {
            F(F::Pointer, "TChipTruck::pChipTruckLocator", offsetof(T, pChipTruckLocator), TNode::TypeId),
            F(F::Pointer, "TChipTruck::pWoodChipFactoryLocator", offsetof(T, pWoodChipFactoryLocator), TNode::TypeId),
            F(F::Pointer, "TChipTruck::pChipFactorySmoke", offsetof(T, pChipFactorySmoke), TNode::TypeId),
            F(F::Pointer, "TChipTruck::pPlayer", offsetof(T, pPlayer), TNode::TypeId),
            F(F::Pointer, "TChipTruck::pParticles", offsetof(T, pParticles), TNode::TypeId),
            F(F::Pointer, "TChipTruck::pExhaustParticle1", offsetof(T, pExhaustParticle1), TNode::TypeId),
            F(F::Pointer, "TChipTruck::pExhaustParticle2", offsetof(T, pExhaustParticle2), TNode::TypeId),
            F(F::Pointer, "TChipTruck::pChipMachineLocator", offsetof(T, pChipMachineLocator), TNode::TypeId),
            F(F::Pointer, "TChipTruck::pChipMachineTrunkLocator", offsetof(T, pChipMachineTrunkLocator),
              TNode::TypeId),
            F(F::Pointer, "TChipTruck::pChipMachineEffect", offsetof(T, pChipMachineEffect), TNode::TypeId),
            F(F::Pointer, "TChipTruck::pChipTruckSkeleton", offsetof(T, pChipTruckSkeleton), TSkeleton::TypeId),
            F(F::Pointer, "TChipTruck::pChipPileSkeleton", offsetof(T, pChipPileSkeleton), TSkeleton::TypeId),
            F(F::Pointer, "TChipTruck::pChipFactorySkeleton", offsetof(T, pChipFactorySkeleton), TSkeleton::TypeId),
            F(F::Pointer, "TChipTruck::pChipTruckDoorAni", offsetof(T, pChipTruckDoorAni), TAnimation::TypeId),
            F(F::Pointer, "TChipTruck::pChipPileAni", offsetof(T, pChipPileAni), TAnimation::TypeId),
            F(F::Pointer, "TChipTruck::pChipFactoryDoorAni", offsetof(T, pChipFactoryDoorAni), TAnimation::TypeId),
            F(F::Pointer, "TChipTruck::pBody", offsetof(T, pBody), TDynamicsBody::TypeId),
            F(F::Pointer, "TChipTruck::pTrailerBody", offsetof(T, pTrailerBody), TDynamicsBody::TypeId),
        },
        &rules);
    return description;
}

namespace {

// The description joins the registry during static initialisation.
[[maybe_unused]] TClassDescription& s_ChipTruckDescription = TChipTruck::GetDescription();

} // namespace
