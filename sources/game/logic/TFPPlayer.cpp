/*
 * Describes the player on foot to the class registry and saves and restores his state. The saved
 * data runs from the body's world matrix through the rotation, the active flag and the nearest
 * tree to the state of a cut, with the animation frame only when the saw was running. Loading
 * reads the same order into local variables and applies them together, so a failed read leaves the
 * player as he was. The cut line is not stored and starts empty after a load.
 */
#include "game/logic/TFPPlayer.h"

#include "core/cluster/TClassDescription.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/SaveFields.h"
#include "game/logic/TOrbitCamera.h"
#include "qgame/savegame/SavedBodyPose.h"

#include <algorithm>
#include <iterator>
#include <cstddef>

// Brings the segment count into 0..MaxCutLineSegments: -3 becomes 0, and a count above the limit
// becomes the limit.
void TFPPlayer::ClampCutLine()
{
    cutlinecount = std::clamp(cutlinecount, 0, MaxCutLineSegments);
}

TClassDescription& TFPPlayer::GetDescription()
{
    using F = TFieldDescription;
    // Created on the first call, so it exists whichever static initialiser asks for it first.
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

constexpr const char* PlayerSavePrefix = "TFPPlayer::OnSaveGame(): error: ";
constexpr const char* PlayerLoadPrefix = "TFPPlayer::OnLoadGame(): error: ";

// The description joins the registry during static initialisation.
[[maybe_unused]] TClassDescription& s_PlayerDescription = TFPPlayer::GetDescription();

} // namespace

int TFPPlayer::OnSaveGame(TGameSaveContext& context)
{
    SaveFields::TWriter out(context, PlayerSavePrefix);
    // Without a body or node an identity matrix is written, so the payload keeps the same layout.
    const TMatrix world = pBody && pBody->pNode ? pBody->pNode->worldMatrix : TMatrix(1.0f);
    out.Matrix(world, "pBody->GetNode()->GetWorld()");
    for (float angle : Rotation)
        out.Float(angle, "Rotation");
    out.Flag(active != 0, "active");
    closest.Save(out);
    out.Int(treeTarget, "treeTarget");
    out.Int(fallingtree, "fallingtree");
    out.Int(fallingtreesounded, "fallingtreesounded");
    out.Int(waitforswitch, "waitforswitch");
    out.Float(fallingtimer, "fallingtimer");
    // The frame is read through pAniCutting without a further check, so IsSawing must not be true
    // when that pointer is null.
    const bool playing = IsSawing();
    out.Flag(playing, "animationplaying");
    if (playing)
        out.Float(pAniCutting->time, "frame");
    return out.Failed();
}

int TFPPlayer::OnLoadGame(TGameSaveContext& context, int treeCount)
{
    SaveFields::TReader in(context, PlayerLoadPrefix);
    TMatrix world(1.0f);
    in.Matrix(world, "m");
    // Collected apart from the member so that a failure halfway does not leave a mix of old and
    // new angles.
    float rotation[4] = {};
    for (float& angle : rotation)
        in.Float(angle, "Rotation");
    const int32_t walking = in.Flag("active");
    TClosestObject found;
    found.Load(in);
    int32_t target = -1, falling = 0, sounded = 0, waiting = 0;
    float timer = 0.0f;
    in.Int(target, "treeTarget");
    in.Int(falling, "fallingtree");
    in.Int(sounded, "fallingtreesounded");
    in.Int(waiting, "waitforswitch");
    in.Float(timer, "fallingtimer");
    const int32_t playing = in.Flag("animationplaying");
    float frame = 0.0f;
    if (playing)
        in.Float(frame, "frame");
    // Everything above only reads; the player is changed from here on, when the whole payload is
    // known to be there.
    if (in.Failed())
        return 1;
    PlaceSavedBody(pBody, world);
    std::copy(std::begin(rotation), std::end(rotation), std::begin(Rotation));
    active = walking;
    closest = found;
    // Replaces the index just copied with the checked one, so a tree the level does not have
    // becomes -1.
    closest.tree = SaveFields::CheckedTree(found.tree, treeCount, PlayerLoadPrefix, "closestobjectid");
    treeTarget = SaveFields::CheckedTree(target, treeCount, PlayerLoadPrefix, "treeTarget");
    fallingtree = falling;
    fallingtreesounded = sounded;
    waitforswitch = waiting;
    fallingtimer = timer;
    // Neither value is in the file, and those of the session before the load would belong to
    // another cut.
    cutlinecount = 0;
    hasLastHit = 0;
    // The body stands still from the saw's start until he walks again.
    if (pBody)
        pBody->SetDynamic(falling || waiting ? 0 : 1);
    // A saved cut resumes at its frame: Play starts the animation, then SetTime moves it on.
    if (playing && pAniCutting)
    {
        pAniCutting->Play(0);
        pAniCutting->SetTime(frame);
    }
    return 0;
}
