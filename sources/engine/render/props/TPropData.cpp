/*
 * Describes the memory layout of TPropData and TPropDataPool field by field, and does the pool's
 * bookkeeping: a stack of free instance indices and two lists threaded through the props
 * themselves. Lending pops an index and puts the prop in the holder list by key; with an empty
 * stack, a prop with a lower key displaces the last holder, whose index goes through the stack to
 * the newcomer. Freeing reverses this. The pool stores only indices, so g_PropManager must exist
 * to turn them into instances. Both lists must be sorted by key for the inserts and the choice of
 * the worst holder to be right.
 */
#include "engine/render/props/TPropData.h"

#include "core/cluster/TClassDescription.h"
#include "engine/render/imposters/TImposterData.h"
#include "engine/render/props/TProp.h"
#include "engine/render/props/TPropManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/commands/TScript.h"

#include <cstddef>

namespace {

// Type ids of what the script pointers below point to, written as plain numbers because pScript is
// a void pointer and has no class to take a TypeId from.
constexpr int32_t ScriptObjectTypeId = 63;
constexpr int32_t ScriptFunctionTypeId = 60;

// Byte offset, from the start of TPropData, of the node pointer in one pair of the map. Pair 2
// lies two whole pairs behind pair 0; the last term then steps over whatever precedes the value
// inside the pair.
constexpr size_t NodeOffset(int pair)
{
    return offsetof(TPropData, nodeMap) + TPropData::TNodeMap::PairsOffset() + pair * sizeof(TPropData::TNodePair) +
           offsetof(TPropData::TNodePair, value);
}

// The two fields of a prop that thread it through one of the pool's lists.
using TPropLink = TProp* TProp::*;

// Puts the prop between after and before (either null at an end).
void Link(TPropList& list, TProp* prop, TProp* after, TProp* before, TPropLink next, TPropLink prev)
{
    // The prop's old links are overwritten, so it must not be in this list already. With after and
    // before both null it becomes first and last at once, which covers the empty list.
    prop->*prev = after;
    prop->*next = before;
    (after ? after->*next : list.pFirst) = prop;
    (before ? before->*prev : list.pLast) = prop;
}

// Walking from the first: before the first member with a higher key.
void InsertByKey(TPropList& list, TProp* prop, TPropLink next, TPropLink prev)
{
    TProp* after = nullptr;
    TProp* before = list.pFirst;
    // Equal keys are passed over, so a newcomer queues behind them: a 5 put into 3, 5, 5, 9 lands
    // just before the 9. This keeps the order of arrival among equals.
    while (before && !(before->key > prop->key))
    {
        after = before;
        before = before->*next;
    }
    Link(list, prop, after, before, next, prev);
}

// The prop must be a member of this list. Null links are read as being at an end, so for a prop in
// no list both pFirst and pLast would be set to null and the real members lost.
void Unlink(TPropList& list, TProp* prop, TPropLink next, TPropLink prev)
{
    (prop->*prev ? (prop->*prev)->*next : list.pFirst) = prop->*next;
    (prop->*next ? (prop->*next)->*prev : list.pLast) = prop->*prev;
    // Cleared last, because the two lines above still read them to join the neighbours.
    prop->*next = nullptr;
    prop->*prev = nullptr;
}

} // namespace

