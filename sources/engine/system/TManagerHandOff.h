#pragma once
// TManagerHandOff: how the main thread hands the worker lists of a frame to
// the worker threads and takes them back.
//
// A release hands over a number of jobs (the worker records with a list to
// run) that any thread may claim, each exactly once. The worker threads claim
// them while the main thread renders; at the join the main thread claims
// whatever is still unclaimed and runs it itself instead of sleeping until a
// worker wakes for it, and then waits only for the jobs workers hold. On a
// machine with fewer processors than threads this matters most: a worker
// that has to be woken and given a processor can cost more than the lists.
//
// Wakes follow the work. Waking a sleeping thread costs the waker a system
// call and, where every processor is busy, often its processor too: the
// woken thread runs in its place. So a release wakes a sleeping worker only
// when its lists are worth it (their last runs took WakeMicroseconds or
// more; the caller decides), and then only one; each worker wakes one more
// with its first claim, when that claim leaves a job unclaimed. Lists too
// short to wake for run on a worker that is still spinning, or on the main
// thread at the join, and long lists still have every worker running within
// a few wake-ups.
//
// A frame's hand-off is often short next to the time a sleeping thread needs
// to wake, so both sides first spin on atomic counters for a few
// microseconds, and then sleep on the mutex and a condition variable. The
// spin stays that short because on a busy machine a spinning thread holds a
// processor that the thread it waits for may need; where the process has no
// processor for every worker thread and the main thread besides, the workers
// do not spin at all (SetSpinning). Workers spin at least
// WorkerSpinMicroseconds; only while the main thread's own work between two
// releases (their interval less its wait in the join) stays under
// MaxSpinMicroseconds (frames far shorter than any display's) do they spin
// for one and a half times that work, since sleeping would then cost more
// than the frame. The main thread's join waits only for jobs a worker is
// running, so it always spins a little before it sleeps. A side about to
// wake the other takes the lock and notifies only when the other says it
// sleeps.
//
// Each release increments a generation counter; a worker looks for jobs once
// for every generation it has not seen, and a claim is an atomic increment,
// so a job can never be missed or run twice, however the threads are
// scheduled. The main thread releases only while no job runs (after a join),
// and the frame it hands over is written before the jobs are published, so
// values a later update computes never reach a job that is still running. A
// worker asked to stop (its thread's stop request, then WakeAll) leaves its
// loop at its next wait; a worker that holds a job finishes it first.

#include "core/system/TThread.h"
#include "engine/system/TManager.h"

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

    // Hands the frame's jobs 0 to jobs - 1 over; with wake, wakes a
    // sleeping worker.
    void Release(const TManagerFrame& frame, int jobs, bool wake);
    // Waits until every claimed job has finished; the caller has claimed
    // and run every job that was left.
    void Join();
    bool IsReleased() const { return released; }
    // Whether the workers spin before they sleep; on by default.
    void SetSpinning(bool spin) { spinning.store(spin, std::memory_order_relaxed); }
    // Wakes every waiting worker, so that those asked to stop see it.
    void WakeAll();
    // After every worker thread has ended: forgets any release whose jobs
    // stopped workers did not run.
    void Reset();
    // The last release; only the main thread changes it.
    uint64_t Generation() const { return generation.load(std::memory_order_relaxed); }

    // How long either side spins before it sleeps, in microseconds, and the
    // longest a worker spins while releases come quickly.
    static constexpr int SpinMicroseconds = 5;
    static constexpr int MaxSpinMicroseconds = 50;
    // The least a worker spins for the next release: a frame's own work
    // varies, and a worker that fell asleep just before the release wakes
    // only after the main thread's join has begun to wait for it.
    static constexpr int WorkerSpinMicroseconds = 20;
    // Lists whose last runs took less than this, in all, are not worth
    // waking a thread for: a wake-up costs the main thread about as much
    // where the processors are all busy.
    static constexpr int WakeMicroseconds = 20;

    // Any thread.

    // The next unclaimed job of the last release, or -1 when none is left.
    // A worker passes wakeHelper with its first claim, so that jobs it leaves
    // unclaimed get another worker when the release is worth waking for.
    int Claim(bool wakeHelper);
    // The frame of the last release; read by the holder of a job.
    const TManagerFrame& Frame() const { return frame; }
    // Reports a claimed job as finished.
    void Finished();

    // Worker threads.

    // Waits for a release newer than seen; false when the thread is asked to
    // stop.
    bool WaitForRelease(const TThread& thread, uint64_t& seen);

private:
    // Wakes one sleeping worker, if any sleeps.
    void _WakeOne();

    std::mutex lock;
    std::condition_variable workersWake;
    std::condition_variable mainWake;
    std::atomic<uint64_t> generation{0};
    // The jobs of the last release, the next one to claim and those not yet
    // finished.
    std::atomic<int> jobs{0};
    std::atomic<int> next{0};
    std::atomic<int> pending{0};
    // Whether the last release's lists are worth waking workers for.
    std::atomic<bool> waking{false};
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
    // Written by the main thread before it publishes the jobs, read by their
    // holders; never while a job runs.
    TManagerFrame frame{};
    // Main thread only.
    bool released = false;
};
