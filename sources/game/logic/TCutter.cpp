#include "game/logic/TCutter.h"

#include "core/cluster/TClassDescription.h"
#include "engine/render/TAnimation.h"
#include "engine/render/TSkeleton.h"
#include "engine/system/TNode.h"

#include <cstddef>

TClassDescription& TCutter::GetDescription()
{
    using F = TFieldDescription;
    static const TRunTimeField runTime[] = {
        {"TCutter::controls", offsetof(TCutter, controls), sizeof(TMachineControls)},
    };
    static const TImageRules rules{runTime, {}, nullptr};
    static TClassDescription description(
        "TCutter", TypeId, sizeof(TCutter), nullptr, 0,
        {
            F(F::Pointer, "TCutter::pCutterLocator", offsetof(TCutter, pCutterLocator), TNode::TypeId),
            F(F::Pointer, "TCutter::pSpotLight", offsetof(TCutter, pSpotLight), TNode::TypeId),
            F(F::Pointer, "TCutter::pPlayer", offsetof(TCutter, pPlayer), TNode::TypeId),
            F(F::Pointer, "TCutter::pParticles", offsetof(TCutter, pParticles), TNode::TypeId),
            F(F::Pointer, "TCutter::pExhaustParticle", offsetof(TCutter, pExhaustParticle), TNode::TypeId),
            F(F::Pointer, "TCutter::pCutterSkeleton", offsetof(TCutter, pCutterSkeleton), TSkeleton::TypeId),
            F(F::Pointer, "TCutter::pAniCutting", offsetof(TCutter, pAniCutting), TAnimation::TypeId),
        },
        &rules);
    return description;
}

namespace {

// The description joins the registry during static initialisation.
[[maybe_unused]] TClassDescription& s_CutterDescription = TCutter::GetDescription();

} // namespace
