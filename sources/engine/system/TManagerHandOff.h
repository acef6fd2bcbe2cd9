#pragma once
// TManagerHandOff: how the main thread hands the worker lists of a frame to
// the worker threads and takes them back, on one mutex and two condition
// variables.
//
// Each release increments a generation counter; a worker runs its list once
// for every generation it has not seen, so a release can never be missed or
// run twice, however the threads are scheduled. The main thread releases only
// while no worker runs (after a join), and the frame it hands over is copied
// by each worker under the lock, so values a later update computes never
// reach a worker that is still running. A stop request wakes every waiting
// worker and makes it leave its loop; a worker that is running finishes its
// list first.

#include "engine/system/TManager.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

// What a release hands the workers: the tier steps and periods and the frame
// delta of the update that releases them.
struct TManagerFrame
{
    int32_t steps[TManager::TierCount];
    float period[TManager::TierCount];
    float dt;
};

class TManagerHandOff
{
public:
    // Main thread.

    // Hands the frame to the given number of running workers and wakes them.
    void Release(const TManagerFrame& frame, int workers);
    // Waits until every released worker has finished its list.
    void Join();
    bool IsReleased() const { return released; }
    // Asks every worker to leave its loop at its next wait.
    void RequestStop();
    // After every worker thread has ended: forgets the stop request and any
    // release that stopped workers did not run.
    void Reset();
    // The last release; only the main thread changes it.
    uint64_t Generation() const { return generation; }
    // Waits until a starting worker has published its thread id.
    uint32_t WaitThreadId(const uint32_t& slot);

    // Worker threads.

    // Waits for a release newer than seen and copies its frame; false when
    // the worker is asked to stop.
    bool WaitForRelease(uint64_t& seen, TManagerFrame& frame);
    // Reports the worker's list as finished.
    void Finished();
    void PublishThreadId(uint32_t& slot, uint32_t id);

private:
    std::mutex lock;
    std::condition_variable workersWake;
    std::condition_variable mainWake;
    uint64_t generation = 0;
    int pending = 0;
    bool stop = false;
    TManagerFrame frame{};
    // Main thread only.
    bool released = false;
};
