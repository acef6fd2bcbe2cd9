/*
 * Holds the scene's nodes in one array and delivers the deferred notices of their moves. Moved
 * nodes form a list linked through their own pNextMoved; UpdateManager detaches that list and
 * calls OnTransform on each node's objects. On a cluster load SetArray takes over the image's
 * memory and repairs object counts, then OnClusterLoad resets the links and checks the nodes.
 * Unloading, finalizing and the first pass of saving or loading a state empty the list, so no
 * queue outlives the nodes or state it was built for.
 */
#include "engine/system/nodes/TNodeManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "core/system/TSystemLog.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNodeObject.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/state/TStateManager.h"

TNodeManager* g_NodeManager = nullptr;

namespace {

// The program's node manager, registered as ("Node", "Node").
struct TNodeManagerInstance
{
    TNodeManager manager;
    // The manager system must exist by the time this static object is built, since the pointer is
    // used at once.
    TNodeManagerInstance() { g_ManagerManager->RegisterManager("Node", "Node", &g_NodeManager, &manager); }
    ~TNodeManagerInstance()
    {
        // Cleared only while it still names this instance, so another manager put in its place
        // stays reachable.
        if (g_NodeManager == &manager)
            g_NodeManager = nullptr;
    }
};

TNodeManagerInstance s_NodeManager;

} // namespace

TNodeManager::TNodeManager()
{
    // Deferred notifications are delivered every frame, also while the
    // timer stands still.
    tier = TierEveryFrame;
    flags &= ~FlagSkipIdle;
    TNodeObject::GetDescription();
    if (g_Cluster)
    {
        g_Cluster->AddManager(this, &TNode::GetDescription());
        g_Cluster->AddDynManager(&TNodeLink::GetDescription(), LinkArrayCapacity);
        g_Cluster->AddDynManager(&TUserData::GetDescription(), LinkArrayCapacity);
    }
}

TNodeManager::~TNodeManager() = default;

TNode* TNodeManager::FindNode(TName name)
{
    for (int i = 0; i < nodes.Count(); ++i)
    {
        if (nodes[i].name == name)
            return &nodes[i];
    }
    return nullptr;
}

void TNodeManager::__AddMoved(TNode* node)
{
    // A queued node either has a successor or is the tail, whose link is null like that of a node
    // outside the list. Both tests together therefore find a node already queued, however often it
    // moves.
    if (node->pNextMoved || node == movedTail)
        return;
    if (movedTail)
        movedTail->pNextMoved = node;
    else
        movedHead = node;
    movedTail = node;
}

void TNodeManager::BeginManager()
{
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    if (g_StateManager)
        g_StateManager->AddMethod(this);
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
}

void TNodeManager::UpdateManager(float)
{
    // The list is taken first: nodes that move while their objects hear of
    // it are delivered at the next update.
    TNode* node = movedHead;
    movedHead = nullptr;
    movedTail = nullptr;
    while (node)
    {
        // The successor is read before the link is cleared. Clearing it ahead of the callbacks
        // lets this node be queued again from its own OnTransform, and the local copy keeps the
        // walk going when that happens.
        TNode* next = node->pNextMoved;
        node->pNextMoved = nullptr;
        for (int i = 0; i < node->objectCount; ++i)
            node->aObject[i]->OnTransform(TName());
        node = next;
    }
}

void TNodeManager::FinalizeManager()
{
    _ClearMoved();
    // Must come before the nodes are cleared, because it walks them to reach their child and
    // user-data arrays.
    _ReleaseNodeArrays();
    nodes.Clear();
    firstNode = nullptr;
}

int TNodeManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        ClusterArray(TNode::TypeId, nodes, TNode::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TNodeManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    // Answers 1 for a type this manager does not hold and 0 once the array is taken or dropped.
    if (typeId != TNode::TypeId)
        return 1;
    if (!data || count <= 0)
    {
        nodes.Clear();
        firstNode = nullptr;
        adopted = false;
        return 0;
    }
    nodes.Attach(static_cast<TNode*>(data), count);
    firstNode = &nodes[0];
    // Tells OnClusterLoad that a new node array came with this load. It is used up there, so a
    // load that brings no nodes leaves the present ones alone.
    adopted = true;
    // The pointer words are still offsets here; the counts are checked at
    // once, the references when the load completes.
    for (int i = 0; i < nodes.Count(); ++i)
    {
        TNode& node = nodes[i];
        // Loops over aObject trust this count, so it is forced into the range 0 to 7: 9 becomes 7,
        // and -2 becomes 0.
        if (node.objectCount < 0 || node.objectCount > TNode::MaxObjects)
        {
            LOG_ERROR("TNodeManager::SetArray(): error: ", "node #%d ('%s') has %d objects; cut to %d", i,
                      node.name.asChar(), node.objectCount, node.objectCount < 0 ? 0 : TNode::MaxObjects);
            node.objectCount = node.objectCount < 0 ? 0 : TNode::MaxObjects;
        }
        node.children._MarkOutside();
        node.userData._MarkOutside();
    }
    return 0;
}

void TNodeManager::OnClusterUnload()
{
    _ClearMoved();
    _ReleaseNodeArrays();
}

void TNodeManager::OnClusterLoad()
{
    if (!adopted)
        return;
    adopted = false;
    // A link value that came with the image would make __AddMoved take the node for queued and
    // never add it.
    _ClearLinks();
    _CheckNodes();
}

int TNodeManager::OnSaveState(int pass, TStream*)
{
    if (pass == 0)
    {
        _ClearMoved();
        _ClearLinks();
    }
    return 0;
}

int TNodeManager::OnLoadState(int pass, TStream*)
{
    // Pass 0 starts with an empty queue; pass 4 delivers what was queued since then at once,
    // without waiting for the next frame's update.
    if (pass == 0)
    {
        _ClearMoved();
        _ClearLinks();
    }
    else if (pass == 4)
        UpdateManager(0.0f);
    return 0;
}

void TNodeManager::OnResourceReserved4(void*)
{
    _ClearLinks();
}

// Forgets only the two ends. Nodes that were queued keep their links until _ClearLinks, and until
// then __AddMoved passes over those with a successor.
void TNodeManager::_ClearMoved()
{
    movedHead = nullptr;
    movedTail = nullptr;
}

void TNodeManager::_ClearLinks()
{
    for (int i = 0; i < nodes.Count(); ++i)
        nodes[i].pNextMoved = nullptr;
}

// Arrays a node grew at run time are its own; those that still refer to the
// image are only forgotten.
void TNodeManager::_ReleaseNodeArrays()
{
    for (int i = 0; i < nodes.Count(); ++i)
    {
        if (!nodes[i].children.IsAttached())
            nodes[i].children.Clear();
        if (!nodes[i].userData.IsAttached())
            nodes[i].userData.Clear();
    }
}
