// The per-frame walks: frequency tiers, the update and render lists, and the
// worker lists' threaded steps.
#include "engine/system/managers/TManagerManager.h"

#include "core/system/Abort.h"
#include "core/system/TTimer.h"

#include <cmath>

void TManagerManager::_ComputeTiers(float dt)
{
    steps[0] = 1;
    period[0] = dt;
    for (int tier = 1; tier < TierCount; ++tier)
    {
        if (dt == 0.0f)
        {
            steps[tier] = 1;
            period[tier] = 0.0f;
            continue;
        }
        period[tier] = 1.0f / frequency[tier];
        accumulator[tier] += dt;
        if (accumulator[tier] < period[tier])
        {
            steps[tier] = 0;
            continue;
        }
        steps[tier] = static_cast<int32_t>(std::floor(accumulator[tier] / period[tier]));
        accumulator[tier] -= static_cast<float>(steps[tier]) * period[tier];
    }
}

TManagerFrame TManagerManager::_CurrentFrame(float dt) const
{
    TManagerFrame frame;
    for (int tier = 0; tier < TierCount; ++tier)
    {
        frame.steps[tier] = steps[tier];
        frame.period[tier] = period[tier];
    }
    frame.dt = dt;
    return frame;
}

// The number of calls and their dt for one manager in this frame; false when
// the manager is skipped for want of steps.
bool TManagerManager::_Steps(TManager& manager, const TManagerFrame& frame, int& count, float& callDt) const
{
    const int tier = manager.tier >= 0 && manager.tier < TierCount ? manager.tier : 0;
    // Tier 0 has no frequency to count its own steps by: it takes the tier's
    // step, as without the flag.
    if ((manager.flags & TManager::FlagOwnAccumulator) && tier != 0)
    {
        const float scale = g_Timer ? g_Timer->GetScale() : 1.0f;
        const float ownPeriod = scale / frequency[tier];
        count = 0;
        // A time scale of 0 stops the own clock instead of dividing by zero.
        if (ownPeriod > 0.0f)
        {
            const float sum = frame.dt + manager.ownAccumulator;
            count = static_cast<int>(std::floor(sum / ownPeriod));
            manager.ownAccumulator = sum - static_cast<float>(count) * ownPeriod;
        }
        callDt = ownPeriod;
        if (count == 0)
        {
            if (manager.flags & TManager::FlagSkipIdle)
                return false;
            count = 1;
        }
    }
    else
    {
        count = frame.steps[tier];
        callDt = frame.period[tier];
        if (count == 0)
            return false;
    }
    if (manager.flags & TManager::FlagOncePerFrame)
    {
        if (manager.flags & TManager::FlagScaleByStepCount)
            callDt *= static_cast<float>(count);
        count = 1;
    }
    return true;
}

void TManagerManager::Update(float dt)
{
    TManagerSystem& system = _RequireActive("TManagerManager::Update");
    handOffTime = 0.0f;
    updateTime = 0.0f;
    const int64_t cpuStart = TTimer::ThreadCpuNanoseconds();
    _ComputeTiers(dt);

    updateTimer.Start();
    _HandOff(dt);
    _WalkUpdateList(system, dt);
    updateTime = updateTimer.Stop();

    if (!pendingSystem.IsEmpty())
    {
        __ActivateSystem(pendingSystem);
        pendingSystem = TName();
    }
    if (workerCount > 1 && !handOff.IsReleased())
        _ReleaseWorkers(dt);
    updateCpuTime = static_cast<float>(TTimer::ThreadCpuNanoseconds() - cpuStart) / 1.0e6f;
}

void TManagerManager::_HandOff(float dt)
{
    handOffTimer.Start();
    SetProgress(PhaseHandOff, 0);
    if (workerCount > 1)
    {
        // The first update after the workers started releases them here and
        // joins them at once; every later one joins the previous release,
        // or finds the lists already run by the main thread.
        if (!handOff.IsReleased() && !listsKept)
            _ReleaseWorkers(dt);
        handOff.Join();
    }
    else
        _RunListHere(*workers[0], _CurrentFrame(dt));
    handOffTime = handOffTimer.Stop();
}

bool TManagerManager::_KeepLists()
{
    // Every record's last run has ended: the previous release was joined.
    float work = 0.0f;
    for (int i = 0; i < workerCount; ++i)
        work += workers[i]->lastRunTime;
    if (listsKept && !(work > LargeListsMilliseconds))
        return true;
    smallRuns = work < SmallListsMilliseconds ? smallRuns + 1 : 0;
    return smallRuns >= SmallRunsBeforeKept;
}

