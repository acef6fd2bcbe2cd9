// The worker records: changing their count, distributing the update list and
// starting and stopping their threads.
#include "engine/system/managers/TManagerManager.h"

#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "core/system/TrackedMemory.h"

namespace {

int StartThread(TManagerUpdateThread& worker)
{
    return worker.StartWorker();
}

} // namespace

void TManagerManager::__SetThreadLimit(int limit)
{
    threadLimit = limit < 0 ? 0 : limit;
}

void TManagerManager::__SetProcessors(const TWorkerProcessors* given)
{
    if (given)
        processors = *given;
    else
        processors.reset();
}

TWorkerProcessors TManagerManager::_Processors() const
{
    return processors ? *processors : TWorkerProcessors::Ask();
}

int TManagerManager::ThreadCount(int count) const
{
    return _ThreadCount(count, _Processors());
}

int TManagerManager::_ThreadCount(int count, const TWorkerProcessors& available) const
{
    if (count < 2)
        return 0;
    const int limit = threadLimit > 0 ? threadLimit : available.Threads();
    return count < limit ? count : limit;
}

void TManagerManager::__SetThreadStarter(TThreadStarter starter)
{
    threadStarter = starter;
}

void TManagerManager::__SetProcessorCount(int count, int force)
{
    _RequireActive("TManagerManager::__SetProcessorCount");
    // 0 would leave no worker to distribute to, and the table holds 8.
    if (count < 1 || count > MaxWorkers)
    {
        const int clamped = count < 1 ? 1 : MaxWorkers;
        LOG_ERROR("TManagerManager::__SetProcessorCount(): error: ", "worker count %d out of range, %d used", count,
                  clamped);
        count = clamped;
    }
    if (count == workerCount && !force)
        return;
    _StopWorkers();
    _BuildWorkers(count);
}

void TManagerManager::_StopWorkers()
{
    // Lists released by the last update finish before their threads stop.
    if (handOff.IsReleased())
        handOff.Join();
    bool any = false;
    for (int i = 0; i < workers.Count(); ++i)
        any = any || workers[i]->IsRunning();
    if (!any)
        return;
    for (int i = 0; i < workers.Count(); ++i)
        workers[i]->Terminate();
    handOff.WakeAll();
    for (int i = 0; i < workers.Count(); ++i)
        workers[i]->Stop();
    handOff.Reset();
}

void TManagerManager::_DestroyWorkers()
{
    for (int i = 0; i < workers.Count(); ++i)
        TrackedDelete(workers[i]);
    workers.SetCount(0);
}

void TManagerManager::_BuildWorkers(int count)
{
    _DestroyWorkers();
    workerCount = count;
    listsKept = false;
    smallRuns = 0;
    workers.SetCount(count);
    for (int i = 0; i < count; ++i)
        workers[i] = TrackedNew<TManagerUpdateThread>(*this, handOff, i);

    if (activeSystem)
    {
        const TManagerSystem::TList& list = activeSystem->updateList;
        for (int i = 0; i < list.Count(); ++i)
        {
            TManager& manager = *list[i].manager;
            manager.currentStep = list[i].step;
            if (manager.workerPreference == 0)
                continue;
            const int index = ((manager.workerPreference - 1) % count + count) % count;
            manager.workerIndex = index;
            workers[index]->list.Add(list[i]);
        }
    }

    if (count < 2)
        return;
    const TWorkerProcessors available = _Processors();
    const int threads = _ThreadCount(count, available);
    handOff.SetSpinning(available.Spins(threads));
    for (int i = threads; i < count; ++i)
    {
        TManagerUpdateThread& host = *workers[i % threads];
        workers[i]->host = &host;
        host.guests.Add(workers[i]);
    }
    // The threads are not bound to processors: a thread pinned to one waits
    // for whatever else runs there, and the frame's join waits for the most
    // delayed of them. Unbound, the scheduler runs each on any free
    // processor, which on a shared machine is what keeps the join short.
    for (int i = 0; i < threads; ++i)
    {
        const TThreadStarter start = threadStarter ? threadStarter : &StartThread;
        workers[i]->startGeneration = handOff.Generation();
        if (start(*workers[i]) != 0)
        {
            // Fewer workers, each with a thread: the hand-off never waits for
            // a worker that has none.
            const int fewer = i < 1 ? 1 : i;
            LOG_ERROR("TManagerManager::__SetProcessorCount(): error: ",
                      "unable to start thread '%s', %d worker(s) used", workers[i]->GetName(), fewer);
            _StopWorkers();
            _BuildWorkers(fewer);
            return;
        }
    }
}
