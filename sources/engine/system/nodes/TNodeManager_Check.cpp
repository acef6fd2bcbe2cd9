// The node manager's checks of a freshly loaded node array: what an image
// could carry that would lead a walk outside the arrays or round in a circle,
// or a virtual call into something that is no node object.
#include "engine/system/nodes/TNodeManager.h"

#include "core/cluster/TCluster.h"
#include "core/system/TSystemLog.h"
#include "engine/system/nodes/TNodeObject.h"

#include <cstddef>
#include <cstdint>

namespace {

const char* const CheckPrefix = "TNodeManager::OnClusterLoad(): error: ";

// True when count elements of the given size from data lie inside the type's
// array, on element boundaries.
bool InTypeArray(const void* data, int count, int64_t elementSize, uint16_t typeId)
{
    if (!g_Cluster)
        return false;
    const TCluster::TTypeEntry& type = g_Cluster->GetType(typeId);
    const uintptr_t base = reinterpret_cast<uintptr_t>(type.base);
    const uintptr_t address = reinterpret_cast<uintptr_t>(data);
    if (!type.base || address < base)
        return false;
    const uintptr_t offset = address - base;
    return offset % elementSize == 0 && static_cast<int64_t>(offset) + count * elementSize <= type.byteSize;
}

// True when the class is described as a node object class: with a virtual
// table, and with the node object's node pointer where a node object holds
// it, converted on load as a pointer to a node. A node object whose node
// pointer is not converted could never name its node, and no other class
// describes a node pointer right after its virtual table.
bool IsNodeObjectClass(const TClassDescription& description)
{
    if (!description.GetPrototype() || description.GetFlag() < 1)
        return false;
    constexpr int32_t NodeOffset = static_cast<int32_t>(offsetof(TNodeObject, pNode));
    for (int i = 0; i < description.GetFieldCount(); ++i)
    {
        const TFieldDescription& field = description.GetField(i);
        if (field.kind == TFieldDescription::Pointer && field.offset == NodeOffset && field.typeId == TNode::TypeId)
            return true;
    }
    return false;
}

// The arrays whose elements could be node objects: arrays of node object
// classes (an element of another class with a virtual table would be called
// through the wrong one).
struct TObjectArrays
{
    static constexpr int Capacity = 128;
    const TCluster::TTypeEntry* types[Capacity];
    int count = 0;

    TObjectArrays()
    {
        if (!g_Cluster)
            return;
        for (int typeId = 1; typeId < TCluster::MaxTypes && count < Capacity; ++typeId)
        {
            const TCluster::TTypeEntry& type = g_Cluster->GetType(typeId);
            if (type.base && type.description &&
                type.description->GetObjectSize() >= static_cast<int32_t>(sizeof(TNodeObject)) &&
                IsNodeObjectClass(*type.description))
                types[count++] = &type;
        }
    }

    // True when the object is an element of one of the arrays.
    bool Holds(const TNodeObject* object) const
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(object);
        for (int i = 0; i < count; ++i)
        {
            const uintptr_t base = reinterpret_cast<uintptr_t>(types[i]->base);
            if (address >= base && static_cast<int64_t>(address - base) < types[i]->byteSize)
                return (address - base) % types[i]->description->GetObjectSize() == 0;
        }
        return false;
    }
};

} // namespace

int TNodeManager::_NodeIndex(const TNode* node) const
{
    const uintptr_t base = reinterpret_cast<uintptr_t>(nodes.Data());
    const uintptr_t address = reinterpret_cast<uintptr_t>(node);
    if (address < base)
        return -1;
    const uintptr_t offset = address - base;
    if (offset % sizeof(TNode) != 0 || offset / sizeof(TNode) >= static_cast<uintptr_t>(nodes.Count()))
        return -1;
    return static_cast<int>(offset / sizeof(TNode));
}

void TNodeManager::_CheckNodes()
{
    for (int i = 0; i < nodes.Count(); ++i)
    {
        TNode& node = nodes[i];
        if (node.pParent && _NodeIndex(node.pParent) < 0)
        {
            LOG_ERROR(CheckPrefix, "node #%d ('%s'): its parent is no node of the array; now a root", i,
                      node.name.asChar());
            node.pParent = nullptr;
        }
        if (node.children.Count() > 0 &&
            !InTypeArray(node.children.Data(), node.children.Count(), sizeof(TNodeLink), TNodeLink::TypeId))
        {
            LOG_ERROR(CheckPrefix, "node #%d ('%s'): %d children lie outside the link array; now none", i,
                      node.name.asChar(), node.children.Count());
            node.children.Clear();
        }
        if (node.userData.Count() > 0 &&
            !InTypeArray(node.userData.Data(), node.userData.Count(), sizeof(TUserData), TUserData::TypeId))
        {
            LOG_ERROR(CheckPrefix, "node #%d ('%s'): %d user-data records lie outside their array; now none", i,
                      node.name.asChar(), node.userData.Count());
            node.userData.Clear();
        }
        for (int c = 0; c < node.children.Count(); ++c)
        {
            TNodeLink& link = node.children[c];
            if (link.pNode && _NodeIndex(link.pNode) < 0)
            {
                LOG_ERROR(CheckPrefix, "node #%d ('%s'): child %d is no node of the array; now empty", i,
                          node.name.asChar(), c);
                link.pNode = nullptr;
            }
        }
    }
    _CheckObjects();
    _CheckParents();
    _CheckChildren();
}

