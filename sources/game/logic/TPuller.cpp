#include "game/logic/TPuller.h"

#include "core/cluster/TClassDescription.h"
#include "engine/dynamics/TDynamicsJoint.h"
#include "engine/system/TNode.h"

#include <cstddef>

TClassDescription& TPuller::GetDescription()
{
    using F = TFieldDescription;
    static const TRunTimeField runTime[] = {
        {"TPuller::controls", offsetof(TPuller, controls), sizeof(TMachineControls)},
    };
    static const TImageRules rules{runTime, {}, nullptr};
    static TClassDescription description(
        "TPuller", TypeId, sizeof(TPuller), nullptr, 0,
        {
            F(F::Pointer, "TPuller::pRopeJoint", offsetof(TPuller, pRopeJoint), TDynamicsJoint::TypeId),
            F(F::Pointer, "TPuller::joint1", offsetof(TPuller, joint1), TDynamicsJoint::TypeId),
            F(F::Pointer, "TPuller::joint2", offsetof(TPuller, joint2), TDynamicsJoint::TypeId),
            F(F::Pointer, "TPuller::pSpotLight", offsetof(TPuller, pSpotLight), TNode::TypeId),
            F(F::Pointer, "TPuller::pPlayer", offsetof(TPuller, pPlayer), TNode::TypeId),
            F(F::Pointer, "TPuller::pLockJointNode", offsetof(TPuller, pLockJointNode), TNode::TypeId),
            F(F::Pointer, "TPuller::pExhaustParticle", offsetof(TPuller, pExhaustParticle), TNode::TypeId),
        },
        &rules);
    return description;
}

namespace {

// The description joins the registry during static initialisation.
[[maybe_unused]] TClassDescription& s_PullerDescription = TPuller::GetDescription();

} // namespace
