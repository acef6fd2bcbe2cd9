/*
 * Registers the puller record with the class registry and carries its state through the save
 * chunk. The description is built once and lists the record's node and joint pointers, with the
 * driver's controls marked as run-time data. Saving writes the fields in a fixed order ending with
 * the gear, and loading reads them in that same order, so a change on one side needs the same
 * change on the other.
 */
#include "game/logic/TPuller.h"

#include "core/cluster/TClassDescription.h"
#include "engine/dynamics/TDynamicsJoint.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/SaveFields.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

TClassDescription& TPuller::GetDescription()
{
    using F = TFieldDescription;
    static const TRunTimeField runTime[] = {
        {"TPuller::controls", offsetof(TPuller, gear.controls), sizeof(TMachineControls)},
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
            F(F::Pointer, "TPuller::pExhaustParticle", offsetof(TPuller, gear.pExhaustParticle), TNode::TypeId),
        },
        &rules);
    return description;
}

namespace {

// The description joins the registry during static initialisation.
[[maybe_unused]] TClassDescription& s_PullerDescription = TPuller::GetDescription();

} // namespace

namespace {

constexpr const char* PullerSavePrefix = "TPuller::OnSaveGame(): error: ";
constexpr const char* PullerLoadPrefix = "TPuller::OnLoadGame(): error: ";

} // namespace

int TPuller::OnSaveGame(TGameSaveContext& context)
{
    SaveFields::TWriter out(context, PullerSavePrefix);
    out.Int(initialized, "initialized");
    out.Float(driveposition, "driveposition");
    // The lock is stored both as the node's state and as jointlocked; a missing node is saved as
    // not shown.
    out.Flag(pLockJointNode && pLockJointNode->IsEnabled(), "pLockJointNode->isShown()");
    out.Int(jointlocked, "jointlocked");
    gear.Save(out);
    return out.Failed();
}

int TPuller::OnLoadGame(TGameSaveContext& context)
{
    SaveFields::TReader in(context, PullerLoadPrefix);
    in.Int(initialized, "initialized");
    // Read as it stands: a value out of range is brought into it below.
    float rope = driveposition;
    in.RawFloat(rope, "driveposition");
    const int32_t shown = in.Flag("isshown");
    in.Int(jointlocked, "jointlocked");
    gear.Load(in);
    // The rope value is still in its local here, so a failed read leaves driveposition untouched.
    if (in.Failed())
        return 1;
    // The rope joint's drive takes the position at the next key press:
    // keep it where the winding can put it.
    if (!(rope >= RopeLow && rope <= RopeHigh))
    {
        LOG_ERROR(PullerLoadPrefix, "driveposition %g out of range", static_cast<double>(rope));
        // The negated test above also catches NaN, which fails both comparisons. So 0.5 becomes
        // 0.15, -2 becomes -0.8, and NaN or an infinity becomes 0.
        rope = std::isfinite(rope) ? std::clamp(rope, RopeLow, RopeHigh) : 0.0f;
    }
    driveposition = rope;
    // Set directly and not through SetJointLock, so a load plays no lock sound and sends nothing
    // to the server.
    if (pLockJointNode && pLockJointNode->IsEnabled() != (shown != 0))
        pLockJointNode->Enable(shown, TNode::Own);
    return 0;
}
