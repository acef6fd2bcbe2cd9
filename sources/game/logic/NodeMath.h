#pragma once
// Where a node stands and which node a body moves, as the machines read them.
#include "core/math/TMatrix.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/system/nodes/TNode.h"

namespace NodeMath {

// The matrix's translation, as a point.
inline TVector Translation(const TMatrix& matrix)
{
    return TVector(matrix.m[12], matrix.m[13], matrix.m[14]);
}

inline TVector Position(const TNode& node)
{
    return Translation(node.worldMatrix);
}

// The node the body moves; null without a body.
inline TNode* BodyNode(const TDynamicsBody* body)
{
    return body ? body->pNode : nullptr;
}

} // namespace NodeMath