void TManagerManager::_ReleaseWorkers(float dt)
{
    const TManagerFrame frame = _CurrentFrame(dt);
    listsKept = _KeepLists();
    if (listsKept)
    {
        // The threads stay asleep; none ran a list of this frame.
        for (int i = 0; i < workerCount; ++i)
            _RunListHere(*workers[i], frame);
        return;
    }
    int running = 0;
    for (int i = 0; i < workerCount; ++i)
        running += workers[i]->IsRunning() ? 1 : 0;
    // A worker without a thread of its own or a host's (the threads were
    // stopped by Finalize) has its list run here, so the hand-off never waits
    // for a thread that is absent.
    for (int i = 0; i < workerCount; ++i)
    {
        const TManagerUpdateThread* host = workers[i]->host;
        if (!workers[i]->IsRunning() && !(host && host->IsRunning()))
            _RunListHere(*workers[i], frame);
    }
    handOff.Release(frame, running);
}

void TManagerManager::_RunListHere(TManagerUpdateThread& worker, const TManagerFrame& frame)
{
    worker.frame = frame;
    // Its time is the main thread's, counted in the update's.
    worker.lastThreadCpuTime = 0.0f;
    _UpdateThreadList(worker);
}

void TManagerManager::_WalkUpdateList(TManagerSystem& system, float dt)
{
    const TManagerFrame frame = _CurrentFrame(dt);
    TWalk& walk = updateWalk;
    walk.list = &system.updateList;
    walk.index = 0;
    while (walk.index < system.updateList.Count())
    {
        const TManagerEntry entry = system.updateList[walk.index];
        TManager& manager = *entry.manager;
        SetProgress(PhaseUpdate, walk.index);
        manager.currentStep = entry.step;
        walk.removed = false;

        int count = 0;
        float callDt = 0.0f;
        bool run = _Steps(manager, frame, count, callDt);
        if (run && callDt == 0.0f && (manager.flags & TManager::FlagSkipIdle))
            run = false;
        if (run)
        {
            if (manager.workerPreference != 0)
                count = 1;
            hookTimer.Start();
            int calls = 0;
            // A hook that removed its own entry is not called again.
            while (calls < count && !walk.removed)
            {
                manager.UpdateManager(callDt);
                ++calls;
            }
            const float time = hookTimer.Stop();
            manager.lastUpdateTime = time;
            manager.totalUpdateTime += time;
            manager.updateCalls += calls;
        }
        if (!walk.removed)
            ++walk.index;
    }
    walk.list = nullptr;
}

void TManagerManager::_UpdateThreadList(TManagerUpdateThread& worker)
{
    worker.timer.Start();
    TCpuTimer callTimer;
    for (int i = 0; i < worker.list.Count(); ++i)
    {
        const TManagerEntry entry = worker.list[i];
        TManager& manager = *entry.manager;
        manager.threadedStep = entry.step;
        int count = 0;
        float callDt = 0.0f;
        if (!_Steps(manager, worker.frame, count, callDt))
            count = 0;
        callTimer.Start();
        for (int step = 0; step < count; ++step)
        {
            manager.threadedStepIndex = step;
            manager.threadedStepCount = count;
            manager.ThreadUpdateManager(callDt);
        }
        const float time = callTimer.Stop();
        manager.lastThreadedTime = time;
        manager.totalThreadedTime += time;
    }
    worker.lastRunTime = worker.timer.Stop();
}

void TManagerManager::Render()
{
    TManagerSystem& system = _RequireActive("TManagerManager::Render");
    for (int i = 0; i < system.renderList.Count(); ++i)
    {
        system.renderList[i].manager->frameRenderTime = 0.0f;
        system.renderList[i].manager->statistics->Clear();
    }

    TManagerStatistics totals{};
    TWalk& walk = renderWalk;
    walk.list = &system.renderList;
    walk.index = 0;
    while (walk.index < system.renderList.Count())
    {
        const TManagerEntry entry = system.renderList[walk.index];
        TManager& manager = *entry.manager;
        SetProgress(PhaseRender, walk.index);
        if (drawCounters)
            drawCounters->Clear();
        manager.currentStep = entry.step;
        walk.removed = false;

        hookTimer.Start();
        manager.RenderManager();
        const float time = hookTimer.Stop();

        if (drawCounters)
        {
            manager.statistics->Add(*drawCounters);
            totals.Add(*drawCounters);
        }
        ++manager.renderCalls;
        manager.frameRenderTime += time;
        manager.totalRenderTime += time;
        if (!walk.removed)
            ++walk.index;
    }
    walk.list = nullptr;

    if (drawCounters)
        *drawCounters = totals;
    if (frameDrawCounters)
        *frameDrawCounters = totals;
}
