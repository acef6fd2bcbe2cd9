#pragma once
// TManagerManager: the manager system. It keeps the registry of every manager
// by kind name, and up to four manager systems: named sets of four ordered
// lists of (manager, step) entries, the initialize, finalize, render and
// update lists. The start-up script builds the systems, activates one, and
// then initialises, begins, runs, ends and finalises the managers in list
// order; the main loop calls Update and Render once per frame.
//
// Rules:
// - Everything here runs on the main thread, except the threaded steps of the
//   worker lists (TManagerUpdateThread), which touch neither the registry nor
//   the lists.
// - The "initialize" lock: from construction until Initialize starts, and
//   again after Finalize, every operation that registers objects, listeners
//   or resources with a manager is fatal ("manager system 'initialize' is
//   locked"); such operations call CheckUnlocked first.
// - A list holds at most 128 entries and at most 4 systems exist: adding past
//   that is refused with a log line.
// - Frame scheduling: Update joins the threaded steps released by the previous
//   update, walks the update list by frequency tier and releases the threaded
//   steps of this frame, which run while the main thread renders.
//
// The program's one manager system is constructed before any other static
// object (init_priority), so every static initialiser may register with it.

#include "core/system/TCpuTimer.h"
#include "core/system/TName.h"
#include "core/system/templates/SArray.h"
#include "core/system/templates/SSet.h"
#include "core/system/templates/TMapKey.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/managers/TManagerHandOff.h"
#include "engine/system/managers/TManagerUpdateThread.h"
#include "engine/system/managers/TWorkerProcessors.h"

#include <atomic>
#include <cstdint>
#include <optional>

// A named set of four lists.
struct TManagerSystem
{
    static constexpr int ListCapacity = 128;
    using TList = SArray<TManagerEntry, ListCapacity, 0>;

    TName name;
    TList initializeList;
    TList finalizeList;
    TList renderList;
    TList updateList;
};

// Written by the device manager's main loop; times in milliseconds.
struct TManagerLoopStatistics
{
    int32_t frameCount = 0;
    float messagesTime = 0.0f;
    float updateTime = 0.0f;
    float presentFlushTime = 0.0f;
    float renderTime = 0.0f;
    float presentTime = 0.0f;
    float messagesSum = 0.0f;
    float updateSum = 0.0f;
    float presentFlushSum = 0.0f;
    float renderSum = 0.0f;
    float presentSum = 0.0f;
};

class TManagerManager
{
public:
    static constexpr int RegistryCapacity = 128;
    static constexpr int SystemCapacity = 4;
    static constexpr int MaxWorkers = 8;
    static constexpr int TierCount = TManager::TierCount;
    // Handing lists to other threads and taking them back costs some
    // microseconds however little the lists do. Lists whose whole run (all
    // workers' together) stayed under SmallListsMilliseconds for
    // SmallRunsBeforeKept runs in a row are run by the main thread itself,
    // where the update would have released them, until a run takes more
    // than LargeListsMilliseconds.
    static constexpr float SmallListsMilliseconds = 0.02f;
    static constexpr float LargeListsMilliseconds = 0.05f;
    static constexpr int SmallRunsBeforeKept = 30;

    // Initialize states.
    enum : int32_t
    {
        StateInitializing = 0,
        StateInitialized = 1,
        StateLocked = 2,
    };

    // Progress marker phases written by the manager system.
    enum : int32_t
    {
        PhaseInitialize = 1,
        PhaseBegin = 2,
        PhaseFinalize = 3,
        PhaseUpdate = 4,
        PhaseHandOff = 5,
        PhaseRender = 6,
    };

    using TRegistry = SSet<TMapKey<TName, TManager*>, RegistryCapacity, TName, 0>;
    // Starts one worker's thread: 0 started, anything else failed.
    using TThreadStarter = int (*)(TManagerUpdateThread& worker);

    TManagerManager();
    ~TManagerManager();
    TManagerManager(const TManagerManager&) = delete;
    TManagerManager& operator=(const TManagerManager&) = delete;

    // Stores the manager into its interface's global pointer, names it (kind
    // and implementation, interned) and enters it in the registry, where the
    // first manager of a kind stays. Returns 0. The implementation may be a
    // class derived from the interface the global pointer holds.
    template <class T, class TImplementation>
    int RegisterManager(const char* kind, const char* implementation, T** global, TImplementation* manager)
    {
        *global = manager;
        return _Register(kind, implementation, manager);
    }

    const TRegistry& Registry() const { return registry; }
    TManager* FindManager(TName kind) const;

    // Systems. A created system becomes the active one; a fifth is refused
    // with an error and leaves no system active.
    TManagerSystem* CreateSystem(TName name);
    TManagerSystem* FindSystem(TName name);
    int SystemCount() const { return systems.Count(); }
    TManagerSystem* ActiveSystem() const { return activeSystem; }
    // Makes the named system active and rebuilds the workers from its update
    // list; a name not found is logged and the active system stays.
    void __ActivateSystem(TName name);
    // The switch happens at the end of the next Update.
    void SetNextSystem(TName name);
    TName PendingSystem() const { return pendingSystem; }

    // Append to the active system's lists.
    void AddInitializeManager(TManager* manager, int step);
    void AddFinalizeManager(TManager* manager, int step);
    void AddRenderManager(TManager* manager, int step);
    void AddUpdateManager(TManager* manager, int step);
    void InheritRenderManagers(const TManagerSystem* other);

    // Start and stop passes.
    void Initialize();
    void Begin();
    void End();
    void Finalize();

    // Once per frame: dt is the timer's scaled frame delta, 0 while paused.
    void Update(float dt);
    void Render();

