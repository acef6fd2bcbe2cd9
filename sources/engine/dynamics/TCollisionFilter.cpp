/*
 * Rejects queried objects by node ancestry alone; the hit is ignored.
 */
#include "engine/dynamics/TCollisionFilter.h"

#include "engine/system/nodes/TNode.h"

int TNodeCollisionFilter::Filter(TNode* node, const NxRaycastHit* hit)
{
    (void)hit;
    // With a null node or null pNode nothing is rejected.
    return node && pNode && TNode::IsAncestor(node, pNode) ? 1 : 0;
}

int TNodesCollisionFilter::Filter(TNode* node, const NxRaycastHit* hit)
{
    (void)hit;
    if (!node || !ppNodes)
        return 0;
    // An empty list, its first entry null, rejects nothing.
    for (TNode** excluded = ppNodes; *excluded; ++excluded)
    {
        if (TNode::IsAncestor(node, *excluded))
            return 1;
    }
    return 0;
}
