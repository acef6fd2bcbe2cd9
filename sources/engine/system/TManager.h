#pragma once
// TManager: the base of every engine and game service. A manager is a
// singleton that the manager system registers under a kind name ("Command",
// "Device", ...) and drives through its hooks: initialise, begin, the
// per-frame update and render (and a threaded update on a worker), end and
// finalise. Each hook is called with the manager's current step set to the
// step of the list entry that calls it. The cluster slots come from
// TClusterManager, so a manager's arrays and blocks can travel in cluster
// images.
//
// This header holds the hooks with their defaults and the manager's own
// fields; the registry, the systems and their lists live in the manager
// system.

#include "core/cluster/TClusterManager.h"
#include "core/system/TName.h"

#include <cstdint>

// This frame's render counters of one manager, summed over its RenderManager
// calls (the render scene's draw counters, in this order).
struct TManagerStatistics
{
    int32_t vertices;
    int32_t faces;
    int32_t batches;
    int32_t dynamicVertices;
    int32_t dynamicFaces;
    int32_t dynamicBatches;
    int32_t renderTargetChanges;
    int32_t vertexShaderChanges;
    int32_t vertexShaderConstantSets;
    int32_t pixelShaderChanges;
    int32_t pixelShaderConstantSets;
    int32_t textureChanges;
};

class TManager : public TClusterManager
{
public:
    // Frequency tiers: every frame, 5, 20, 50 and 100 Hz.
    static constexpr int TierEveryFrame = 0;
    static constexpr int TierDefault = 2;

    // Flags: skip on zero steps or zero dt; one call per frame; with the
    // previous flag, dt multiplied by the step count; own accumulator.
    static constexpr int FlagSkipIdle = 1;
    static constexpr int FlagOncePerFrame = 2;
    static constexpr int FlagScaleByStepCount = 4;
    static constexpr int FlagOwnAccumulator = 8;

    // Statistics records are shared by all managers alive at once.
    static constexpr int MaxStatistics = 64;

    TManager();
    ~TManager() override;
    TManager(const TManager&) = delete;
    TManager& operator=(const TManager&) = delete;

    // The kind name; its text is the manager's printable name.
    TName GetName() override { return name; }

    virtual int InitializeManager() { return 0; }
    virtual void FinalizeManager() {}
    virtual void BeginManager() {}
    virtual void EndManager() {}
    // Default: warns that the manager has no render step; the manager system
    // then takes its entry out of the render list.
    virtual void RenderManager();
    virtual void ThreadUpdateManager(float dt) { (void)dt; }
    // Default: warns that the manager has no update step; the manager system
    // then takes its entry out of the update list.
    virtual void UpdateManager(float dt);

    TName name;
    TName implementationName;
    float ownAccumulator = 0.0f;
    int32_t tier = TierDefault;
    int32_t workerPreference = 0;
    int32_t workerIndex = -1;
    int32_t flags = FlagSkipIdle;
    int32_t renderCalls = 0;
    int32_t updateCalls = 0;
    float initializationTime = 0.0f;
    float frameRenderTime = 0.0f;
    float lastUpdateTime = 0.0f;
    float lastThreadedTime = 0.0f;
    float totalRenderTime = 0.0f;
    float totalUpdateTime = 0.0f;
    float totalThreadedTime = 0.0f;
    int32_t threadedStepIndex = 0;
    int32_t threadedStepCount = 0;
    int32_t currentStep = -1;
    TManagerStatistics* statistics = nullptr;
};
