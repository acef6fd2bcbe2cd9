/*
 * Keeps render objects in the intrusive list of their queue. Enabling a node, or giving the object
 * a new queue, leads to Link or Unlink, which edit the neighbours' pointers and the queue's first
 * and last pointers together. Both check IsLinked first, so repeated calls change nothing.
 */
#include "engine/render/scene/TRenderObject.h"

#include "core/cluster/ClassNames.h"
#include "core/cluster/TClassDescription.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/system/nodes/TNode.h"

#include <cstddef>

// Render objects live in their concrete classes' arrays only; the list links
// point into any of them, so they are stored untyped.
TClassDescription& TRenderObject::GetDescription()
{
    static TClassDescription description(
        "TRenderObject", TypeId, sizeof(TRenderObject), nullptr, 0,
        {
            TFieldDescription(TFieldDescription::Pointer, "TNodeObject::pNode", offsetof(TRenderObject, pNode),
                              TNode::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TRenderObject::pRenderQueue",
                              offsetof(TRenderObject, pRenderQueue), TRenderQueue::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TRenderObject::pPrev", offsetof(TRenderObject, pPrev), 0),
            TFieldDescription(TFieldDescription::Pointer, "TRenderObject::pNext", offsetof(TRenderObject, pNext), 0),
        });
    return description;
}

namespace {

// Builds the description during static initialisation instead of leaving it to the first later
// caller.
[[maybe_unused]] const TClassDescription& s_RenderObjectDescription = TRenderObject::GetDescription();

} // namespace

TRenderObject::TRenderObject(TName kindName) : TNodeObject(ClassNames::TRenderObject), kindName(kindName)
{
}

bool TRenderObject::IsLinked() const
{
    // An only element has two null links, just like an unlinked object, so the queue's first
    // pointer has to tell them apart.
    return pPrev || pNext || (pRenderQueue && pRenderQueue->lObject.pFirst == this);
}

void TRenderObject::Link()
{
    if (!pRenderQueue || IsLinked())
        return;
    TRenderObjectList& list = pRenderQueue->lObject;
    pPrev = list.pLast;
    pNext = nullptr;
    if (list.pLast)
        list.pLast->pNext = this;
    else
        list.pFirst = this;
    list.pLast = this;
}

void TRenderObject::Unlink()
{
    if (!pRenderQueue)
        return;
    TRenderObjectList& list = pRenderQueue->lObject;
    if (!IsLinked())
        return;
    // A missing neighbour means the object stood at that end, so the list's own pointer moves
    // instead. Taking B out of A, B leaves A as last; taking out an only element leaves both ends
    // null.
    if (pPrev)
        pPrev->pNext = pNext;
    else
        list.pFirst = pNext;
    if (pNext)
        pNext->pPrev = pPrev;
    else
        list.pLast = pPrev;
    pPrev = nullptr;
    pNext = nullptr;
}

void TRenderObject::SetRenderQueue(TRenderQueue* queue)
{
    // Must come before the assignment, because Unlink edits the list of whatever queue
    // pRenderQueue names at that moment.
    Unlink();
    pRenderQueue = queue;
    if (!pNode || pNode->IsEnabled())
        Link();
}

void TRenderObject::OnEnable(int flag)
{
    if (!pRenderQueue)
        return;
    if (flag)
        Link();
    else
        Unlink();
}
