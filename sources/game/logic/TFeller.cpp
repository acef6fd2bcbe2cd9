/*
 * Describes the feller's record to the class registry and names the skeleton joints it drives. The
 * description pairs each pointer member with its offset and the type id of what it points to,
 * while plain numbers and matrices are not listed. It is built on the first call of GetDescription
 * and shared by later callers; the reference at the end of the code makes that call during static
 * initialisation.
 */
#include "game/logic/TFeller.h"

#include "core/cluster/TClassDescription.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/system/nodes/TNode.h"

#include <cstddef>

// The order must follow TModifier, whose values index the aModifier slots: name 0 is the turret,
// name 4 the big head.
const char* const TFeller::ModifierNames[ModifierCount] = {
    "Turret_Joint_Modifier",     "Hand_Big_Joint_Modifier", "Hand_Small_Joint_Modifier",
    "Head_Small_Joint_Modifier", "Head_Big_Joint_Modifier",
};

TClassDescription& TFeller::GetDescription()
{
    using F = TFieldDescription;
    // The held tree's body is taken at run time; a loaded feller holds none.
    static const TRunTimeField runTime[] = {
        {"TFeller::pImposterBody", offsetof(TFeller, pImposterBody), sizeof(TDynamicsBody*)},
        {"TFeller::controls", offsetof(TFeller, controls), sizeof(TMachineControls)},
    };
    // Static, like the table it refers to, because the description receives its address and itself
    // lives until the program ends.
    static const TImageRules rules{runTime, {}, nullptr};
    // A function-local static is constructed once, on first use, so a caller in another file's
    // static initialisation still gets a finished object.
    static TClassDescription description(
        "TFeller", TypeId, sizeof(TFeller), nullptr, 0,
        {
            F(F::Pointer, "TFeller::pFellerLocator", offsetof(TFeller, pFellerLocator), TNode::TypeId),
            F(F::Pointer, "TFeller::pFellerTreeLocator", offsetof(TFeller, pFellerTreeLocator), TNode::TypeId),
            F(F::Pointer, "TFeller::pTreeNode", offsetof(TFeller, pTreeNode), TNode::TypeId),
            F(F::Pointer, "TFeller::pTreeNodeExtended", offsetof(TFeller, pTreeNodeExtended), TNode::TypeId),
            F(F::Pointer, "TFeller::smallheadlocator", offsetof(TFeller, smallheadlocator), TNode::TypeId),
            F(F::Pointer, "TFeller::bigheadlocator", offsetof(TFeller, bigheadlocator), TNode::TypeId),
            F(F::Pointer, "TFeller::pSpotLight", offsetof(TFeller, pSpotLight), TNode::TypeId),
            F(F::Pointer, "TFeller::pPlayer", offsetof(TFeller, pPlayer), TNode::TypeId),
            F(F::Pointer, "TFeller::pExhaustParticle", offsetof(TFeller, pExhaustParticle), TNode::TypeId),
            F(F::Pointer, "TFeller::pParticles", offsetof(TFeller, pParticles), TNode::TypeId),
            F(F::Pointer, "TFeller::pAniOpen", offsetof(TFeller, pAniOpen), TAnimation::TypeId),
            F(F::Pointer, "TFeller::pAniClose", offsetof(TFeller, pAniClose), TAnimation::TypeId),
            F(F::Pointer, "TFeller::pAniLight", offsetof(TFeller, pAniLight), TAnimation::TypeId),
            F(F::Pointer, "TFeller::pFellerSkeleton", offsetof(TFeller, pFellerSkeleton), TSkeleton::TypeId),
            F(F::Pointer, "TFeller::pImposterBody", offsetof(TFeller, pImposterBody), TDynamicsBody::TypeId),
        },
        &rules);
    return description;
}

namespace {

// The description joins the registry during static initialisation.
[[maybe_unused]] TClassDescription& s_FellerDescription = TFeller::GetDescription();

} // namespace