    // Rebuilds the workers with count of them (clamped to 1-8) and
    // distributes the active system's update list; with force unset nothing
    // happens when the count does not change.
    void __SetProcessorCount(int count, int force);
    // Runs one worker's list with the frame handed to it.
    void _UpdateThreadList(TManagerUpdateThread& worker);

    // The "initialize" lock.
    int InitializeState() const { return initializeState; }
    bool IsLocked() const { return initializeState == StateLocked; }
    // Fatal, in the caller's name, while the program's manager system is
    // locked.
    static void CheckUnlocked(const char* function);

    // Progress marker, read by the crash report.
    void SetProgress(int phase, int index);
    int ProgressPhase() const { return progressPhase.load(std::memory_order_relaxed); }
    int ProgressIndex() const { return progressIndex.load(std::memory_order_relaxed); }

    // Workers and tiers.
    int WorkerCount() const { return workerCount; }
    TManagerUpdateThread& Worker(int index) { return *workers[index]; }
    float TierFrequency(int tier) const { return frequency[tier]; }
    float TierPeriod(int tier) const { return period[tier]; }
    int TierSteps(int tier) const { return steps[tier]; }
    float TierAccumulator(int tier) const { return accumulator[tier]; }

    // The render scene manager's current and frame draw counters; the render
    // walk sums the current counters per manager. Null when there is none.
    void __SetDrawCounters(TManagerStatistics* current, TManagerStatistics* frame);
    // How worker threads are started; null restores the default.
    void __SetThreadStarter(TThreadStarter starter);
    // At most this many worker threads run; the lists of the records beyond
    // them run on thread (index modulo threads), after that thread's own.
    // 0, the default: as many as the processors allow (TWorkerProcessors).
    // Takes effect with the next rebuild of the workers.
    void __SetThreadLimit(int limit);
    // The processors the worker threads are sized by; null, the default,
    // asks the system at every rebuild of the workers.
    void __SetProcessors(const TWorkerProcessors* given);
    // The worker threads the given worker count runs on.
    int ThreadCount(int count) const;
    // Whether the main thread ran the worker lists itself at the last
    // release, their run being too small to hand over.
    bool ListsKept() const { return listsKept; }

    // The default RenderManager and UpdateManager remove their entry.
    void __RemoveFromRenderList(TManager* manager);
    void __RemoveFromUpdateList(TManager* manager);

    // Frame statistics (ms): hand-off to the workers and the whole update;
    // the processor time the update used on its thread, with the lists it
    // ran there (waits for the workers are not counted, their own time is
    // each worker's lastThreadCpuTime).
    float handOffTime = 0.0f;
    float updateTime = 0.0f;
    float updateCpuTime = 0.0f;
    TManagerLoopStatistics loopStatistics;

private:
    enum class TListKind
    {
        Initialize,
        Finalize,
        Render,
        Update,
    };

    // A list being walked: the default hooks remove the walked entry.
    struct TWalk
    {
        TManagerSystem::TList* list = nullptr;
        int index = 0;
        bool removed = false;
    };

    int _Register(const char* kind, const char* implementation, TManager* manager);
    void _Add(TListKind kind, const char* function, TManager* manager, int step);
    void _Remove(TWalk& walk, TManagerSystem::TList& list, TManager* manager);
    TManagerSystem& _RequireActive(const char* function) const;

    // Frame scheduling.
    void _ComputeTiers(float dt);
    TManagerFrame _CurrentFrame(float dt) const;
    bool _Steps(TManager& manager, const TManagerFrame& frame, int& count, float& callDt) const;
    void _HandOff(float dt);
    void _ReleaseWorkers(float dt);
    bool _KeepLists();
    // Runs a worker's list on the main thread with the given frame.
    void _RunListHere(TManagerUpdateThread& worker, const TManagerFrame& frame);
    void _WalkUpdateList(TManagerSystem& system, float dt);

    // Workers.
    void _StopWorkers();
    void _DestroyWorkers();
    void _BuildWorkers(int count);
    TWorkerProcessors _Processors() const;
    int _ThreadCount(int count, const TWorkerProcessors& available) const;

    TRegistry registry;
    SArray<TManagerSystem, SystemCapacity, 1> systems;
    TName pendingSystem;
    TManagerSystem* activeSystem = nullptr;
    int32_t initializeState = StateLocked;

    int32_t workerCount = 0;
    SArray<TManagerUpdateThread*, MaxWorkers, 0> workers;
    TManagerHandOff handOff;
    TThreadStarter threadStarter;
    int32_t threadLimit = 0;
    // Whether the main thread ran the lists at the last release, and the
    // runs in a row whose lists took less than SmallListsMilliseconds.
    bool listsKept = false;
    int32_t smallRuns = 0;
    std::optional<TWorkerProcessors> processors;

    float frequency[TierCount] = {0.0f, 5.0f, 20.0f, 50.0f, 100.0f};
    float period[TierCount] = {};
    float accumulator[TierCount] = {};
    int32_t steps[TierCount] = {};

    std::atomic<int32_t> progressPhase{0};
    std::atomic<int32_t> progressIndex{0};

    TManagerStatistics* drawCounters = nullptr;
    TManagerStatistics* frameDrawCounters = nullptr;

    TWalk renderWalk;
    TWalk updateWalk;
    // Times each hook call on the main thread.
    TCpuTimer hookTimer;
    TCpuTimer updateTimer;
    TCpuTimer handOffTimer;
};

// The program's manager system; tests may point it at one of their own.
extern TManagerManager* g_ManagerManager;