// The index is used twice, as text in the field's name and as a number for the offset. One entry
// is needed for each of the MaxNodes slots, so a larger MaxNodes needs more entries in the list
// below.
#define QUELLARY_PROP_NODE(i) \
    TFieldDescription(TFieldDescription::Pointer, "TPropData::nodeMap[" #i "]", NodeOffset(i), TNode::TypeId)

TClassDescription& TPropData::GetDescription()
{
    // Static because the description is given its address, and declared first so that it is
    // complete before the description is built and outlives it.
    static const TPropData prototype;
    static TClassDescription description(
        "TPropData", TypeId, sizeof(TPropData), &prototype, 1,
        {
            TResource::DependenciesField(),
            TResource::DependentsField(),
            TFieldDescription(TFieldDescription::Pointer, "TPropData::pNode", offsetof(TPropData, pNode),
                              TNode::TypeId),
            QUELLARY_PROP_NODE(0),
            QUELLARY_PROP_NODE(1),
            QUELLARY_PROP_NODE(2),
            QUELLARY_PROP_NODE(3),
            QUELLARY_PROP_NODE(4),
            QUELLARY_PROP_NODE(5),
            QUELLARY_PROP_NODE(6),
            QUELLARY_PROP_NODE(7),
            QUELLARY_PROP_NODE(8),
            QUELLARY_PROP_NODE(9),
            QUELLARY_PROP_NODE(10),
            QUELLARY_PROP_NODE(11),
            QUELLARY_PROP_NODE(12),
            QUELLARY_PROP_NODE(13),
            QUELLARY_PROP_NODE(14),
            QUELLARY_PROP_NODE(15),
            TFieldDescription(TFieldDescription::Pointer, "TPropData::pScript", offsetof(TPropData, pScript),
                              ScriptObjectTypeId),
            TFieldDescription(TFieldDescription::Pointer, "TPropData::pScriptActivate",
                              offsetof(TPropData, pScriptActivate), ScriptFunctionTypeId),
            TFieldDescription(TFieldDescription::Pointer, "TPropData::pScriptDeactivate",
                              offsetof(TPropData, pScriptDeactivate), ScriptFunctionTypeId),
            TFieldDescription(TFieldDescription::Pointer, "TPropData::pScriptUpdate",
                              offsetof(TPropData, pScriptUpdate), ScriptFunctionTypeId),
            TFieldDescription(TFieldDescription::Pointer, "TPropData::pProp", offsetof(TPropData, pProp),
                              TProp::TypeId),
        });
    return description;
}

TClassDescription& TPropDataPool::GetDescription()
{
    // Unlike TPropData, the pool gives no prototype object. The ends of its lists are described as
    // four separate pointers, each offset being that of the list plus that of the end inside it.
    static TClassDescription description(
        "TPropDataPool", TypeId, sizeof(TPropDataPool), nullptr, 0,
        {
            TFieldDescription(TFieldDescription::Pointer, "TPropDataPool::lProp.pFirst",
                              offsetof(TPropDataPool, lProp) + offsetof(TPropList, pFirst), TProp::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TPropDataPool::lProp.pLast",
                              offsetof(TPropDataPool, lProp) + offsetof(TPropList, pLast), TProp::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TPropDataPool::pImposterData",
                              offsetof(TPropDataPool, pImposterData), TImposterData::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TPropDataPool::lPropUpdate.pFirst",
                              offsetof(TPropDataPool, lPropUpdate) + offsetof(TPropList, pFirst), TProp::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TPropDataPool::lPropUpdate.pLast",
                              offsetof(TPropDataPool, lPropUpdate) + offsetof(TPropList, pLast), TProp::TypeId),
        });
    return description;
}

namespace {

// Binding these references makes both descriptions get built during static initialization rather
// than at the first later call.
[[maybe_unused]] TClassDescription& s_DataDescription = TPropData::GetDescription();
[[maybe_unused]] TClassDescription& s_PoolDescription = TPropDataPool::GetDescription();

} // namespace

// A shallow copy: the node pointers, scripts and holding prop are shared with the source, and the
// index is taken over unchanged, so the copy still names the source's place in the array.
TPropData::TPropData(const TPropData& other)
    : TResource(other), index(other.index), stamp(other.stamp), pNode(other.pNode), nodeMap(other.nodeMap),
      pScript(other.pScript), pScriptActivate(other.pScriptActivate), pScriptDeactivate(other.pScriptDeactivate),
      pScriptUpdate(other.pScriptUpdate), pProp(other.pProp)
{
}

TNode* TPropData::FindNode(TName nodeName) const
{
    // Checked before the map is searched, so a count outside 0 to 16 reads as "no such node"
    // instead of sending the search past the pairs.
    if (nodeMap.Count() < 0 || nodeMap.Count() > MaxNodes)
        return nullptr;
    const int found = nodeMap.Find(nodeName);
    return found >= 0 ? nodeMap[found].value : nullptr;
}

void TPropDataPool::__InsertHolder(TProp* prop)
{
    InsertByKey(lProp, prop, &TProp::pNext, &TProp::pPrev);
}

// Equal keys end up on the other side than with __InsertHolder: a 5 put into 3, 5, 5, 9 lands
// right behind the 3, ahead of both fives.
void TPropDataPool::__InsertHolderFromBack(TProp* prop)
{
    TProp* before = nullptr;
    TProp* after = lProp.pLast;
    while (after && !(after->key < prop->key))
    {
        before = after;
        after = after->pPrev;
    }
    Link(lProp, prop, after, before, &TProp::pNext, &TProp::pPrev);
}

void TPropDataPool::__RemoveHolder(TProp* prop)
{
    Unlink(lProp, prop, &TProp::pNext, &TProp::pPrev);
}

// Uses the second pair of links, so a prop can wait in the update list and be in the holder list
// at the same time.
void TPropDataPool::__InsertUpdate(TProp* prop)
{
    InsertByKey(lPropUpdate, prop, &TProp::pNext2, &TProp::pPrev2);
}

void TPropDataPool::__RemoveUpdate(TProp* prop)
{
    Unlink(lPropUpdate, prop, &TProp::pNext2, &TProp::pPrev2);
}

// Updates the pool's side only: the stamp and pProp of the returned instance are left as they are.
TPropData* TPropDataPool::__AllocateInstance(TProp* prop)
{
    if (!g_PropManager)
        return nullptr;
    if (freeCount > 0)
    {
        // The count is lowered before the read, so it doubles as the index of the top entry: with
        // 3 free, slot 2 is taken and 2 remain. The index freed last is lent first.
        const int index = aFree[--freeCount];
        __InsertHolder(prop);
        return g_PropManager->GetPropData(index);
    }
    // The list is ascending, so its last member has the highest key and is the one to lose its
    // instance. The comparison is strict: against a worst key of 40, a prop at 40 gets nothing and
    // one at 39.5 wins, so equal props do not take an instance from each other.
    TProp* worst = lProp.pLast;
    if (!prop || !worst || !(prop->key < worst->key))
        return nullptr;
    __InsertHolderFromBack(prop);
    if (worst->__IsEnabled())
        worst->__Queue();
    // Set before the release so that the __CheckLod below, and later ones while the flag stands,
    // keep the loser on its imposter instead of asking for an instance again.
    worst->flags |= TProp::FlagImposterForced;
    worst->__ReleaseInstance();
    worst->__CheckLod(1);
    if (freeCount <= 0)
    {
        // The worst holder had nothing to give back (its instance was
        // dropped as bad data): the prop leaves the holder list again.
        __RemoveHolder(prop);
        return nullptr;
    }
    // The stack was empty before the release, so the index popped here is one that came back
    // during it.
    return g_PropManager->GetPropData(aFree[--freeCount]);
}

// The holder is found through the instance's pProp, which must therefore still be set when this is
// called; it is not cleared here.
void TPropDataPool::__FreeInstance(TPropData* instance)
{
    instance->stamp = -1;
    if (instance->pProp)
        __RemoveHolder(instance->pProp);
    // A full stack of 1024 entries is left as it is, and the index is not stored.
    if (freeCount < MaxInstances)
        aFree[freeCount++] = instance->index;
}