// Objects are called through their virtual tables: each must be an element of
// an array of a class with one, and name this node as its own.
void TNodeManager::_CheckObjects()
{
    const TObjectArrays arrays;
    for (int i = 0; i < nodes.Count(); ++i)
    {
        TNode& node = nodes[i];
        for (int k = 0; k < node.objectCount;)
        {
            TNodeObject* object = node.aObject[k];
            if (object && arrays.Holds(object) && object->pNode == &node)
            {
                ++k;
                continue;
            }
            LOG_ERROR(CheckPrefix, "node #%d ('%s'): object %d is no node object attached to it; dropped", i,
                      node.name.asChar(), k);
            for (int m = k; m + 1 < node.objectCount; ++m)
                node.aObject[m] = node.aObject[m + 1];
            node.aObject[--node.objectCount] = nullptr;
        }
    }
}

// Parent chains must end at a root: a chain that comes back to itself is cut
// at the node where it closes.
void TNodeManager::_CheckParents()
{
    enum : uint8_t { Unseen = 0, OnChain = 1, Rooted = 2 };
    DArray<uint8_t, 0> state;
    state._Resize(nodes.Count());
    state.SetCount(nodes.Count());
    for (int i = 0; i < nodes.Count(); ++i)
        state[i] = Unseen;

    for (int i = 0; i < nodes.Count(); ++i)
    {
        TNode* node = &nodes[i];
        while (node && state[_NodeIndex(node)] == Unseen)
        {
            state[_NodeIndex(node)] = OnChain;
            node = node->pParent;
        }
        TNode* closing = node && state[_NodeIndex(node)] == OnChain ? node : nullptr;
        // The walk's nodes are settled first: a circle's walk ends where it
        // comes back to a settled node.
        for (node = &nodes[i]; node && state[_NodeIndex(node)] == OnChain; node = node->pParent)
            state[_NodeIndex(node)] = Rooted;
        if (closing)
        {
            LOG_ERROR(CheckPrefix, "node #%d ('%s'): its parent chain comes back to it; now a root",
                      _NodeIndex(closing), closing->name.asChar());
            closing->pParent = nullptr;
        }
    }
}

// Child links must form trees of at most MaxDepth levels, as the transform and
// enable walks recurse along them: a link back to a node whose subtree is
// being walked, or one level too deep, is emptied. Walked depth first with a
// stack of its own.
void TNodeManager::_CheckChildren()
{
    enum : uint8_t { Unseen = 0, Walking = 1, Done = 2 };
    struct TFrame
    {
        int node;
        int child;
    };
    DArray<uint8_t, 0> state;
    state._Resize(nodes.Count());
    state.SetCount(nodes.Count());
    for (int i = 0; i < nodes.Count(); ++i)
        state[i] = Unseen;
    DArray<TFrame, 0> stack;

    for (int root = 0; root < nodes.Count(); ++root)
    {
        if (state[root] != Unseen)
            continue;
        state[root] = Walking;
        stack.Add(TFrame{root, 0});
        while (stack.Count() > 0)
        {
            TFrame& frame = stack[stack.Count() - 1];
            TNode& node = nodes[frame.node];
            if (frame.child >= node.children.Count())
            {
                state[frame.node] = Done;
                stack.SetCount(stack.Count() - 1);
                continue;
            }
            TNodeLink& link = node.children[frame.child++];
            if (!link.pNode)
                continue;
            const int child = _NodeIndex(link.pNode);
            if (state[child] == Walking)
            {
                LOG_ERROR(CheckPrefix, "node #%d ('%s'): child node #%d leads back into its own subtree; now empty",
                          frame.node, node.name.asChar(), child);
                link.pNode = nullptr;
            }
            else if (state[child] == Unseen && stack.Count() >= TNodeManager::MaxDepth)
            {
                LOG_ERROR(CheckPrefix, "node #%d ('%s'): child node #%d lies deeper than %d levels; now empty",
                          frame.node, node.name.asChar(), child, TNodeManager::MaxDepth);
                link.pNode = nullptr;
            }
            else if (state[child] == Unseen)
            {
                state[child] = Walking;
                stack.Add(TFrame{child, 0});
            }
        }
    }
}
