/*
 * Runs the per-frame work on props: ThreadUpdateManager refreshes keys and sorts each pool's two
 * lists, then UpdateManager walks the update lists from the lowest key and lets the props take or
 * give up instances. The two share fullRefresh and the list order, so the key step has to come
 * first, as OnClusterLoad does when it runs both by hand. The sort helpers take the link fields as
 * parameters, so one implementation serves both lists. Loading a state also ties imposters back to
 * the nodes of held instances.
 */
#include "engine/render/props/PropDistance.h"
#include "engine/render/props/PropNodeBlock.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/imposters/TImposter.h"
#include "engine/render/props/TPropManager.h"
#include "engine/system/nodes/TNode.h"

namespace {

constexpr int RelinkPass = 4;

// Merges two sorted chains (singly linked through next), the left member
// first on equal keys; returns the head and leaves the tail in tail.
TProp* Merge(TProp* left, TProp* right, TProp* TProp::*next, TProp*& tail)
{
    // A dummy member in front, so the first append needs no special case; only its next link is
    // used.
    TProp head;
    TProp* last = &head;
    while (left && right)
    {
        // Strictly lower, so on a tie the left member goes first and the sort stays stable.
        if (right->key < left->key)
        {
            last->*next = right;
            right = right->*next;
        }
        else
        {
            last->*next = left;
            left = left->*next;
        }
        last = last->*next;
    }
    last->*next = left ? left : right;
    // The leftover chain was appended whole, so its end still has to be found: the caller joins
    // the next merged run there.
    while (last->*next)
        last = last->*next;
    tail = last;
    return head.*next;
}

// Cuts the first n members off the chain; returns the rest.
TProp* Split(TProp* chain, int n, TProp* TProp::*next)
{
    // Counting starts at 1 because chain already stands on the first member: for n = 2 it moves
    // one step and cuts behind the second. A chain with fewer than n members, or none, gives no
    // rest.
    for (int i = 1; chain && i < n; ++i)
        chain = chain->*next;
    if (!chain)
        return nullptr;
    TProp* rest = chain->*next;
    // Without this cut Merge would run on past the end of the run.
    chain->*next = nullptr;
    return rest;
}

} // namespace

// A bottom-up merge sort that needs no extra memory per member. Keys 5, 2, 9, 1 become 2, 5, 1, 9
// with runs of 1, then 1, 2, 5, 9 with runs of 2.
void TPropManager::__SortList(TPropList& list, TProp* TProp::*next, TProp* TProp::*prev)
{
    if (!list.pFirst)
        return;
    int length = 0;
    for (TProp* p = list.pFirst; p; p = p->*next)
        ++length;
    TProp* chain = list.pFirst;
    for (int run = 1; run < length; run *= 2)
    {
        TProp* rest = chain;
        TProp* newHead = nullptr;
        TProp* newTail = nullptr;
        while (rest)
        {
            TProp* left = rest;
            TProp* right = Split(left, run, next);
            // When no right run is left, both right and rest are null: Merge then returns the left
            // run unchanged and the round ends.
            rest = Split(right, run, next);
            TProp* tail = nullptr;
            TProp* merged = Merge(left, right, next, tail);
            if (newTail)
                newTail->*next = merged;
            else
                newHead = merged;
            newTail = tail;
        }
        chain = newHead;
    }
    list.pFirst = chain;
    // Merging follows only the next links and leaves the back links stale, so they are rebuilt
    // here in one walk. before ends on the last member.
    TProp* before = nullptr;
    for (TProp* p = chain; p; p = p->*next)
    {
        p->*prev = before;
        before = p;
    }
    list.pLast = before;
}

// Carries a high key towards the back in one go: 1, 4, 2, 3 becomes 1, 2, 3, 4 with two swaps. A
// low key moves forward by only one place, which is enough while keys change little between
// frames.
int TPropManager::__BubblePass(TPropList& list, TProp* TProp::*next, TProp* TProp::*prev)
{
    int swaps = 0;
    TProp* current = list.pFirst;
    if (!current || !(current->*next))
        return 0;
    while (current && current->*next)
    {
        TProp* following = current->*next;
        if (!(following->key < current->key))
        {
            current = following;
            continue;
        }
        // Swap current and following: following moves one place forward.
        TProp* before = current->*prev;
        // Both outer neighbours are read before any link changes. Where one is null, the list's
        // own end pointer is updated in its place.
        TProp* after = following->*next;
        (before ? before->*next : list.pFirst) = following;
        following->*prev = before;
        following->*next = current;
        current->*prev = following;
        current->*next = after;
        (after ? after->*prev : list.pLast) = current;
        ++swaps;
        // The moved member is still lower than its new predecessor, so one pass cannot place it.
        // With 3, 4, 1 the first swap gives 3, 1, 4 and the result is 10001. The links are
        // consistent at this point, so __SortList can take over directly.
        if (before && before->key > following->key)
            return swaps + SortMark;
        // Go on from the moved member, now behind its former successor.
    }
    return swaps;
}

