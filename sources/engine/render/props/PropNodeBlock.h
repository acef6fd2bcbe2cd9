#pragma once
// The node block of a prop instance: the instance's nodes follow its root
// node in the node manager's node array, and pieces of the instance are
// named by their byte offset from the root. An offset is used only when it
// lands on a whole node inside that array.

#include <cstdint>

class TNode;

// The number of nodes from root to the end of the node manager's array; 1
// when root is not in it.
int PropNodeBlockLength(const TNode* root);
// The node at a byte offset from root, or null when the offset is not a
// whole node of the block.
TNode* PropNodeAt(TNode* root, int64_t offset);
// The byte offset of node from root.
int64_t PropNodeOffset(const TNode* root, const TNode* node);
