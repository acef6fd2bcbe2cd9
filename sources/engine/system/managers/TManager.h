#pragma once
// TManager: the base of every engine and game service. Each service is one
// singleton that a static initialiser registers with the manager system under
// its kind name ("Device", "Command" ...) into the global pointer of its
// interface (TManagerManager::RegisterManager); services reach each other only
// through those pointers, never through the manager system.
//
// The manager system calls the hooks in the order of the active system's
// lists and writes the list entry's step into currentStep before every call.
// The frequency tier, the worker preference and the flags, set by the
// subclass's constructor, say how often UpdateManager runs and whether a
// threaded step (ThreadUpdateManager) runs on a worker thread while the main
// thread renders. A manager that stands in the render or update list without
// overriding that hook is removed from the list with a warning.
//
// Every live manager holds one record of a table of 64 draw-statistics
// records; constructing a 65th live manager is fatal.

#include "core/cluster/TClusterManager.h"
#include "core/system/TName.h"

#include <cstdint>

// The render scene manager's twelve draw counters, summed over one manager's
// RenderManager calls of the current frame.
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

    void Clear();
    void Add(const TManagerStatistics& other);
};

static_assert(sizeof(TManagerStatistics) == 12 * sizeof(int32_t), "twelve 32-bit counters");

class TManager : public TClusterManager
{
public:
    // Records of the statistics table: at most this many live managers. As
    // many as the registry has entries, since the program's own managers and
    // the ones a test makes beside them live at once.
    static constexpr int MaxStatistics = 128; // TManagerManager::RegistryCapacity

    // Frequency tiers: every frame, 5, 20, 50 and 100 Hz.
    static constexpr int TierCount = 5;
    static constexpr int TierEveryFrame = 0;
    static constexpr int TierDefault = 2;

    // Flags.
    // Skip the update when the tier gives no step or the step's dt is 0.
    static constexpr int FlagSkipIdle = 1;
    // One call per frame instead of one per step.
    static constexpr int FlagOncePerFrame = 2;
    // With FlagOncePerFrame: that call's dt is the period times the steps.
    static constexpr int FlagScaleByStepCount = 4;
    // Count steps with the manager's own accumulator, in unscaled time.
    static constexpr int FlagOwnAccumulator = 8;

    TManager();
    ~TManager() override;
    TManager(const TManager&) = delete;
    TManager& operator=(const TManager&) = delete;

    // The kind name given at registration; its text is empty when the name
    // manager does not know it.
    TName GetName() override { return name; }

    // 0 on success; any other value is logged and the pass goes on.
    virtual int InitializeManager() { return 0; }
    virtual void FinalizeManager() {}
    // Registers the manager's listener interfaces with their owners.
    virtual void BeginManager() {}
    virtual void EndManager() {}
    virtual void RenderManager();
    // Runs on a worker thread while the main thread renders (or on the main
    // thread with one worker); touches nothing its other hooks use unguarded.
    virtual void ThreadUpdateManager(float dt) { (void)dt; }
    virtual void UpdateManager(float dt);

    // Records in use of the statistics table.
    static int StatisticsRecordsInUse();

    TName name;
    TName implementationName;
    // Remainder of the own accumulator (FlagOwnAccumulator), seconds.
    float ownAccumulator = 0.0f;
    // 0 every frame, 1 = 5 Hz, 2 = 20 Hz, 3 = 50 Hz, 4 = 100 Hz.
    int32_t tier = TierDefault;
    // 0: no threaded step; n >= 1: worker (n - 1) modulo the worker count.
    int32_t workerPreference = 0;
    // Worker chosen at the last distribution; -1 before any.
    int32_t workerIndex = -1;
    int32_t flags = FlagSkipIdle;
    int32_t renderCalls = 0;
    int32_t updateCalls = 0;
    // Times in milliseconds.
    float initializationTime = 0.0f;
    float frameRenderTime = 0.0f;
    float lastUpdateTime = 0.0f;
    float lastThreadedTime = 0.0f;
    float totalRenderTime = 0.0f;
    float totalUpdateTime = 0.0f;
    float totalThreadedTime = 0.0f;
    // Position and number of this frame's ThreadUpdateManager calls.
    int32_t threadedStepIndex = 0;
    int32_t threadedStepCount = 0;
    // Step of the list entry whose hook runs on the main thread; -1 before
    // the first.
    int32_t currentStep = -1;
    // Step of the update-list entry whose threaded step runs; kept apart from
    // currentStep because the render walk writes that one at the same time.
    int32_t threadedStep = -1;
    // This frame's render counters.
    TManagerStatistics* statistics = nullptr;

private:
    int32_t statisticsRecord = -1;
};
