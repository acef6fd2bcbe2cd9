/*
 * Describes the cutter record to the class registry and moves its changing state in and out of a
 * saved game. The description names the pointer fields with the class each one points to, and is
 * registered before main through a static reference. Saving and loading are a matched pair: both
 * walk the fields in one fixed order, with the animation frame present only when a cut was
 * playing. Tree indices are checked against the level once the whole payload has been read.
 */
#include "game/logic/TCutter.h"

#include "core/cluster/TClassDescription.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/SaveFields.h"

#include <cstddef>

TClassDescription& TCutter::GetDescription()
{
    using F = TFieldDescription;
    static const TRunTimeField runTime[] = {
        {"TCutter::controls", offsetof(TCutter, controls), sizeof(TMachineControls)},
    };
    static const TImageRules rules{runTime, {}, nullptr};
    // Built on the first call, so other static initialisers can ask for it in any order. The rules
    // are static too, because the description is given their address.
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

constexpr const char* CutterSavePrefix = "TCutter::OnSaveGame(): error: ";
constexpr const char* CutterLoadPrefix = "TCutter::OnLoadGame(): error: ";

// The description joins the registry during static initialisation.
[[maybe_unused]] TClassDescription& s_CutterDescription = TCutter::GetDescription();

} // namespace

int TCutter::OnSaveGame(TGameSaveContext& context)
{
    SaveFields::TWriter out(context, CutterSavePrefix);
    out.Int(initialized, "initialized");
    closest.Save(out);
    out.Int(fallingtree, "fallingtree");
    out.Int(fallingtreesounded, "fallingtreesounded");
    out.Int(treeTarget, "treeTarget");
    // IsCutting is false without an animation, so the pointer is valid wherever the frame is
    // written.
    const bool playing = IsCutting();
    out.Flag(playing, "animationplaying");
    if (playing)
        out.Float(pAniCutting->time, "frame");
    return out.Failed();
}

int TCutter::OnLoadGame(TGameSaveContext& context, int treeCount)
{
    SaveFields::TReader in(context, CutterLoadPrefix);
    in.Int(initialized, "initialized");
    closest.Load(in);
    in.Int(fallingtree, "fallingtree");
    in.Int(fallingtreesounded, "fallingtreesounded");
    in.Int(treeTarget, "treeTarget");
    const int32_t playing = in.Flag("animationplaying");
    float frame = 0.0f;
    // The stored flag alone decides whether a frame is read, even in a level without the
    // animation; otherwise the stream would lose its place.
    if (playing)
        in.Float(frame, "frame");
    if (in.Failed())
        return 1;
    // With ten trees, index 9 is kept and index 10 becomes -1, so later lookups do not use an
    // index from another level.
    closest.tree = SaveFields::CheckedTree(closest.tree, treeCount, CutterLoadPrefix, "closestobjectid");
    treeTarget = SaveFields::CheckedTree(treeTarget, treeCount, CutterLoadPrefix, "treeTarget");
    if (playing && pAniCutting)
    {
        // Play comes first, then SetTime moves the running animation to the saved frame.
        pAniCutting->Play(0);
        pAniCutting->SetTime(frame);
    }
    return 0;
}
