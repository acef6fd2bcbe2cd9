#pragma once
// TPropData (class type 29) and TPropDataPool (type 30). A prop template
// comes with a fixed pool of ready-made full-detail instances: each
// TPropData is the root node of one instance's node tree with a map of its
// named nodes and the scripts run when it is lent and given back. A pool
// keeps the indices of its free instances on a stack, the props that hold
// one in a holder list and the props still to be looked at by the lending
// pass in an update list, both sorted by key ascending. Instances are
// elements of the prop manager's TPropData array; an instance's index is its
// position there. Main thread only.

#include "core/math/TBox.h"
#include "core/system/TName.h"
#include "core/system/templates/SSet.h"
#include "core/system/templates/TMapKey.h"
#include "engine/system/resources/TResource.h"

#include <cstdint>

class TClassDescription;
class TImposterData;
class TNode;
class TProp;
class TScript;

class TPropData : public TResource
{
public:
    static constexpr uint16_t TypeId = 29;
    static constexpr int MaxNodes = 16;
    using TNodePair = TMapKey<TName, TNode*>;
    using TNodeMap = SSet<TNodePair, MaxNodes, TName, 0>;

    TPropData() = default;
    TPropData(const TPropData& other);

    // The instance's node of that name, or null.
    TNode* FindNode(TName nodeName) const;

    static TClassDescription& GetDescription();

    int32_t index = 0;
    int32_t stamp = -1;
    TNode* pNode = nullptr;
    TNodeMap nodeMap;
    void* pScript = nullptr;
    TScript* pScriptActivate = nullptr;
    TScript* pScriptDeactivate = nullptr;
    TScript* pScriptUpdate = nullptr;
    TProp* pProp = nullptr;
};

// A list of props threaded through two of their link fields.
struct TPropList
{
    TProp* pFirst = nullptr;
    TProp* pLast = nullptr;
};

class TPropDataPool
{
public:
    static constexpr uint16_t TypeId = 30;
    static constexpr int MaxInstances = 1024;

    // An instance for the prop: a free one, else the worst holder's when the
    // prop's key is strictly lower; null when none.
    TPropData* __AllocateInstance(TProp* prop);
    // Stamp -1, the holder leaves the holder list, the index goes back on
    // the stack.
    void __FreeInstance(TPropData* instance);

    // Sorted inserts: before the first member with a greater key.
    void __InsertHolder(TProp* prop);
    // Walking back from the last: after the last member with a lower key.
    void __InsertHolderFromBack(TProp* prop);
    void __RemoveHolder(TProp* prop);
    void __InsertUpdate(TProp* prop);
    void __RemoveUpdate(TProp* prop);

    static TClassDescription& GetDescription();

    TName name;
    int32_t freeCount = 0;
    int32_t aFree[MaxInstances] = {};
    TPropList lProp;
    TImposterData* pImposterData = nullptr;
    TBox bounds;
    TPropList lPropUpdate;
    float reserved = 0.0f;
    int32_t instanceCount = 0;
    int32_t inView = 0;
};
