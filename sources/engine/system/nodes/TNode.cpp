// Nodes: construction and copies, attached objects, paths, user data and the
// class descriptions of nodes, child links and user data.
#include "engine/system/nodes/TNode.h"

#include "core/cluster/TClassDescription.h"
#include "core/system/Abort.h"
#include "core/system/Format.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNodeObject.h"

#include <cstddef>
#include <cstring>

namespace {

// The pointer word of a growable array follows its two 32-bit counts.
constexpr size_t ArrayPointerOffset = 2 * sizeof(int32_t);
// Two 4-byte counts put the pointer word at offset 8 of 16. With another layout the descriptions
// below would name the wrong word as the pointer.
static_assert(sizeof(DArray<TNodeLink, 0>) == 16 && sizeof(DArray<TUserData, 0>) == 16,
              "a growable array is two counts and a pointer");

} // namespace

TClassDescription& TNodeLink::GetDescription()
{
    static TClassDescription description(
        "TNodeLink", TypeId, sizeof(TNodeLink), nullptr, 0,
        {
            TFieldDescription(TFieldDescription::Pointer, "TNodeLink::pNode", offsetof(TNodeLink, pNode),
                              TNode::TypeId),
        });
    return description;
}

// The field list is empty because the record holds four plain words and no pointer.
TClassDescription& TUserData::GetDescription()
{
    static TClassDescription description("TUserData", TypeId, sizeof(TUserData), nullptr, 0, {});
    return description;
}

TClassDescription& TNode::GetDescription()
{
    // The objects are untyped: they lie in the arrays of their own classes.
    static TClassDescription description(
        "TNode", TypeId, sizeof(TNode), nullptr, 0,
        {
            TFieldDescription(TFieldDescription::Pointer, "TNode::pParent", offsetof(TNode, pParent), TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TNode::children",
                              offsetof(TNode, children) + ArrayPointerOffset, TNodeLink::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TNode::aObject", offsetof(TNode, aObject), 0,
                              MaxObjects),
            TFieldDescription(TFieldDescription::Pointer, "TNode::pNextMoved", offsetof(TNode, pNextMoved), TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TNode::userData",
                              offsetof(TNode, userData) + ArrayPointerOffset, TUserData::TypeId),
        });
    return description;
}

TNode::TNode() : localMatrix(1.0f), worldMatrix(1.0f)
{
}

TNode::TNode(const TNode& other)
{
    _CopyFrom(other);
}

TNode& TNode::operator=(const TNode& other)
{
    // Assigning a node to itself must stop here: the clearing below would empty the arrays before
    // they are read.
    if (this != &other)
    {
        // _CopyFrom appends to both arrays, so without the clearing a node with 2 children
        // assigned from one with 3 would end up with 5.
        children.Clear();
        userData.Clear();
        _CopyFrom(other);
    }
    return *this;
}

// Copies the fields as they stand and touches nothing outside this node: the attached objects'
// pNode and the parent's child list still name the source, and a copied pNextMoved does not put
// the copy into the moved list.
void TNode::_CopyFrom(const TNode& other)
{
    name = other.name;
    flags = other.flags;
    pParent = other.pParent;
    for (int i = 0; i < other.children.Count(); ++i)
        children.Add(other.children[i]);
    objectCount = other.objectCount;
    memcpy(aObject, other.aObject, sizeof(aObject));
    localMatrix = other.localMatrix;
    worldMatrix = other.worldMatrix;
    velocity = other.velocity;
    pNextMoved = other.pNextMoved;
    word = other.word;
    userDataWord = other.userDataWord;
    for (int i = 0; i < other.userData.Count(); ++i)
        userData.Add(other.userData[i]);
}

// Built at the first call and shared by all callers, so a change made through the pointer shows
// everywhere.
TNode* TNode::GetEmptyNode()
{
    static TNode empty;
    return &empty;
}

void TNode::AddObject(TNodeObject* object)
{
    TManagerManager::CheckUnlocked("TNode::AddObject");
    // An object sits on one node at a time, so it leaves its old one first. If that is this node,
    // a slot comes free before the limit is checked: adding an object again to a full node drops
    // the count from 7 to 6, passes, and puts the object last.
    if (object->pNode)
        object->pNode->DeleteObject(object);
    if (objectCount >= MaxObjects)
        ABORT("TNode::AddObject", "count too big");
    aObject[objectCount++] = object;
    object->pNode = this;
}

// An object that is not in this node's slots is left as it is, its pNode included.
void TNode::DeleteObject(TNodeObject* object)
{
    TManagerManager::CheckUnlocked("TNode::DeleteObject");
    for (int i = 0; i < objectCount; ++i)
    {
        if (aObject[i] == object)
        {
            // The last object fills the gap, so the slots stay dense but their order may change:
            // removing A from A, B, C leaves C, B. When the object is itself the last, this line
            // changes nothing and the next one clears its slot.
            aObject[i] = aObject[objectCount - 1];
            aObject[--objectCount] = nullptr;
            object->pNode = nullptr;
            return;
        }
    }
}

TNodeObject* TNode::FindObject(TName typeName) const
{
    // Of two objects with the same type name the lower slot wins, and a DeleteObject in between
    // can change which one that is.
    for (int i = 0; i < objectCount; ++i)
    {
        if (aObject[i]->typeName == typeName)
            return aObject[i];
    }
    return nullptr;
}

const char* TNode::GetPath() const
{
    // The chain from this node up to its root, then the names root first.
    DArray<const TNode*, 0> chain;
    for (const TNode* node = this; node; node = node->pParent)
        chain.Add(node);

    // The loops below stop one short of the size, which leaves room for the closing zero.
    char path[FormatRingBufferSize];
    int length = 0;
    for (int i = chain.Count() - 1; i >= 0 && length < FormatRingBufferSize - 1; --i)
    {
        for (const char* part = chain[i]->name.asChar(); *part && length < FormatRingBufferSize - 1; ++part)
            path[length++] = *part;
        // The slash goes only between names: root "a" with child "b" gives "a/b". Index 0 is this
        // node, the last one written.
        if (i > 0 && length < FormatRingBufferSize - 1)
            path[length++] = '/';
    }
    path[length] = 0;
    // The local buffer ends with this call, so the text is copied into a rotating one, which later
    // formatting reuses. Passing it through "%s" keeps a percent sign in a node's name from being
    // read as a format.
    return __Format("%s", path);
}

// The word decides, not the array's count: a nonzero word with no records still gives a valid
// pointer to an empty array.
DArray<TUserData, 0>* TNode::GetUserData()
{
    return userDataWord != 0 ? &userData : nullptr;
}
