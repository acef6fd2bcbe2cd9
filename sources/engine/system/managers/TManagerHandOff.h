#pragma once
// TManagerHandOff: how the main thread hands the worker lists of a frame to
// the worker threads and takes them back.
//
// A frame's hand-off is often short next to the time a sleeping thread needs
// to wake, so both sides first spin on atomic counters for some tens of
// microseconds, and then sleep on the mutex and a condition variable. The
// spin stays short because on a busy machine a spinning thread holds a
// processor that the thread it waits for may need; where other work leaves
// no idle processor for every worker thread and the main thread besides,
// neither side spins at all (SetSpinning). Workers spin at least
// WorkerSpinMicroseconds; only while the main thread's own work between two
// releases (their interval less its wait in the join) stays under
// MaxSpinMicroseconds (frames far shorter than any display's) do they spin
// for one and a half times that work, since sleeping would then cost more
// than the frame. A side about to wake the
// other takes the lock and notifies only when the other says it sleeps.
//
// Each release increments a generation counter; a worker runs its list once
// for every generation it has not seen, so a release can never be missed or
// run twice, however the threads are scheduled. The main thread releases only
// while no worker runs (after a join), and the frame it hands over is copied
// by each worker under the lock, so values a later update computes never
// reach a worker that is still running. A worker asked to stop (its thread's
// stop request, then WakeAll) leaves its loop at its next wait; a worker that
// is running finishes its list first.

#include "core/system/TThread.h"
#include "engine/system/managers/TManager.h"

#include <atomic>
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
    // Whether either side spins before it sleeps; on by default.
    void SetSpinning(bool spin) { spinning.store(spin, std::memory_order_relaxed); }
    // Wakes every waiting worker, so that those asked to stop see it.
    void WakeAll();
    // After every worker thread has ended: forgets any release that stopped
    // workers did not run.
    void Reset();
    // The last release; only the main thread changes it.
    uint64_t Generation() const { return generation.load(std::memory_order_relaxed); }

    // How long the main thread spins in the join before it sleeps, in
    // microseconds, and the longest a worker spins while releases come
    // quickly. Waking a sleeping thread takes tens of microseconds on a
    // virtual machine's processors (a futex wake reaches a halted virtual
    // processor through the host): a shorter spin would put nearly every
    // join to sleep there.
    static constexpr int SpinMicroseconds = 50;
    static constexpr int MaxSpinMicroseconds = 100;
    // The least a worker spins for the next release: a frame's own work
    // varies, and a worker that fell asleep just before the release wakes
    // only after the main thread's join has begun to wait for it, which on a
    // virtual machine costs more than the whole frame of a short update.
    static constexpr int WorkerSpinMicroseconds = 75;

    // Worker threads.

    // Waits for a release newer than seen and copies its frame; false when
    // the thread is asked to stop.
    bool WaitForRelease(const TThread& thread, uint64_t& seen, TManagerFrame& frame);
    // Reports the worker's list as finished.
    void Finished();

private:
    std::mutex lock;
    std::condition_variable workersWake;
    std::condition_variable mainWake;
    std::atomic<uint64_t> generation{0};
    std::atomic<int> pending{0};
    // Workers asleep on workersWake; whether the main thread sleeps on
    // mainWake.
    std::atomic<int> sleepingWorkers{0};
    std::atomic<bool> mainSleeping{false};
    // How long a worker spins for the next release, in nanoseconds; set by
    // the main thread from the interval between its last two releases.
    std::atomic<int64_t> workerSpin{WorkerSpinMicroseconds * 1000};
    std::atomic<bool> spinning{true};
    // Main thread only: when it last released, and how long it has waited
    // in joins since (ns).
    int64_t lastRelease = 0;
    int64_t joinWait = 0;
    // Written by the main thread before it publishes a generation, read by
    // the workers after they saw it; never while a worker runs.
    TManagerFrame frame{};
    // Main thread only.
    bool released = false;
};
