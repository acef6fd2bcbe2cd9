#pragma once
// Collision filters: the filtered collision queries ask a filter about every
// object they find, by the object's node; a nonzero answer rejects it.
// TNodeCollisionFilter rejects everything below one node, and
// TNodesCollisionFilter everything below any node of a null-terminated list;
// a node is not below itself, so objects on the listed nodes themselves are
// kept.

struct NxRaycastHit;
class TNode;

class TCollisionFilter
{
public:
    virtual ~TCollisionFilter() = default;
    // Nonzero rejects the object on node; hit is the query's hit, when it has
    // one.
    virtual int Filter(TNode* node, const NxRaycastHit* hit) = 0;
};

class TNodeCollisionFilter : public TCollisionFilter
{
public:
    explicit TNodeCollisionFilter(TNode* excluded) : pNode(excluded) {}
    int Filter(TNode* node, const NxRaycastHit* hit) override;

    TNode* pNode;
};

class TNodesCollisionFilter : public TCollisionFilter
{
public:
    // The list ends with a null entry; it is not copied.
    explicit TNodesCollisionFilter(TNode** excluded) : ppNodes(excluded) {}
    int Filter(TNode* node, const NxRaycastHit* hit) override;

    TNode** ppNodes;
};
