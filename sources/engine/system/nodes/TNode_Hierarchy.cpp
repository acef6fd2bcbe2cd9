// Nodes: transforms, enabling, parents, links and velocities.
#include "engine/system/nodes/TNode.h"

#include "core/cluster/ClassNames.h"
#include "core/system/TSystemLog.h"
#include "engine/system/nodes/TNodeManager.h"
#include "engine/system/nodes/TNodeObject.h"

// Keeps the node's place relative to its parent; the world matrices of the node and everything
// below it are derived from it at once.
void TNode::SetLocalTransform(const TMatrix& matrix, TName cause)
{
    localMatrix = matrix;
    UpdateTransform(cause);
}

// Solves world = local * parent world for the local matrix. UpdateTransform() then multiplies
// back, so the parent's world matrix must be current when this is called.
void TNode::SetWorldTransform(const TMatrix& matrix, TName cause)
{
    // The parent's world matrix may scale, so the general inverse is taken.
    localMatrix = pParent ? TMatrix::Multiply(matrix, TMatrix::Inverse(pParent->worldMatrix)) : matrix;
    UpdateTransform(cause);
}

// Works from the top down: a child multiplies with this node's world matrix, so that must be final
// before the recursion.
void TNode::UpdateTransform(TName cause)
{
    worldMatrix = pParent ? TMatrix::Multiply(localMatrix, pParent->worldMatrix) : localMatrix;
    // The cause is handed down unchanged, so IgnoreNodeObjectUpdate silences the objects of the
    // whole subtree while the matrices still change.
    if (!(cause == ClassNames::IgnoreNodeObjectUpdate))
        __NotifyMoved(cause);
    for (int i = 0; i < children.Count(); ++i)
    {
        if (TNode* child = children[i].pNode)
            child->UpdateTransform(cause);
    }
}

void TNode::__NotifyMoved(TName cause)
{
    // A deferred node is only queued and its cause is dropped. Without a manager the objects are
    // told right here instead.
    if (flags & FlagDeferred)
    {
        if (g_NodeManager)
        {
            g_NodeManager->__AddMoved(this);
            return;
        }
    }
    for (int i = 0; i < objectCount; ++i)
        aObject[i]->OnTransform(cause);
}

// Changes one of two separate bits. Objects and children hear of it only when the result of
// IsEnabled() changes with it.
void TNode::Enable(int value, int inherited)
{
    const uint32_t flag = inherited ? FlagParentEnabled : FlagEnabled;
    if (((flags & flag) != 0) == (value != 0))
        return;
    const bool wasEnabled = IsEnabled();
    if (value)
        flags |= flag;
    else
        flags &= ~flag;
    const bool enabled = IsEnabled();
    if (enabled == wasEnabled)
        return;
    for (int i = 0; i < objectCount; ++i)
        aObject[i]->OnEnable(enabled ? 1 : 0);
    for (int i = 0; i < children.Count(); ++i)
    {
        // Children receive the result as their inherited bit, so a child's own FlagEnabled
        // survives its parent being switched off and on.
        if (TNode* child = children[i].pNode)
            child->Enable(enabled, TNode::Inherited);
    }
}

bool TNode::_WouldCycle(const TNode* parent, const char* function) const
{
    if (parent != this && !IsAncestor(parent, this))
        return false;
    LOG_ERROR(function, "'%s' cannot become a child of '%s', its own descendant", GetPath(), parent->GetPath());
    return true;
}

// Leaves the world matrix as it was; callers recompute it. A root has no parent to disable it,
// hence the inherited bit is set.
void TNode::_LeaveParent()
{
    if (!pParent)
        return;
    pParent->children.RemoveSwap(TNodeLink{this});
    pParent = nullptr;
    flags |= FlagParentEnabled;
}

void TNode::SetParent(TNode* parent)
{
    if (parent == pParent)
        return;
    // Tested before the old parent is left, so a refused call changes nothing.
    if (parent && _WouldCycle(parent, "TNode::SetParent(): error: "))
        return;
    _LeaveParent();
    if (parent)
        parent->children.Add(TNodeLink{this});
    pParent = parent;
    UpdateTransform(TName());
    // The inherited state follows the new parent without telling the
    // objects.
    if (!parent || parent->IsEnabled())
        flags |= FlagParentEnabled;
    else
        flags &= ~FlagParentEnabled;
}

// Puts the node into slot 0 of the link node in place of the former one; the link node's other
// slots stay untouched.
void TNode::SetLink(TNode* linkNode, TNode* node)
{
    if (linkNode->children.Count() > 0 && linkNode->children[0].pNode == node)
        return;
    if (node->_WouldCycle(linkNode, "TNode::SetLink(): error: "))
        return;
    if (linkNode->children.Count() == 0)
    {
        // A link node whose slot was never filled: the node becomes its
        // first and only child.
        linkNode->children.Add(TNodeLink{nullptr});
    }
    if (TNode* former = linkNode->children[0].pNode)
        former->pParent = nullptr;
    if (node->pParent != linkNode)
        node->_LeaveParent();
    linkNode->children[0].pNode = node;
    node->pParent = linkNode;
    node->UpdateTransform(TName());
    if (linkNode->IsEnabled())
        node->flags |= FlagParentEnabled;
    else
        node->flags &= ~FlagParentEnabled;
}

// A node does not count as its own ancestor, which is why _WouldCycle() compares the two
// separately. The walk ends only because parent chains end at a root.
int TNode::IsAncestor(const TNode* node, const TNode* candidate)
{
    for (const TNode* ancestor = node->pParent; ancestor; ancestor = ancestor->pParent)
    {
        if (ancestor == candidate)
            return 1;
    }
    return 0;
}

void TNode::SetVelocity(const TVector& value)
{
    velocity = value;
    for (int i = 0; i < children.Count(); ++i)
    {
        if (TNode* child = children[i].pNode)
            child->SetVelocity(value);
    }
}
