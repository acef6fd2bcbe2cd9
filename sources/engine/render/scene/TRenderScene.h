#pragma once
// TRenderScene: up to 16 render queues drawn in order and the light set that
// is activated before them (class type 59). Loaded scenes have their queue
// count checked when their array arrives (TRenderSceneManager::SetArray).

#include "core/system/TName.h"

#include <cstdint>

class TClassDescription;
struct TLightSet;
struct TRenderQueue;

struct TRenderScene
{
    static constexpr uint16_t TypeId = 59;
    static constexpr int MaxRenderQueues = 16;

    // The first queue of the scene with that name, or null.
    static TRenderQueue* FindRenderQueue(TName name, const TRenderScene* scene);

    // The queue count, kept within 0..MaxRenderQueues.
    int QueueCount() const;

    static TClassDescription& GetDescription();

    TName name;
    int32_t renderQueueCount = 0;
    TRenderQueue* aRenderQueue[MaxRenderQueues] = {};
    TLightSet* pLightSet = nullptr;
};
