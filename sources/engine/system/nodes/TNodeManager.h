#pragma once
// TNodeManager: the manager "Node". It owns the scene's node array (class
// type 18, handed over by the cluster registry; the child links, type 17,
// and user data, type 19, travel in arrays of the registry's own) and the
// moved list: the nodes with TNode::FlagDeferred whose objects hear of their
// movement at the manager's update, once per update.
//
// Rules:
// - A node array from an image is checked when its load completes: child,
//   parent and user-data references that lead outside their arrays, parent
//   chains that loop, child links that loop or run deeper than MaxDepth
//   levels, and objects that are no elements of a class with a virtual table
//   or name another node are logged and cut; more than TNode::MaxObjects
//   objects are cut at the handover.
// - The moved list is emptied without being visited when the cluster
//   unloads; state passes 0 empty it and clear every node's link, the load's
//   pass 4 delivers it at once. The state passes write no bytes.

#include "core/cluster/TClusterMethods.h"
#include "core/system/TName.h"
#include "core/system/templates/DArray.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/resources/TResourceMethods.h"
#include "engine/system/state/TStateMethods.h"

#include <cstdint>

class TNodeManager : public TManager, public TClusterMethods, public TStateMethods, public TResourceMethods
{
public:
    // Initial capacity of the registry's link and user-data arrays.
    static constexpr int32_t LinkArrayCapacity = 64;
    // Levels of child links a loaded tree may have.
    static constexpr int MaxDepth = 1024;

    TNodeManager();
    ~TNodeManager() override;

    // The first node of the array with that name, or null.
    TNode* FindNode(TName name);
    int GetNodeCount() const { return nodes.Count(); }
    TNode* GetNode(int index) { return &nodes[index]; }
    TNode* GetFirstNode() const { return firstNode; }

    // Appends a deferred node to the moved list unless it is in it already.
    void __AddMoved(TNode* node);
    TNode* GetMovedHead() const { return movedHead; }
    TNode* GetMovedTail() const { return movedTail; }

    // Registers the cluster, state and resource listeners, in that order.
    void BeginManager() override;
    // Tells the objects of every moved node (empty cause) and empties the
    // list.
    void UpdateManager(float dt) override;
    // Releases the grown arrays of the nodes and forgets the node array.
    void FinalizeManager() override;

    // Type 18 only.
    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;

    void OnClusterUnload() override;
    void OnClusterLoad() override;

    int OnSaveState(int pass, TStream* stream) override;
    int OnLoadState(int pass, TStream* stream) override;

    // Clears the moved-list link of every node.
    void OnResourceReserved4(void* argument) override;

private:
    void _ClearMoved();
    void _ClearLinks();
    void _ReleaseNodeArrays();
    // The checks of a freshly loaded node array.
    void _CheckNodes();
    void _CheckObjects();
    void _CheckParents();
    void _CheckChildren();
    int _NodeIndex(const TNode* node) const;

    DArray<TNode, 1> nodes;
    TNode* firstNode = nullptr;
    TNode* movedHead = nullptr;
    TNode* movedTail = nullptr;
    // Set when an image handed over a node array, until its load completes.
    bool adopted = false;
};

// The program's node manager.
extern TNodeManager* g_NodeManager;
