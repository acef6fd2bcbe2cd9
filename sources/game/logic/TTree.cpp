/*
 * Moves a tree's poses between the tree and the prop instances that show it. Activation finds the
 * bodies and nodes in the instance and puts the stored poses back; deactivation stores the poses
 * again and drops the pointers. Both callbacks treat pProp as the standing tree and any other prop
 * as the lying one. The initialize and initializebranches flags decide whether an activation
 * records poses from the instance or restores them. The class description marks the bound pointers
 * as run-time data.
 */
#include "game/logic/TTree.h"

#include "core/cluster/TClassDescription.h"
#include "core/system/NameHash.h"
#include "core/system/TSystemLog.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/props/TProp.h"
#include "engine/system/nodes/TNode.h"

#include "game/logic/BodyDynamics.h"
#include "engine/render/props/TPropData.h"
#include "game/logic/GameSession.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameMenuMethods.h"
#include "game/logic/TGameType.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

// The two leading words are the interfaces' virtual tables, which a loaded
// tree takes from the prototype.
static_assert(offsetof(TTree, controlPlayerId) == 2 * sizeof(void*), "a tree begins with two virtual tables");

namespace {

constexpr int BranchLimit = TTree::MaxBranches;

// The cap keeps the loops inside aBranchMtx: with 25 children, the last 5 are neither restored nor
// stored. A null node gives 0, so callers can loop without a check of their own.
int BranchCount(const TNode* debranching)
{
    return debranching ? std::min(debranching->GetChildCount(), BranchLimit) : 0;
}

} // namespace

void TTree::OnPropActivate(TProp* prop, TPropData* instance)
{
    if (!prop || !instance)
        return;
    TNode* bodyNode = instance->FindNode(TName("Dynamics_Body"));
    char sign[160];
    // The mark's node is named after the instance: an instance called "pine" is searched for
    // "pine_trunkSign". A name too long for the buffer is cut off, not written past its end.
    std::snprintf(sign, sizeof(sign), "%s_trunkSign", instance->name.asChar());
    pCrossSign = instance->FindNode(TName(sign));
    if (prop == pProp)
    {
        _ActivateStanding(bodyNode);
        return;
    }
    _ActivateLying(bodyNode, instance);
}

void TTree::_ActivateStanding(TNode* bodyNode)
{
    // Both flags must be set for the mark to show; showsign alone is not enough.
    if (pCrossSign)
        pCrossSign->Enable(showsign && cuttingenabled, TNode::Own);
    pBody = NodeBody(bodyNode);
    // The node is kept only together with its body, so the two are either both bound or both null.
    pBodyNode = pBody ? bodyNode : nullptr;
    if (!pBody)
        return;
    // The first activation takes the pose from the instance and returns early, leaving the body's
    // simulation and visibility as the instance has them. Later activations go on to the steps
    // below and restore from CurrentBodyMatrix.
    if (initialize)
    {
        InitialBodyMatrix = pBodyNode->worldMatrix;
        CurrentBodyMatrix = pBodyNode->worldMatrix;
        initialize = 0;
        return;
    }
    // A tree that was falling when its instance was given up goes on simulating from the stored
    // pose.
    pBody->SetDynamic(bodyenabled ? 1 : 0);
    if (bodyvisible)
    {
        pBodyNode->SetWorldTransform(CurrentBodyMatrix, TName());
        pBodyNode->Enable(TNode::On, TNode::Own);
    }
    else
        pBodyNode->Enable(TNode::Off, TNode::Own);
}

