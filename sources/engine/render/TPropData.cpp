/*
 * Describes prop data records and their pool by field offset, and shares a limited number of
 * instances out among props. Props that hold an instance sit in a list sorted by rising key, so
 * the last one is the first to lose its instance when a prop with a smaller key asks. Free
 * instances are kept as a stack of indices, popped on allocation and pushed when an instance is
 * freed. A second sorted list, with links of its own, holds the props to update. A key must not
 * change while its prop is linked, or the order of the lists breaks.
 */
#include "engine/render/TPropData.h"

#include "core/cluster/TClassDescription.h"
#include "engine/render/TImposterData.h"
#include "engine/render/TProp.h"
#include "engine/render/TPropManager.h"
#include "engine/system/TNode.h"
#include "engine/system/TScript.h"

#include <cstddef>

namespace {

constexpr int32_t ScriptObjectTypeId = 63;
constexpr int32_t ScriptFunctionTypeId = 60;

// Adds up the map's place in the record, the start of its pairs, the whole pairs before this one
// and the value's place inside a pair. Pair 2 therefore lies two pair sizes past pair 0.
constexpr size_t NodeOffset(int pair)
{
    return offsetof(TPropData, nodeMap) + TPropData::TNodeMap::PairsOffset() + pair * sizeof(TPropData::TNodePair) +
           offsetof(TPropData::TNodePair, value);
}

} // namespace

// The index is also turned into text, so entry 3 is named "TPropData::nodeMap[3]".
#define QUELLARY_PROP_NODE(i) \
    TFieldDescription(TFieldDescription::Pointer, "TPropData::nodeMap[" #i "]", NodeOffset(i), TNode::TypeId)

TClassDescription& TPropData::GetDescription()
{
    // The prototype comes before the description because the description takes its address.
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

// Binding these references during static initialization builds both descriptions at startup
// instead of at the first call.
[[maybe_unused]] TClassDescription& s_DataDescription = TPropData::GetDescription();
[[maybe_unused]] TClassDescription& s_PoolDescription = TPropDataPool::GetDescription();

} // namespace

// Pointers are copied as they stand, so the copy refers to the same nodes, script functions and
// prop as the source.
TPropData::TPropData(const TPropData& other)
    : TResource(other), index(other.index), stamp(other.stamp), pNode(other.pNode), nodeMap(other.nodeMap),
      pScript(other.pScript), pScriptActivate(other.pScriptActivate), pScriptDeactivate(other.pScriptDeactivate),
      pScriptUpdate(other.pScriptUpdate), pProp(other.pProp)
{
}

TNode* TPropData::FindNode(TName nodeName) const
{
    // A count outside 0 to MaxNodes means the map cannot be searched within its bounds, so it is
    // treated as holding nothing.
    if (nodeMap.Count() < 0 || nodeMap.Count() > MaxNodes)
        return nullptr;
    const int found = nodeMap.Find(nodeName);
    return found >= 0 ? nodeMap[found].value : nullptr;
}

// Walks from the front past smaller and equal keys, so a prop goes behind those with the same key:
// 3 put into 1, 3, 5 lands between 3 and 5. The prop must not be in the list yet.
void TPropDataPool::__InsertHolder(TProp* prop)
{
    TProp* after = nullptr;
    TProp* before = lProp.pFirst;
    while (before && !(before->key > prop->key))
    {
        after = before;
        before = before->pNext;
    }
    prop->pPrev = after;
    prop->pNext = before;
    (after ? after->pNext : lProp.pFirst) = prop;
    (before ? before->pPrev : lProp.pLast) = prop;
}

// Walks from the tail past larger and equal keys, which is short for a prop that belongs near the
// end. Ties fall the other way from __InsertHolder: the new prop goes in front of those with the
// same key.
void TPropDataPool::__InsertHolderFromBack(TProp* prop)
{
    TProp* before = nullptr;
    TProp* after = lProp.pLast;
    while (after && !(after->key < prop->key))
    {
        before = after;
        after = after->pPrev;
    }
    prop->pPrev = after;
    prop->pNext = before;
    (after ? after->pNext : lProp.pFirst) = prop;
    (before ? before->pPrev : lProp.pLast) = prop;
}

// The prop must be in the list. With both links null it counts as the sole member, and pFirst and
// pLast both become null.
void TPropDataPool::__RemoveHolder(TProp* prop)
{
    (prop->pPrev ? prop->pPrev->pNext : lProp.pFirst) = prop->pNext;
    (prop->pNext ? prop->pNext->pPrev : lProp.pLast) = prop->pPrev;
    prop->pNext = nullptr;
    prop->pPrev = nullptr;
}

// Keeps the same order as __InsertHolder but uses pPrev2 and pNext2, so a prop can be in both
// lists at once.
void TPropDataPool::__InsertUpdate(TProp* prop)
{
    TProp* after = nullptr;
    TProp* before = lPropUpdate.pFirst;
    while (before && !(before->key > prop->key))
    {
        after = before;
        before = before->pNext2;
    }
    prop->pPrev2 = after;
    prop->pNext2 = before;
    (after ? after->pNext2 : lPropUpdate.pFirst) = prop;
    (before ? before->pPrev2 : lPropUpdate.pLast) = prop;
}

void TPropDataPool::__RemoveUpdate(TProp* prop)
{
    (prop->pPrev2 ? prop->pPrev2->pNext2 : lPropUpdate.pFirst) = prop->pNext2;
    (prop->pNext2 ? prop->pNext2->pPrev2 : lPropUpdate.pLast) = prop->pPrev2;
    prop->pNext2 = nullptr;
    prop->pPrev2 = nullptr;
}

// Uses a free instance if there is one, otherwise takes the one of the last holder. That needs a
// strictly smaller key: with the last holder at 40, a prop at 25 gets the instance and a prop at
// 40 gets null. Whenever an instance is returned, the prop is already in the holder list.
TPropData* TPropDataPool::__AllocateInstance(TProp* prop)
{
    if (!g_PropManager)
        return nullptr;
    if (freeCount > 0)
    {
        // The count drops before the read, because it points one past the top: with 3 free, slot 2
        // is taken and 2 remain.
        const int index = aFree[--freeCount];
        __InsertHolder(prop);
        return g_PropManager->GetPropData(index);
    }
    TProp* worst = lProp.pLast;
    if (!prop || !worst || !(prop->key < worst->key))
        return nullptr;
    // The prop sorts before the worst holder, so that holder is still the tail after this
    // insertion.
    __InsertHolderFromBack(prop);
    if (worst->__IsEnabled())
        worst->__Queue();
    // Set ahead of the release and the level check, so both run with the flag in place.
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
    // The check above leaves at least one index on the stack, so this pop cannot go below slot 0.
    return g_PropManager->GetPropData(aFree[--freeCount]);
}

// Takes the instance's prop out of the holder list and puts the index back on the stack. An
// instance without a prop skips the list step.
void TPropDataPool::__FreeInstance(TPropData* instance)
{
    instance->stamp = -1;
    if (instance->pProp)
        __RemoveHolder(instance->pProp);
    // Keeps the count from rising above MaxInstances; with the stack full the index is not pushed.
    if (freeCount < MaxInstances)
        aFree[freeCount++] = instance->index;
}
