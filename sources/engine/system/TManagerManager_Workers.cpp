// The worker records: changing their count, distributing the update list and
// starting and stopping their threads.
#include "engine/system/TManagerManager.h"

#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "core/system/TrackedMemory.h"

#include <sched.h>

namespace {

int StartThread(TManagerUpdateThread& worker)
{
    return worker.StartWorker();
}

// The processors this process may run on; 1 when they cannot be asked.
int FreeProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return 1;
    const int count = CPU_COUNT(&allowed);
    return count < 1 ? 1 : count;
}

} // namespace

void TManagerManager::__SetThreadLimit(int limit)
{
    threadLimit = limit < 0 ? 0 : limit;
}

int TManagerManager::ThreadCount(int count) const
{
    if (count < 2)
        return 0;
    // The main thread and the worker threads together never outnumber the
    // processors: a thread more only waits for one, while the thread that
    // holds it keeps the frame's join waiting in turn. One worker thread
    // always runs, so that the lists stay off the main thread (on a single
    // processor it shares that one with the main thread).
    int limit = threadLimit > 0 ? threadLimit : FreeProcessors() - 1;
    if (limit < 1)
        limit = 1;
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
    const int threads = ThreadCount(count);
    // With a processor for every worker thread and one for the main thread,
    // a spinning side holds a processor nobody else needs. With fewer, the
    // spin would hold the processor the awaited thread needs to run.
    handOff.SetSpinning(threads < FreeProcessors());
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
