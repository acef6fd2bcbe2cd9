#pragma once
// TManagerHandOff: how the main thread hands the worker lists of a frame to
// the worker threads and takes them back.
//
// A frame's hand-off is often short next to the time a sleeping thread needs
// to wake, so both sides first look at atomic counters for a while, and then
// sleep on a futex. While every thread has a processor of its own, a waiting
// thread first only pauses between two looks for a couple of microseconds,
// which catches the other side without a system call. Then, or at once when
// the threads share processors, it yields its processor between two looks:
// when no other thread wants it the yield returns at once, and when one does
// (the thread waited for, sharing the processor because the threads
// outnumber the processors, or another program's on a busy machine) that
// thread runs instead of a spinning one holding the processor it needs. The
// main thread waits so up to MaxSpinMicroseconds in a join. Only while the
// main thread's own work between two releases (their interval less its wait
// in the join) stays under MaxSpinMicroseconds (frames far shorter than any
// display's) do the workers wait so for one and a half times that work,
// since sleeping would then cost more than the frame; otherwise for
// SpinMicroseconds. A side about to wake the other makes the system call
// only when the other says it sleeps.
//
// Each release increments a generation counter; a worker runs its list once
// for every generation it has not seen, so a release can never be missed or
// run twice, however the threads are scheduled. The main thread releases only
// while no worker runs (after a join), and each worker copies the frame it
// hands over once it sees the new generation, so values a later update
// computes never reach a worker that is still running. A worker asked to stop
// (its thread's stop request, then WakeAll) leaves its loop at its next wait;
// a worker that is running finishes its list first.

#include "core/system/TThread.h"
#include "engine/system/TManager.h"

#include <atomic>
#include <cstdint>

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

    // Whether a waiting thread first looks for a while without yielding its
    // processor: only while every worker thread and the main thread have a
    // processor of their own, so that none waits for a processor that a
    // pausing thread holds. Set while no worker thread runs.
    void SetPausing(bool pausing);

    // Hands the frame to the given number of running workers and wakes them.
    void Release(const TManagerFrame& frame, int workers);
    // Waits until every released worker has finished its list.
    void Join();
    bool IsReleased() const { return released; }
    // Wakes every waiting worker, so that those asked to stop see it.
    void WakeAll();
    // After every worker thread has ended: forgets any release that stopped
    // workers did not run.
    void Reset();
    // The last release; only the main thread changes it.
    uint32_t Generation() const { return generation.load(std::memory_order_relaxed); }

    // How long a worker waits before it sleeps, in microseconds, and the
    // longest it waits while releases come quickly, which is also how long
    // the main thread waits in a join before it sleeps.
    static constexpr int SpinMicroseconds = 5;
    static constexpr int MaxSpinMicroseconds = 50;

    // Worker threads.

    // Waits for a release newer than seen and copies its frame; false when
    // the thread is asked to stop.
    bool WaitForRelease(const TThread& thread, uint32_t& seen, TManagerFrame& frame);
    // Reports the worker's list as finished.
    void Finished();

private:
    // The workers sleep on workersSignal, which every release and every
    // WakeAll change; the main thread sleeps on pending itself.
    std::atomic<uint32_t> generation{0};
    std::atomic<uint32_t> workersSignal{0};
    std::atomic<int32_t> pending{0};
    // Workers asleep or about to sleep; whether the main thread is.
    std::atomic<int> sleepingWorkers{0};
    std::atomic<bool> mainSleeping{false};
    // How long a worker spins for the next release, in nanoseconds; set by
    // the main thread from the interval between its last two releases.
    std::atomic<int64_t> workerSpin{SpinMicroseconds * 1000};
    // How long a waiting thread only pauses between its first looks (ns);
    // set before the worker threads start.
    int64_t pause = 0;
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
