/*
 * Keeps the registry of managers by kind name and the named manager systems, each with its
 * initialize, finalize, render and update lists. CreateSystem() makes the new system the active
 * one, and the Add methods append to whichever system is active. Initialize() and Begin() walk its
 * initialize list, End() and Finalize() its finalize list; all four abort when no system is
 * active. Worker threads are joined before the end hooks and stopped before the finalize hooks,
 * and Finalize() leaves the manager system locked.
 */
#include "engine/system/managers/TManagerManager.h"

#include "core/cluster/TCluster.h"
#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "core/system/TrackedMemory.h"

namespace {

// Constructed before every default-priority static object of the program, so
// any static initialiser may register a manager.
TManagerManager s_ManagerManager __attribute__((init_priority(101)));

const char* ManagerName(const TManager* manager)
{
    return manager->name.asChar();
}

} // namespace

// The address is a constant, so the pointer is already set before any constructor runs. The object
// behind it is usable only once its own early constructor has run.
constinit TManagerManager* g_ManagerManager = &s_ManagerManager;

TManagerManager::TManagerManager() : threadStarter(nullptr)
{
    // With one worker, threaded steps run on the main thread.
    _BuildWorkers(1);
}

TManagerManager::~TManagerManager()
{
    // The threads have to end before the worker data they use is destroyed.
    _StopWorkers();
    _DestroyWorkers();
}

// A manager has no kind name until this call. The same name becomes its registry key, which is how
// FindManager() gets from a kind to the manager.
int TManagerManager::_Register(const char* kind, const char* implementation, TManager* manager)
{
    manager->name = TName(kind);
    manager->implementationName = TName(implementation);
    registry.Insert({manager->name, manager});
    return 0;
}

TManager* TManagerManager::FindManager(TName kind) const
{
    const int index = registry.Find(kind);
    return index < 0 ? nullptr : registry[index].value;
}

TManagerSystem* TManagerManager::CreateSystem(TName name)
{
    const int count = systems.Count();
    if (count >= SystemCapacity)
    {
        LOG_ERROR("TManagerManager::CreateSystem(): error: ", "'%s' not created: at most %d manager systems",
                  name.asChar(), SystemCapacity);
        // With no system active, the Add calls that follow are logged and dropped instead of
        // landing in the system that was active before.
        activeSystem = nullptr;
        return nullptr;
    }
    systems.SetCount(count + 1);
    systems[count].name = name;
    // This pointer, like the one FindSystem() returns, points into the systems array, so its
    // elements must not move while either is in use.
    activeSystem = &systems[count];
    return activeSystem;
}

// Searches in order of creation, so if two systems share a name the older one is found.
TManagerSystem* TManagerManager::FindSystem(TName name)
{
    for (int i = 0; i < systems.Count(); ++i)
    {
        if (systems[i].name == name)
            return &systems[i];
    }
    return nullptr;
}

void TManagerManager::__ActivateSystem(TName name)
{
    LOG_PRINT("TManagerManager::__ActivateSystem(): ", "%s", name.asChar());
    TManagerSystem* found = FindSystem(name);
    // A name no system has keeps the current system: leaving none active
    // would make the next frame fatal.
    if (!found)
    {
        LOG_ERROR("TManagerManager::__ActivateSystem(): error: ", "'%s' not found", name.asChar());
        return;
    }
    activeSystem = found;
    // Passes the present worker count again, so switching systems does not change it.
    __SetProcessorCount(workerCount, 1);
}

// Only notes the name; the active system and its lists stay in use for now. A second call before
// the name is taken up replaces the first.
void TManagerManager::SetNextSystem(TName name)
{
    pendingSystem = name;
}

