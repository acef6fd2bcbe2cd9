#pragma once
// TNode: a named transform of the scene forest. A node has a parent (null at
// a root), children in insertion order, up to MaxObjects attached node
// objects, a local matrix relative to its parent and a world matrix (local x
// parent world, row vectors), and the velocity the physics bodies write.
// Nodes are records of cluster arrays (class type 18) owned by the node
// manager; their children and user-data arrays refer to the image's link
// (type 17) and user-data (type 19) arrays until they grow.
//
// Rules:
// - A change of a node's local matrix or parent updates the world matrices
//   of its whole subtree, top-down in child order, and tells each node's
//   objects (OnTransform), unless the change's cause is
//   "IgnoreNodeObjectUpdate". A node with FlagDeferred is queued in the node
//   manager's moved list instead and its objects hear of it at the manager's
//   update, once however often it moved.
// - A node is enabled when both its own flag and the flag inherited from its
//   parent are set; a change of that state is told to its objects
//   (OnEnable) and passed down to the children's inherited flag.
// - A node never becomes its own ancestor: such a SetParent or SetLink is
//   refused with a log line.
// - Attaching and detaching objects is fatal while the manager system is
//   locked; an eighth object is fatal ("count too big").

#include "core/math/TMatrix.h"
#include "core/math/TVector.h"
#include "core/system/TName.h"
#include "core/system/templates/DArray.h"

#include <cstdint>

class TClassDescription;
class TNode;
class TNodeObject;

// One child of a node (class type 17).
struct TNodeLink
{
    static constexpr uint16_t TypeId = 17;

    TNode* pNode = nullptr;

    bool operator==(const TNodeLink& other) const = default;

    static TClassDescription& GetDescription();
};

// Per-node data of the game layer (class type 19), kept and copied as it is.
struct TUserData
{
    static constexpr uint16_t TypeId = 19;

    uint32_t words[4] = {};

    static TClassDescription& GetDescription();
};

static_assert(sizeof(TUserData) == 16, "a user-data record is 16 bytes");

class TNode
{
public:
    static constexpr uint16_t TypeId = 18;
    static constexpr int MaxObjects = 7;

    // Flags.
    static constexpr uint32_t FlagEnabled = 1;
    static constexpr uint32_t FlagParentEnabled = 2;
    static constexpr uint32_t FlagDeferred = 4;
    static constexpr uint32_t NewFlags = FlagEnabled | FlagParentEnabled | FlagDeferred;

    // Empty name, flags 7, no parent, children or objects, identity
    // matrices, zero velocity and words.
    TNode();
    TNode(const TNode& other);
    TNode& operator=(const TNode& other);
    ~TNode() = default;

    void AddObject(TNodeObject* object);
    void DeleteObject(TNodeObject* object);
    // The first attached object with that type name, or null.
    TNodeObject* FindObject(TName typeName) const;
    int GetObjectCount() const { return objectCount; }
    TNodeObject* GetObject(int index) const { return aObject[index]; }

    void SetLocalTransform(const TMatrix& matrix, TName cause);
    // Local = matrix x inverse of the parent's world matrix.
    void SetWorldTransform(const TMatrix& matrix, TName cause);
    void UpdateTransform(TName cause);
    // Tells the objects that the world matrix changed, or queues the node in
    // the node manager's moved list (FlagDeferred).
    void __NotifyMoved(TName cause);

    // Enable's arguments: the value the flag takes, and which flag: the
    // node's own, or the one its parent passes down.
    enum TEnableValue : int
    {
        Off = 0,
        On = 1,
    };
    enum TEnableFlag : int
    {
        Own = 0,
        Inherited = 1,
    };
    // Sets (On) or clears (Off) the own or the inherited flag.
    void Enable(int value, int inherited);
    bool IsEnabled() const { return (flags & (FlagEnabled | FlagParentEnabled)) == (FlagEnabled | FlagParentEnabled); }

    // Moves the node under a new parent (null: makes it a root); the local
    // matrix stays.
    void SetParent(TNode* parent);
    // Puts node into the first child entry of the link node.
    static void SetLink(TNode* linkNode, TNode* node);
    // 1 when candidate is in node's parent chain (a node is not its own
    // ancestor).
    static int IsAncestor(const TNode* node, const TNode* candidate);
    // Stores the velocity on the node and every descendant.
    void SetVelocity(const TVector& value);

    // The names from the root down to this node, joined by "/", in one of the
    // rotating format buffers; cut at 2,047 characters.
    const char* GetPath() const;
    // The user-data array, or null when the user-data word is 0.
    DArray<TUserData, 0>* GetUserData();

    TNode* GetParent() const { return pParent; }
    int GetChildCount() const { return children.Count(); }
    TNode* GetChild(int index) const { return children[index].pNode; }

    // The shared empty node of objects without a node.
    static TNode* GetEmptyNode();
    static TClassDescription& GetDescription();

    TName name;
    uint32_t flags = NewFlags;
    TNode* pParent = nullptr;
    DArray<TNodeLink, 0> children;
    int32_t objectCount = 0;
    TNodeObject* aObject[MaxObjects] = {};
    TMatrix localMatrix;
    TMatrix worldMatrix;
    TVector velocity{};
    // Next node in the node manager's moved list.
    TNode* pNextMoved = nullptr;
    // Kept and copied; not read by the engine.
    int32_t word = 0;
    // Nonzero when the node carries user data.
    int32_t userDataWord = 0;
    DArray<TUserData, 0> userData;

private:
    void _CopyFrom(const TNode& other);
    // Removes the node from its parent's children (the last child moves into
    // its place).
    void _LeaveParent();
    // Logs and answers true when parent would make this node its own
    // ancestor.
    bool _WouldCycle(const TNode* parent, const char* function) const;
};
