#pragma once
// TResourceThreadLoad: the resource loader, one background thread that copies
// resource bytes out of repository buffers (mapped views or whole files in
// memory) into their destinations. Everything else happens on the main
// thread: queueing, completion (each finished job's resource hears
// OnResourceData during the resource manager's update) and cancellation.
//
// Jobs wait in a queue sorted by key (the resource's offset plus the job's
// repository offset) so that the loader walks a mapped file front to back; a
// job whose key equals a queued one goes to the end. At most MaxJobs jobs
// wait, and at most MaxJobs finished jobs wait for completion (the loader
// pauses while that list is full); queueing into a full queue is fatal.
//
// Locks: __LoaderLock is held by the loader for the whole of one copy and by
// CancelJobs, so after CancelJobs no copy touches a repository the caller
// then closes. The queue lock guards both lists. Order: __LoaderLock before
// the queue lock. Both are re-entrant; data handlers run without the queue
// lock and may queue further reads.

#include "core/system/TThread.h"
#include "core/system/templates/SArray.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

class TResource;

// One read job.
struct TResourceThreadLoadData
{
    TResource* resource;
    // Handed back to the resource with the data.
    int32_t user;
    void* destination;
    // Absolute byte offset in the repository.
    int32_t offset;
    int32_t size;
    // TResource::Read* flags.
    int32_t flags;
    // Taken when the job is queued, so that the loader touches neither the
    // resource nor the repository record: the bytes to copy and the sort key.
    const uint8_t* source;
    int64_t key;
};

// The loader's global lock.
extern std::recursive_mutex __LoaderLock;

class TResourceThreadLoad : public TThread
{
public:
    static constexpr int MaxJobs = 4196;
    // The stack (-1: the smallest) and priority level (highest) of the thread.
    static constexpr int StackSize = -1;
    static constexpr int PriorityLevel = 8;

    TResourceThreadLoad();
    // Stops the thread and waits for it.
    ~TResourceThreadLoad() override;

    // 0 when started; 1 when it was running; 2 when it failed.
    int Begin();
    // Asks the loop to end and waits until it has.
    void Shutdown();

    // Inserts a job at its sorted place; fatal when the queue is full.
    void Queue(const TResourceThreadLoadData& job);
    // Main thread: delivers every finished job (OnResourceData, then unlocks
    // the pages of flag 1), in completion order.
    void CompleteJobs();
    // Main thread: drops every pending job (their resources leave the
    // resource list; a resource still loading returns to unloaded; each
    // hears OnResourceReadCancelled per dropped read), then completes the
    // finished ones. Waits for a running copy to end.
    void CancelJobs();

    int PendingCount();
    int FinishedCount();
    // A copy of the pending job at a position of the queue.
    TResourceThreadLoadData PendingJob(int index);

    void OnThread() override;

private:
    // Takes the first pending job when there is one and room to finish it.
    bool _TakeJob(TResourceThreadLoadData* job);

    std::recursive_mutex queueLock;
    // Wakes the idle loader when a job arrives or it is asked to stop.
    std::condition_variable_any wake;
    SArray<TResourceThreadLoadData, MaxJobs, 0> pending;
    SArray<TResourceThreadLoadData, MaxJobs, 0> finished;
};
