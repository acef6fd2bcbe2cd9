/*
 * Describes queues and scenes for cluster data and gives bounded access to a scene's queue array.
 * FindRenderQueue walks only as far as QueueCount allows, so a stored count out of range cannot
 * lead it past the array.
 */
#include "engine/render/scene/TRenderScene.h"

#include "core/cluster/TClassDescription.h"
#include "engine/render/scene/TLightSet.h"
#include "engine/render/scene/TRenderQueue.h"

#include <cstddef>

TClassDescription& TRenderQueue::GetDescription()
{
    // The listed objects belong to the arrays of their concrete classes.
    static TClassDescription description(
        "TRenderQueue", TypeId, sizeof(TRenderQueue), nullptr, 0,
        {
            TFieldDescription(TFieldDescription::Pointer, "TRenderQueue::lObject.pFirst",
                              offsetof(TRenderQueue, lObject.pFirst), 0),
            TFieldDescription(TFieldDescription::Pointer, "TRenderQueue::lObject.pLast",
                              offsetof(TRenderQueue, lObject.pLast), 0),
        });
    return description;
}

TClassDescription& TRenderScene::GetDescription()
{
    // The queue array is one field entry repeated MaxRenderQueues times, so all 16 slots are
    // described whatever renderQueueCount says.
    static TClassDescription description(
        "TRenderScene", TypeId, sizeof(TRenderScene), nullptr, 0,
        {
            TFieldDescription(TFieldDescription::Pointer, "TRenderScene::aRenderQueue",
                              offsetof(TRenderScene, aRenderQueue), TRenderQueue::TypeId, MaxRenderQueues),
            TFieldDescription(TFieldDescription::Pointer, "TRenderScene::pLightSet", offsetof(TRenderScene, pLightSet),
                              TLightSet::TypeId),
        });
    return description;
}

int TRenderScene::QueueCount() const
{
    // The stored count is only read here, not corrected: -3 gives 0, 5 gives 5 and 20 gives 16.
    if (renderQueueCount < 0)
        return 0;
    return renderQueueCount < MaxRenderQueues ? renderQueueCount : MaxRenderQueues;
}

TRenderQueue* TRenderScene::FindRenderQueue(TName name, const TRenderScene* scene)
{
    if (!scene)
        return nullptr;
    const int count = scene->QueueCount();
    for (int i = 0; i < count; ++i)
    {
        TRenderQueue* queue = scene->aRenderQueue[i];
        // Slots below the count may be null and are passed over. With two queues of the same name
        // the lower index wins.
        if (queue && queue->name == name)
            return queue;
    }
    return nullptr;
}
