#include "game/logic/TLifter.h"

#include "core/cluster/TClassDescription.h"
#include "engine/dynamics/TDynamicsJoint.h"
#include "engine/render/TSkeleton.h"
#include "engine/system/TNode.h"

#include <cstddef>

TClassDescription& TLifter::GetDescription()
{
    using F = TFieldDescription;
    static const TRunTimeField runTime[] = {
        {"TLifter::controls", offsetof(TLifter, controls), sizeof(TMachineControls)},
    };
    static const TImageRules rules{runTime, {}, nullptr};
    static TClassDescription description(
        "TLifter", TypeId, sizeof(TLifter), nullptr, 0,
        {
            F(F::Pointer, "TLifter::pLifterSkeleton", offsetof(TLifter, pLifterSkeleton), TSkeleton::TypeId),
            F(F::Pointer, "TLifter::joint1", offsetof(TLifter, joint1), TDynamicsJoint::TypeId),
            F(F::Pointer, "TLifter::joint2", offsetof(TLifter, joint2), TDynamicsJoint::TypeId),
            F(F::Pointer, "TLifter::pHand", offsetof(TLifter, pHand), TDynamicsJoint::TypeId),
            F(F::Pointer, "TLifter::pSpotLight", offsetof(TLifter, pSpotLight), TNode::TypeId),
            F(F::Pointer, "TLifter::pPlayer", offsetof(TLifter, pPlayer), TNode::TypeId),
            F(F::Pointer, "TLifter::pExhaustParticle", offsetof(TLifter, pExhaustParticle), TNode::TypeId),
        },
        &rules);
    return description;
}

namespace {

// The description joins the registry during static initialisation.
[[maybe_unused]] TClassDescription& s_LifterDescription = TLifter::GetDescription();

} // namespace