void TPropManager::ThreadUpdateManager(float dt)
{
    (void)dt;
    // Without a main camera, distances are measured from the origin and each call is a full
    // refresh.
    TVector position(0.0f, 0.0f, 0.0f, 1.0f);
    bool full = true;
    TCamera* camera = g_CameraManager ? g_CameraManager->GetMainCamera() : nullptr;
    if (camera)
    {
        position = camera->GetNodeOrRoot()->worldMatrix.GetRow(3);
        const TVector moved(position.x - lastCameraPosition.x, position.y - lastCameraPosition.y,
                            position.z - lastCameraPosition.z, 0.0f);
        full = TVector::Length(moved) > JumpDistance;
    }

    const int count = props.Count();
    if (full)
    {
        for (int i = 0; i < count; ++i)
        {
            if (props[i].__IsEnabled())
                props[i].__ComputeLodKey(position);
        }
        fullRefresh = 1;
        // All enabled props have just been refreshed, so the next slice starts from the beginning.
        cursor = 0;
    }
    else
    {
        fullRefresh = 0;
        // With 12,000 props a round takes three calls: 5,000, 5,000 and 2,000, after which the
        // cursor returns to 0 and the call ends early. Disabled props use up places in the slice
        // too. Testing the cursor before the access also covers an array that has become shorter.
        for (int taken = 0; taken < SliceSize; ++taken)
        {
            if (cursor >= count)
            {
                cursor = 0;
                break;
            }
            TProp& prop = props[cursor++];
            if (prop.__IsEnabled())
                prop.__ComputeLodKey(position);
        }
    }
    // Stored on each call, not just on a full refresh, so the jump test compares two successive
    // calls: a steady 9 units per call stays with slices. The far-off initial value makes the
    // first call with a camera near the origin a full one.
    lastCameraPosition = position;

    for (int p = 0; p < pools.Count(); ++p)
    {
        TPropDataPool& pool = pools[p];
        pool.reserved = 0.0f;
        int updateSwaps = 0;
        int holderSwaps = 0;
        // After a full refresh the merge sort runs in any case, so the bubble pass is skipped.
        if (!full)
        {
            updateSwaps = __BubblePass(pool.lPropUpdate, &TProp::pNext2, &TProp::pPrev2);
            holderSwaps = __BubblePass(pool.lProp, &TProp::pNext, &TProp::pPrev);
        }
        if (full || updateSwaps >= SortMark)
            __SortList(pool.lPropUpdate, &TProp::pNext2, &TProp::pPrev2);
        if (full || holderSwaps >= SortMark)
            __SortList(pool.lProp, &TProp::pNext, &TProp::pPrev);
    }
}

void TPropManager::UpdateManager(float dt)
{
    const TVector range = GetImposterDistance();
    // After a full refresh the limit is 100000.2, so almost no prop is cut off by distance.
    // Otherwise, with range.z = 100 and range.y = 10, it is 110.2.
    const float limit = (fullRefresh ? FullRefreshLimit : range.z + range.y) + LimitMargin;
    for (int p = 0; p < pools.Count(); ++p)
    {
        TPropDataPool& pool = pools[p];
        TProp* first = pool.lPropUpdate.pFirst;
        if (!first)
            continue;
        const float worst = pool.lProp.pLast ? pool.lProp.pLast->key : WorstWithoutHolder;
        const bool hasImposters = pool.pImposterData != nullptr;
        const bool hasFree = pool.freeCount > 0;
        // Nothing can be lent: the stack is empty and even the best waiting key is not below the
        // worst holder's. Pools with imposters are walked all the same, because their fades need
        // updating.
        if (!hasImposters && !hasFree && worst <= first->key)
            continue;
        for (TProp* prop = first; prop;)
        {
            // Read before __UpdateLod, which may change the prop's place in the list.
            TProp* following = prop->pNext2;
            if (hasImposters && prop->distance > limit)
                break;
            if (!hasImposters && !hasFree && prop->key > worst)
                break;
            prop->__UpdateLod(dt);
            prop = following;
        }
    }
}

void TPropManager::OnClusterLoad()
{
    GetImposterDistance();
    for (int i = 0; i < props.Count(); ++i)
    {
        TProp& prop = props[i];
        if (!prop.__IsEnabled())
            continue;
        // The lists have to be filled before the two update calls below, which sort them and lend
        // from them.
        if (prop.flags & TProp::FlagRequestOnEnable)
            prop.__RequestInstance();
        else
            prop.__Queue();
    }
    ThreadUpdateManager(0.0f);
    UpdateManager(0.0f);
}

void TPropManager::OnClusterUnload()
{
    for (int p = 0; p < pools.Count(); ++p)
    {
        // Only the list ends are reset; the props' own link fields are not touched.
        pools[p].lProp = TPropList{};
        pools[p].lPropUpdate = TPropList{};
    }
}

int TPropManager::OnSaveState(int pass, TStream* stream)
{
    (void)pass, (void)stream;
    return 0;
}

int TPropManager::OnLoadState(int pass, TStream* stream)
{
    (void)stream;
    if (pass != RelinkPass)
        return 0;
    for (int i = 0; i < props.Count(); ++i)
    {
        TProp& prop = props[i];
        // Only a prop that holds an instance with a node tree has meshes to link to its imposter.
        if (prop.pImposter && prop.pPropData && prop.pPropData->pNode)
            prop.pImposter->LinkMeshes(prop.pPropData->pNode, PropNodeBlockLength(prop.pPropData->pNode));
    }
    return 0;
}