// initializebranches steers this method: nonzero on entry records the branch poses, 0 restores
// them. Inside the call, -1 means that a debranching node was handled. A first activation with
// branches goes 1, -1, 0; one without them goes 1, 0.
void TTree::_ActivateLying(TNode* bodyNode, TPropData* instance)
{
    pImposterBody = NodeBody(bodyNode);
    pTreeEndLocator1 = instance->FindNode(TName("EndPointLocator1"));
    pTreeEndLocator2 = instance->FindNode(TName("EndPointLocator2"));
    pDebranching = instance->FindNode(TName("Debranching"));
    // The lying tree takes the pose its body last had: the fallen trunk's
    // at the landing, the stored one after a load or a deactivation.
    if (pImposterProp && pImposterProp->pNode)
        pImposterProp->pNode->SetWorldTransform(CurrentImposterBodyMatrix, TName());
    if (pDebranching)
    {
        if (initializebranches)
            pDebranching->Enable(TNode::On, TNode::Own);
        for (int i = 0; i < BranchCount(pDebranching); ++i)
        {
            TNode* branch = pDebranching->GetChild(i);
            if (TDynamicsBody* body = NodeBody(branch))
                body->SetDynamic(1);
            // The pose is recorded for each child up to the limit, with or without a body, so
            // every slot restored later has been filled.
            if (initializebranches)
                aBranchMtx[i] = branch->worldMatrix;
            else
                branch->SetWorldTransform(aBranchMtx[i], TName());
        }
        if (initializebranches)
        {
            // Runs after the loop, so aBranchMtx holds the poses read before this move.
            pDebranching->SetWorldTransform(CurrentImposterBodyMatrix, TName());
            // Reached only while the branch poses are first recorded, so a later activation of the
            // same lying tree does not announce it again.
            _NoticeChopped();
        }
        initializebranches = -1;
    }
    if (pImposterBody)
    {
        pImposterBody->SetDynamic(1);
        if (TNode* node = pImposterBody->pNode)
        {
            // With a debranching node the body is placed by its world matrix, the same one given
            // to the prop's node above; without one it is placed by its local matrix, relative to
            // its parent.
            if (initializebranches == -1)
                node->SetWorldTransform(CurrentImposterBodyMatrix, TName());
            else
                node->SetLocalTransform(CurrentImposterBodyMatrixLocal, TName());
        }
    }
    initializebranches = 0;
}

// Once per tree, for the player who cut it, outside the games and levels
// where every tree is felled for him or the last one ends the level.
void TTree::_NoticeChopped()
{
    if (!g_GameLogicManager)
        return;
    const TGameParameters& p = g_GameLogicManager->parameters;
    const TGameType::TChoppedNotice notice = TGameType::Of(p.gametype).choppedNotice;
    // These early returns leave cuttingVehicle as it was; only a shown notice resets it.
    if (notice == TGameType::TChoppedNotice::None || p.machine != cuttingVehicle || GameSession::InGame())
        return;
    // The count does not include this tree yet: with 9 counted and a target of 10, this is the
    // last one and gets no notice.
    if (notice == TGameType::TChoppedNotice::NotTheLast && p.treecount + 1 == p.targettrees)
        return;
    GameMenu()->ShowTreeChopped();
    cuttingVehicle = -1;
}

void TTree::OnPropDeactivate(TProp* prop, TPropData* instance)
{
    (void)instance;
    if (!prop)
        return;
    if (prop == pProp)
    {
        if (pBody && pBodyNode)
        {
            CurrentBodyMatrix = pBodyNode->worldMatrix;
            // A pose near zero in both elements is only logged; it is stored all the same.
            if (std::fabs(CurrentBodyMatrix.m[12]) < 0.1f && std::fabs(CurrentBodyMatrix.m[14]) < 0.1f)
                LOG_PRINT("TTree::OnDeactivate(): ", "ErrMatrix");
        }
        // The instance may be lent to another tree: nothing of it stays.
        pBody = nullptr;
        pBodyNode = nullptr;
        pCrossSign = nullptr;
        return;
    }
    // Without a bound body there is no fresh pose to read, so the stored matrices keep their last
    // values and only the pointers are dropped.
    if (pImposterBody && pImposterBody->pNode)
    {
        CurrentImposterBodyMatrix = pImposterBody->pNode->worldMatrix;
        CurrentImposterBodyMatrixLocal = pImposterBody->pNode->localMatrix;
        pImposterBody->SetDynamic(0);
        if (pImposterProp && pImposterProp->pNode)
            pImposterProp->pNode->SetWorldTransform(CurrentImposterBodyMatrix, TName());
        // Must come before pDebranching is cleared below, since the branches are reached through
        // it.
        _StoreBranches();
    }
    pImposterBody = nullptr;
    pDebranching = nullptr;
    pTreeEndLocator1 = nullptr;
    pTreeEndLocator2 = nullptr;
}

void TTree::_StoreBranches()
{
    for (int i = 0; i < BranchCount(pDebranching); ++i)
    {
        TNode* branch = pDebranching->GetChild(i);
        // A branch that has no body keeps the matrix it was first recorded with.
        if (NodeBody(branch))
            aBranchMtx[i] = branch->worldMatrix;
    }
}

const TName* TTree::GetClassName()
{
    // Static storage keeps the returned pointer valid after the call.
    static constexpr TName name{NameHash("TTree")};
    return &name;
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
    // The 2 matches the two leading virtual table words asserted at the top; the prototype
    // supplies them, so a new base class with virtual methods would need both places changed.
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
