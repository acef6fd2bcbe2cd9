#include "game/logic/TFPPlayer.h"

#include "core/cluster/TClassDescription.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/TAnimation.h"
#include "engine/render/TCamera.h"
#include "engine/render/TSkeleton.h"
#include "engine/render/TTexture.h"
#include "engine/system/TNode.h"
#include "game/logic/TOrbitCamera.h"

#include <algorithm>
#include <cstddef>

void TFPPlayer::ClampCutLine()
{
    cutlinecount = std::clamp(cutlinecount, 0, MaxCutLineSegments);
}

TClassDescription& TFPPlayer::GetDescription()
{
    using F = TFieldDescription;
    static TClassDescription description(
        "TFPPlayer", TypeId, sizeof(TFPPlayer), nullptr, 0,
        {
            F(F::Pointer, "TFPPlayer::pCamera", offsetof(TFPPlayer, pCamera), TCamera::TypeId),
            F(F::Pointer, "TFPPlayer::pBody", offsetof(TFPPlayer, pBody), TDynamicsBody::TypeId),
            F(F::Pointer, "TFPPlayer::pMotorkaNode", offsetof(TFPPlayer, pMotorkaNode), TNode::TypeId),
            F(F::Pointer, "TFPPlayer::pParticles", offsetof(TFPPlayer, pParticles), TNode::TypeId),
            F(F::Pointer, "TFPPlayer::pRayLineLocator", offsetof(TFPPlayer, pRayLineLocator), TNode::TypeId),
            F(F::Pointer, "TFPPlayer::pPlayerSkeleton", offsetof(TFPPlayer, pPlayerSkeleton), TSkeleton::TypeId),
            F(F::Pointer, "TFPPlayer::pAniCutting", offsetof(TFPPlayer, pAniCutting), TAnimation::TypeId),
            F(F::Pointer, "TFPPlayer::pOrbitCamera", offsetof(TFPPlayer, pOrbitCamera), TOrbitCamera::TypeId),
            F(F::Pointer, "TFPPlayer::pRayLineTexture", offsetof(TFPPlayer, pRayLineTexture), TTexture::TypeId),
        });
    return description;
}

namespace {

// The description joins the registry during static initialisation.
[[maybe_unused]] TClassDescription& s_PlayerDescription = TFPPlayer::GetDescription();

} // namespace
