/*
 * Describes the lifter's pointers to the class registry and writes and reads its part of a saved
 * game. Saving and loading take the same fields in the same order: initialized, the arm's angle,
 * then the gear. The loaded angle is checked before it reaches the record, because the control
 * step drives the arm's joint with it.
 */
#include "game/logic/TLifter.h"

#include "core/cluster/TClassDescription.h"
#include "engine/dynamics/TDynamicsJoint.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/SaveFields.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

TClassDescription& TLifter::GetDescription()
{
    using F = TFieldDescription;
    // The controls belong to the running program, so they are listed apart from the pointers
    // below.
    static const TRunTimeField runTime[] = {
        {"TLifter::controls", offsetof(TLifter, gear.controls), sizeof(TMachineControls)},
    };
    // Static because the description is given its address and outlives this call.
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
            F(F::Pointer, "TLifter::pExhaustParticle", offsetof(TLifter, gear.pExhaustParticle), TNode::TypeId),
        },
        &rules);
    return description;
}

namespace {

// The description joins the registry during static initialisation.
[[maybe_unused]] TClassDescription& s_LifterDescription = TLifter::GetDescription();

} // namespace

namespace {

constexpr const char* LifterSavePrefix = "TLifter::OnSaveGame(): error: ";
constexpr const char* LifterLoadPrefix = "TLifter::OnLoadGame(): error: ";

} // namespace

int TLifter::OnSaveGame(TGameSaveContext& context)
{
    SaveFields::TWriter out(context, LifterSavePrefix);
    out.Int(initialized, "initialized");
    out.Float(rotation, "rotation");
    gear.Save(out);
    return out.Failed();
}

int TLifter::OnLoadGame(TGameSaveContext& context)
{
    SaveFields::TReader in(context, LifterLoadPrefix);
    in.Int(initialized, "initialized");
    // Read as it stands: a value out of range is brought into it below.
    float angle = rotation;
    in.RawFloat(angle, "rotation");
    gear.Load(in);
    // A failed read leaves here before rotation is touched, so the arm keeps its old angle.
    if (in.Failed())
        return 1;
    // Every control step drives the arm's joint to this angle: keep it
    // where the keys can move it.
    if (!(angle >= ArmLow && angle <= ArmHigh))
    {
        // The range test is negated so that NaN, which fails both comparisons, ends up here too.
        LOG_ERROR(LifterLoadPrefix, "rotation %g out of range", static_cast<double>(angle));
        // 25 becomes 10 and -200 becomes -80, while NaN or an infinity becomes 0.
        angle = std::isfinite(angle) ? std::clamp(angle, ArmLow, ArmHigh) : 0.0f;
    }
    rotation = angle;
    // A corrected angle does not count as a failure.
    return 0;
}
