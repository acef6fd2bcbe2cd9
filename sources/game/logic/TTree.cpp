#include "game/logic/TTree.h"

#include "core/cluster/TClassDescription.h"
#include "core/system/NameHash.h"
#include "core/system/TSystemLog.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/TProp.h"
#include "engine/system/TNode.h"

#include <cstddef>

// The two leading words are the interfaces' virtual tables, which a loaded
// tree takes from the prototype.
static_assert(offsetof(TTree, controlPlayerId) == 2 * sizeof(void*), "a tree begins with two virtual tables");

void TTree::OnPropActivate(TProp* prop, TPropData* instance)
{
    (void)prop, (void)instance;
}

void TTree::OnPropDeactivate(TProp* prop, TPropData* instance)
{
    (void)prop, (void)instance;
}

const TName* TTree::GetClassName()
{
    static constexpr TName name{NameHash("TTree")};
    return &name;
}

void TTree::OnLoadSync(TSyncStream* stream)
{
    (void)stream;
    LOG_ERROR("TTree::OnLoadSync(): error: ", "tree sync payloads are not read by this build");
}

int TTree::OnSaveSync(TSyncStream* stream)
{
    (void)stream;
    LOG_ERROR("TTree::OnSaveSync(): error: ", "tree sync payloads are not written by this build");
    return 1;
}

TClassDescription& TTree::GetDescription()
{
    using F = TFieldDescription;
    static const TTree prototype;
    // Found by the activation in the props' instances.
    static const TRunTimeField runTime[] = {
        {"TTree::pBody", offsetof(TTree, pBody), sizeof(TDynamicsBody*)},
        {"TTree::pBodyNode", offsetof(TTree, pBodyNode), sizeof(TNode*)},
        {"TTree::pImposterBody", offsetof(TTree, pImposterBody), sizeof(TDynamicsBody*)},
        {"TTree::pTreeEndLocator1", offsetof(TTree, pTreeEndLocator1), sizeof(TNode*)},
        {"TTree::pTreeEndLocator2", offsetof(TTree, pTreeEndLocator2), sizeof(TNode*)},
        {"TTree::pDebranching", offsetof(TTree, pDebranching), sizeof(TNode*)},
        {"TTree::pCrossSign", offsetof(TTree, pCrossSign), sizeof(TNode*)},
    };
    static const TImageRules rules{runTime, {}, nullptr};
    static TClassDescription description(
        "TTree", TypeId, sizeof(TTree), &prototype, 2,
        {
            F(F::Pointer, "TTree::pProp", offsetof(TTree, pProp), TProp::TypeId),
            F(F::Pointer, "TTree::pImposterProp", offsetof(TTree, pImposterProp), TProp::TypeId),
            F(F::Pointer, "TTree::pBody", offsetof(TTree, pBody), TDynamicsBody::TypeId),
            F(F::Pointer, "TTree::pImposterBody", offsetof(TTree, pImposterBody), TDynamicsBody::TypeId),
            F(F::Pointer, "TTree::pBodyNode", offsetof(TTree, pBodyNode), TNode::TypeId),
            F(F::Pointer, "TTree::pTreeEndLocator1", offsetof(TTree, pTreeEndLocator1), TNode::TypeId),
            F(F::Pointer, "TTree::pTreeEndLocator2", offsetof(TTree, pTreeEndLocator2), TNode::TypeId),
            F(F::Pointer, "TTree::pDebranching", offsetof(TTree, pDebranching), TNode::TypeId),
            F(F::Pointer, "TTree::pCrossSign", offsetof(TTree, pCrossSign), TNode::TypeId),
        },
        &rules);
    return description;
}

namespace {

// The description joins the registry during static initialisation.
[[maybe_unused]] TClassDescription& s_TreeDescription = TTree::GetDescription();

} // namespace
