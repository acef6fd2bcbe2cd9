#include "engine/system/resources/TResourceThreadLoad.h"

#include "core/system/Abort.h"
#include "core/system/templates/DArray.h"
#include "engine/system/resources/TRepository.h"
#include "engine/system/resources/TResource.h"
#include "engine/system/resources/TResourceManager.h"

#include <chrono>
#include <cstring>

// Constant-initialised, so it is usable before and after every static object.
constinit std::recursive_mutex __LoaderLock;

namespace {

// How long the idle loader sleeps before it looks at its stop flag again.
constexpr std::chrono::milliseconds IdlePoll(100);

} // namespace

TResourceThreadLoad::TResourceThreadLoad()
{
    _SetName("TResourceThreadLoad");
}

TResourceThreadLoad::~TResourceThreadLoad()
{
    Shutdown();
}

int TResourceThreadLoad::Begin()
{
    return Start(StackSize, PriorityLevel);
}

void TResourceThreadLoad::Shutdown()
{
    if (Terminate() == 1)
        return;
    {
        std::lock_guard<std::recursive_mutex> queue(queueLock);
        wake.notify_all();
    }
    Stop();
}

void TResourceThreadLoad::Queue(const TResourceThreadLoadData& job)
{
    std::lock_guard<std::recursive_mutex> queue(queueLock);
    const int count = pending.Count();
    if (count >= MaxJobs)
        ABORT("TResourceThreadLoad::Queue", "count too big");

    // The place p with key[p - 1] < key < key[p]; an equal key, or one at or
    // above the last, goes to the end.
    int position = count;
    if (count > 0 && job.key < pending[count - 1].key)
    {
        int low = 0;
        int high = count - 1;
        while (low < high)
        {
            const int middle = low + (high - low) / 2;
            if (pending[middle].key < job.key)
                low = middle + 1;
            else
                high = middle;
        }
        if (pending[low].key != job.key && (low == 0 || pending[low - 1].key < job.key))
            position = low;
    }
    pending.SetCount(count + 1);
    for (int i = count; i > position; --i)
        pending[i] = pending[i - 1];
    pending[position] = job;
    wake.notify_all();
}

void TResourceThreadLoad::CompleteJobs()
{
    // The finished jobs are taken out first and delivered without the queue
    // lock, so a handler may queue reads or cancel without a lock-order
    // inversion against the loader.
    DArray<TResourceThreadLoadData, 0> delivered;
    {
        std::lock_guard<std::recursive_mutex> queue(queueLock);
        const int count = finished.Count();
        if (count == 0)
            return;
        delivered._Resize(count);
        for (int i = 0; i < count; ++i)
            delivered.Add(finished[i]);
        finished.SetCount(0);
        wake.notify_all();
    }
    for (int i = 0; i < delivered.Count(); ++i)
    {
        const TResourceThreadLoadData& job = delivered[i];
        job.resource->OnResourceData(job.user, 0);
        if (job.flags & TResource::ReadLockPages)
            __UnlockPages(job.source, job.size);
    }
}

void TResourceThreadLoad::CancelJobs()
{
    std::lock_guard<std::recursive_mutex> loader(__LoaderLock);
    DArray<TResourceThreadLoadData, 0> cancelled;
    {
        std::lock_guard<std::recursive_mutex> queue(queueLock);
        const int count = pending.Count();
        cancelled._Resize(count);
        for (int i = 0; i < count; ++i)
            cancelled.Add(pending[i]);
        pending.SetCount(0);
    }
    for (int i = 0; i < cancelled.Count(); ++i)
    {
        // A resource whose bytes will never arrive goes back to unloaded, so
        // that a later request loads it again; it then hears of each dropped
        // read, so that nothing waits for them.
        TResource* resource = cancelled[i].resource;
        if (resource->state == TResource::StateLoading)
            resource->Release();
        else
            g_ResourceManager->__ResourceDelete(resource);
        resource->OnResourceReadCancelled(cancelled[i].user);
    }
    // With the loader lock held no job moves: every read a released
    // resource waited for is either dropped above or delivered here.
    CompleteJobs();
}

int TResourceThreadLoad::PendingCount()
{
    std::lock_guard<std::recursive_mutex> queue(queueLock);
    return pending.Count();
}

int TResourceThreadLoad::FinishedCount()
{
    std::lock_guard<std::recursive_mutex> queue(queueLock);
    return finished.Count();
}

TResourceThreadLoadData TResourceThreadLoad::PendingJob(int index)
{
    std::lock_guard<std::recursive_mutex> queue(queueLock);
    return pending[index];
}

bool TResourceThreadLoad::_TakeJob(TResourceThreadLoadData* job)
{
    if (pending.Count() == 0 || finished.Count() >= MaxJobs)
        return false;
    *job = pending[0];
    for (int i = 1; i < pending.Count(); ++i)
        pending[i - 1] = pending[i];
    pending.SetCount(pending.Count() - 1);
    return true;
}

void TResourceThreadLoad::OnThread()
{
    while (!IsStopRequested())
    {
        std::unique_lock<std::recursive_mutex> loader(__LoaderLock);
        std::unique_lock<std::recursive_mutex> queue(queueLock);
        TResourceThreadLoadData job;
        if (!_TakeJob(&job))
        {
            queue.unlock();
            loader.unlock();
            queue.lock();
            wake.wait_for(queue, IdlePoll, [this] {
                return IsStopRequested() || (pending.Count() > 0 && finished.Count() < MaxJobs);
            });
            continue;
        }
        queue.unlock();
        memcpy(job.destination, job.source, static_cast<size_t>(job.size));
        queue.lock();
        finished.SetCount(finished.Count() + 1);
        finished[finished.Count() - 1] = job;
        queue.unlock();
        loader.unlock();
    }
}
