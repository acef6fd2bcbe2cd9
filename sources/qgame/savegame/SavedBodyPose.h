#pragma once
// Puts a body loaded from a save where the save has it. A body already
// standing there (bit for bit) is left alone: the move would rebuild the
// transforms of its node and of every node under it, and tell every object
// on them, for nothing. Reading a save back over the game it came from
// moves almost no body.

#include "core/math/TMatrix.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/system/nodes/TNode.h"

#include <cstring>

inline void PlaceSavedBody(TDynamicsBody* body, const TMatrix& world)
{
    if (!body || !body->pNode)
        return;
    TNode& node = *body->pNode;
    if (std::memcmp(node.worldMatrix.m, world.m, sizeof(world.m)) != 0)
        node.SetWorldTransform(world, TName());
}