// The common part of the four Add methods; function is the log prefix of the one that was called.
// Entries keep the order in which they were added, and a manager may be added several times with
// different steps, since its hook is called once per entry and reads the step from currentStep.
void TManagerManager::_Add(TListKind kind, const char* function, TManager* manager, int step)
{
    if (!activeSystem)
    {
        TSystemLog::Report(g_SystemLog, "", TSystemLog::LevelError, function, "active manager system is not set");
        return;
    }
    TManagerSystem::TList* list = nullptr;
    switch (kind)
    {
    case TListKind::Initialize: list = &activeSystem->initializeList; break;
    case TListKind::Finalize: list = &activeSystem->finalizeList; break;
    case TListKind::Render: list = &activeSystem->renderList; break;
    case TListKind::Update: list = &activeSystem->updateList; break;
    }
    const int count = list->Count();
    // A full list drops the new entry with an error and keeps the ones it has.
    if (count >= TManagerSystem::ListCapacity)
    {
        TSystemLog::Report(g_SystemLog, "", TSystemLog::LevelError, function,
                           "manager '%s' not added: the list holds %d entries", ManagerName(manager), count);
        return;
    }
    list->SetCount(count + 1);
    (*list)[count] = {manager, step};
}

void TManagerManager::AddInitializeManager(TManager* manager, int step)
{
    _Add(TListKind::Initialize, "TManagerManager::AddInitializeManager(): error: ", manager, step);
}

void TManagerManager::AddFinalizeManager(TManager* manager, int step)
{
    _Add(TListKind::Finalize, "TManagerManager::AddFinalizeManager(): error: ", manager, step);
}

void TManagerManager::AddRenderManager(TManager* manager, int step)
{
    _Add(TListKind::Render, "TManagerManager::AddRenderManager(): error: ", manager, step);
}

void TManagerManager::AddUpdateManager(TManager* manager, int step)
{
    _Add(TListKind::Update, "TManagerManager::AddUpdateManager(): error: ", manager, step);
}

// Appends the other system's render entries, with their steps, behind those the active system
// already has: two entries plus three inherited ones make five. Entries that no longer fit are
// logged and dropped one by one by _Add().
void TManagerManager::InheritRenderManagers(const TManagerSystem* other)
{
    static const char* const function = "TManagerManager::InheritRenderManagers(): error: ";
    if (!activeSystem)
    {
        TSystemLog::Report(g_SystemLog, "", TSystemLog::LevelError, function, "active manager system is not set");
        return;
    }
    // Inheriting from itself copies the entries present at the start once.
    const int count = other->renderList.Count();
    for (int i = 0; i < count; ++i)
        _Add(TListKind::Render, function, other->renderList[i].manager, other->renderList[i].step);
}

// Running a pass without an active system is fatal, whereas adding to a list without one is only
// logged.
TManagerSystem& TManagerManager::_RequireActive(const char* function) const
{
    if (!activeSystem)
        ABORT(function, "active system not set");
    return *activeSystem;
}

void TManagerManager::Initialize()
{
    TManagerSystem& system = _RequireActive("TManagerManager::Initialize");
    initializeState = StateInitializing;
    // Indexed walk: a hook may add to the list it is called from.
    for (int i = 0; i < system.initializeList.Count(); ++i)
    {
        // Copied by value, so the manager and step stay the same for this round even if the hook
        // changes the list.
        const TManagerEntry entry = system.initializeList[i];
        SetProgress(PhaseInitialize, i);
        // Must be set before the hook runs, as a manager listed several times can tell its calls
        // apart only by this value.
        entry.manager->currentStep = entry.step;
        hookTimer.Start();
        const int result = entry.manager->InitializeManager();
        entry.manager->initializationTime = hookTimer.Stop();
        // A failure does not end the pass: later managers are still initialized, and the state
        // still becomes initialized.
        if (result != 0)
        {
            LOG_ERROR("TManagerManager::Initialize(): error: ", "manager '%s' initialization error %d",
                      ManagerName(entry.manager), result);
        }
    }
    initializeState = StateInitialized;
}

// A second walk over the initialize list. When it is called after Initialize(), a BeginManager()
// hook finds every listed manager already past its InitializeManager() call.
void TManagerManager::Begin()
{
    TManagerSystem& system = _RequireActive("TManagerManager::Begin");
    for (int i = 0; i < system.initializeList.Count(); ++i)
    {
        const TManagerEntry entry = system.initializeList[i];
        SetProgress(PhaseBegin, i);
        entry.manager->currentStep = entry.step;
        entry.manager->BeginManager();
    }
}

