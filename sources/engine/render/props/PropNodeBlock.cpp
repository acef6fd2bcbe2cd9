/*
 * Converts between nodes of a prop instance and byte offsets from its root, checking offsets
 * against the node manager's array.
 */
#include "engine/render/props/PropNodeBlock.h"

#include "engine/system/nodes/TNode.h"
#include "engine/system/nodes/TNodeManager.h"

int PropNodeBlockLength(const TNode* root)
{
    if (!root || !g_NodeManager || g_NodeManager->GetNodeCount() <= 0)
        return root ? 1 : 0;
    const TNode* first = g_NodeManager->GetNode(0);
    const int count = g_NodeManager->GetNodeCount();
    if (root < first || root >= first + count)
        return 1;
    // With 100 nodes and root at index 90 this gives 10, so offsets of 0 to 9 nodes are accepted.
    return static_cast<int>(count - (root - first));
}

TNode* PropNodeAt(TNode* root, int64_t offset)
{
    const int64_t nodeSize = static_cast<int64_t>(sizeof(TNode));
    if (!root || offset < 0 || offset % nodeSize != 0 || offset / nodeSize >= PropNodeBlockLength(root))
        return nullptr;
    return root + offset / nodeSize;
}

int64_t PropNodeOffset(const TNode* root, const TNode* node)
{
    return reinterpret_cast<const char*>(node) - reinterpret_cast<const char*>(root);
}
