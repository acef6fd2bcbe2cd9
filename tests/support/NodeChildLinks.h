#pragma once
// Nodes made ready for saving into a cluster image.
#include "engine/system/nodes/TNode.h"

#include <cstddef>
#include <span>
#include <vector>

// Moves the nodes' children into links, node by node, as an image holds
// them: each node's child list then refers to its run of links.
inline void MoveChildrenIntoLinks(std::span<TNode> nodes, std::vector<TNodeLink>& links)
{
    links.clear();
    for (const TNode& node : nodes)
        for (int c = 0; c < node.GetChildCount(); ++c)
            links.push_back(TNodeLink{node.GetChild(c)});
    size_t next = 0;
    for (TNode& node : nodes)
    {
        const int count = node.GetChildCount();
        if (count > 0)
            node.children.Attach(&links[next], count);
        next += count;
    }
}