void TManagerManager::End()
{
    TManagerSystem& system = _RequireActive("TManagerManager::End");
    // Workers may still be running the threaded steps of the last release; without the join, an
    // EndManager() hook could run beside its own manager's threaded step.
    if (handOff.IsReleased())
        handOff.Join();
    for (int i = 0; i < system.finalizeList.Count(); ++i)
    {
        const TManagerEntry entry = system.finalizeList[i];
        entry.manager->currentStep = entry.step;
        entry.manager->EndManager();
    }
}

void TManagerManager::Finalize()
{
    TManagerSystem& system = _RequireActive("TManagerManager::Finalize");
    // No worker thread may be left running once managers start to give up what their threaded
    // steps use. With one worker there is no thread to stop.
    if (workerCount > 1)
        _StopWorkers();
    // The finalize list runs from its first entry to its last, so any reverse order of shutdown
    // must come from the order in which entries were added.
    for (int i = 0; i < system.finalizeList.Count(); ++i)
    {
        const TManagerEntry entry = system.finalizeList[i];
        SetProgress(PhaseFinalize, i);
        entry.manager->currentStep = entry.step;
        entry.manager->FinalizeManager();
    }
    // Comes after the last hook, so finalizing managers still find the cluster's static arrays
    // filled. The cluster may not exist at all.
    if (g_Cluster)
        g_Cluster->__ClearStaticArrays();
    initializeState = StateLocked;
}

// A guard for code that must not run once the manager system is locked; a missing manager system
// is just as fatal.
void TManagerManager::CheckUnlocked(const char* function)
{
    if (!g_ManagerManager || g_ManagerManager->IsLocked())
        ABORT(function, "manager system 'initialize' is locked");
}

// The two relaxed stores are not tied together: another thread may briefly read the new phase with
// the old index, so the pair suits a progress display but not synchronisation.
void TManagerManager::SetProgress(int phase, int index)
{
    progressPhase.store(phase, std::memory_order_relaxed);
    progressIndex.store(index, std::memory_order_relaxed);
}

// Keeps the two pointers without copying the counters, so both records must outlive their use
// here.
void TManagerManager::__SetDrawCounters(TManagerStatistics* current, TManagerStatistics* frame)
{
    drawCounters = current;
    frameDrawCounters = frame;
}

// Removes one entry per call and keeps the order of the rest. If B removes itself while A, B, C is
// walked at index 1, the list becomes A, C and the removed mark is set. C now stands at index 1,
// so the walk must look at that index again instead of stepping on.
void TManagerManager::_Remove(TWalk& walk, TManagerSystem::TList& list, TManager* manager)
{
    int index = -1;
    // The walked entry is tried first because a manager may be listed more than once. In M, B, M
    // with the walk at index 2, a plain search would take out index 0 instead of the entry whose
    // hook is running.
    if (walk.list == &list && walk.index < list.Count() && list[walk.index].manager == manager)
    {
        // The entry being walked: the walk goes on with the one moving up.
        index = walk.index;
        walk.removed = true;
    }
    else
    {
        for (int i = 0; i < list.Count() && index < 0; ++i)
        {
            if (list[i].manager == manager)
                index = i;
        }
    }
    // A manager that is not in the list is no error.
    if (index < 0)
        return;
    for (int i = index; i + 1 < list.Count(); ++i)
        list[i] = list[i + 1];
    list.SetCount(list.Count() - 1);
}

void TManagerManager::__RemoveFromRenderList(TManager* manager)
{
    // Only the active system's list is changed; entries of the same manager in other systems stay.
    if (activeSystem)
        _Remove(renderWalk, activeSystem->renderList, manager);
}

void TManagerManager::__RemoveFromUpdateList(TManager* manager)
{
    // Uses the update walk's own position, so removing here leaves the render walk's mark alone.
    if (activeSystem)
        _Remove(updateWalk, activeSystem->updateList, manager);
}
