#include "game/logic/TTruckAutopilot.h"

#include "core/cluster/TClassDescription.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/system/TNode.h"
#include "qgame/vehicles/TVehicle.h"

#include <cstddef>

TClassDescription& TTruckAutopilot::GetDescription()
{
    using F = TFieldDescription;
    using T = TTruckAutopilot;
    static const TRunTimeField runTime[] = {
        {"TTruckAutopilot::controls", offsetof(T, controls), sizeof(TMachineControls)},
    };
    static const TImageRules rules{runTime, {}, nullptr};
    static TClassDescription description(
        "TTruckAutopilot", TypeId, sizeof(T), nullptr, 0,
        {
            F(F::Pointer, "TTruckAutopilot::curve1", offsetof(T, curve1), TNode::TypeId),
            F(F::Pointer, "TTruckAutopilot::curve2", offsetof(T, curve2), TNode::TypeId),
            F(F::Pointer, "TTruckAutopilot::activecurve", offsetof(T, activecurve), TNode::TypeId),
            F(F::Pointer, "TTruckAutopilot::pPlayer", offsetof(T, pPlayer), TNode::TypeId),
            F(F::Pointer, "TTruckAutopilot::pExhaustParticle1", offsetof(T, pExhaustParticle1), TNode::TypeId),
            F(F::Pointer, "TTruckAutopilot::pExhaustParticle2", offsetof(T, pExhaustParticle2), TNode::TypeId),
            F(F::Pointer, "TTruckAutopilot::pArrow", offsetof(T, pArrow), TNode::TypeId),
            F(F::Pointer, "TTruckAutopilot::pBody", offsetof(T, pBody), TDynamicsBody::TypeId),
            F(F::Pointer, "TTruckAutopilot::pTrailerBody", offsetof(T, pTrailerBody), TDynamicsBody::TypeId),
            F(F::Pointer, "TTruckAutopilot::pVehicle", offsetof(T, pVehicle), TVehicle::TypeId),
        },
        &rules);
    return description;
}

namespace {

// The description joins the registry during static initialisation.
[[maybe_unused]] TClassDescription& s_TruckDescription = TTruckAutopilot::GetDescription();

} // namespace
