/*
 * Describes the machine's sync record to the class registry, so that its links to the vehicle,
 * nodes and machine objects are known by name, offset and target class. GetDescription builds the
 * description once, and the reference at the end of the file forces that during static
 * initialisation. Only the pointer members are described; the input record and the last sync time
 * are not.
 */
#include "game/logic/TGameVehicle.h"

#include "core/cluster/TClassDescription.h"
#include "core/system/NameHash.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/TChipTruck.h"
#include "game/logic/TCutter.h"
#include "game/logic/TFeller.h"
#include "game/logic/TLifter.h"
#include "game/logic/TPuller.h"
#include "game/logic/TTruckAutopilot.h"
#include "qgame/vehicles/TVehicle.h"

#include <cstddef>

const TName* TGameVehicle::GetClassName()
{
    // Static, so the returned pointer stays valid after the call.
    static constexpr TName name{NameHash("TGameVehicle")};
    return &name;
}

TClassDescription& TGameVehicle::GetDescription()
{
    using F = TFieldDescription;
    // Holds the members' default values. It is constructed before the description that takes its
    // address, and so is destroyed after it.
    static const TGameVehicle prototype;
    // A function-local static is built at the first call, so a caller in another file's static
    // initialisation still gets a complete description. A pointer member added to the class needs
    // its own row here, with the type id of the class it points to.
    static TClassDescription description(
        "TGameVehicle", TypeId, sizeof(TGameVehicle), &prototype, 1,
        {
            F(F::Pointer, "TGameVehicle::pGameVehicle", offsetof(TGameVehicle, pGameVehicle), TVehicle::TypeId),
            F(F::Pointer, "TGameVehicle::pSpotLight", offsetof(TGameVehicle, pSpotLight), TNode::TypeId),
            F(F::Pointer, "TGameVehicle::pPlayer", offsetof(TGameVehicle, pPlayer), TNode::TypeId),
            F(F::Pointer, "TGameVehicle::pParticles", offsetof(TGameVehicle, pParticles), TNode::TypeId),
            F(F::Pointer, "TGameVehicle::pExhaustParticle", offsetof(TGameVehicle, pExhaustParticle), TNode::TypeId),
            F(F::Pointer, "TGameVehicle::pExhaustParticle2", offsetof(TGameVehicle, pExhaustParticle2),
              TNode::TypeId),
            F(F::Pointer, "TGameVehicle::pCrane", offsetof(TGameVehicle, pCrane), CraneTypeId),
            F(F::Pointer, "TGameVehicle::pCutter", offsetof(TGameVehicle, pCutter), TCutter::TypeId),
            F(F::Pointer, "TGameVehicle::pChipTruck", offsetof(TGameVehicle, pChipTruck), TChipTruck::TypeId),
            F(F::Pointer, "TGameVehicle::pFeller", offsetof(TGameVehicle, pFeller), TFeller::TypeId),
            F(F::Pointer, "TGameVehicle::pLifter", offsetof(TGameVehicle, pLifter), TLifter::TypeId),
            F(F::Pointer, "TGameVehicle::pPuller", offsetof(TGameVehicle, pPuller), TPuller::TypeId),
            F(F::Pointer, "TGameVehicle::pTruck", offsetof(TGameVehicle, pTruck), TTruckAutopilot::TypeId),
        });
    return description;
}

namespace {

// The description joins the registry during static initialisation.
[[maybe_unused]] TClassDescription& s_GameVehicleDescription = TGameVehicle::GetDescription();

} // namespace
