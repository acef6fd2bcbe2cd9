#include "engine/system/TManagerHandOff.h"

#include <algorithm>
#include <chrono>
#include <climits>

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int64_t PauseNanoseconds = 2000;
constexpr int64_t BaseSpin = TManagerHandOff::SpinMicroseconds * 1000;
constexpr int64_t MaxSpin = TManagerHandOff::MaxSpinMicroseconds * 1000;

int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Looks at ready until it holds or the time (ns) is over; whether it holds.
// For the first pause (ns) of that time it only pauses between two looks,
// which catches a thread running on another processor without a system call;
// then it yields the processor between two looks, to a thread that waits for
// it.
template <class TReady>
bool Spin(const TReady& ready, int64_t nanoseconds, int64_t pause)
{
    if (ready())
        return true;
    const auto started = std::chrono::steady_clock::now();
    const auto pauseUntil = started + std::chrono::nanoseconds(std::min(nanoseconds, pause));
    const auto until = started + std::chrono::nanoseconds(nanoseconds);
    for (int look = 1; pause > 0; ++look)
    {
        if (ready())
            return true;
        if (look % 16 == 0 && std::chrono::steady_clock::now() >= pauseUntil)
            break;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    while (std::chrono::steady_clock::now() < until)
    {
        sched_yield();
        if (ready())
            return true;
    }
    return false;
}

// The futex calls on a 32-bit atomic: the wait returns at once when the word
// no longer holds expected, and may return early for no reason at all, so
// callers look at their condition again.
template <class TWord>
void FutexWait(std::atomic<TWord>& word, TWord expected)
{
    static_assert(sizeof(std::atomic<TWord>) == 4 && std::atomic<TWord>::is_always_lock_free);
    syscall(SYS_futex, reinterpret_cast<TWord*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

template <class TWord>
void FutexWake(std::atomic<TWord>& word, int threads)
{
    syscall(SYS_futex, reinterpret_cast<TWord*>(&word), FUTEX_WAKE_PRIVATE, threads, nullptr, nullptr, 0);
}

} // namespace

void TManagerHandOff::SetPausing(bool pausing)
{
    pause = pausing ? PauseNanoseconds : 0;
}

void TManagerHandOff::Release(const TManagerFrame& handed, int workers)
{
    const int64_t now = Now();
    // What the workers must bridge between finishing and the next release
    // is about the main thread's own work between two releases: their
    // interval less its wait in the join.
    const int64_t work = now - lastRelease - joinWait;
    lastRelease = now;
    joinWait = 0;
    const int64_t spin = work + work / 2;
    workerSpin.store(work > 0 && spin <= MaxSpin ? std::max(spin, BaseSpin) : BaseSpin, std::memory_order_relaxed);
    frame = handed;
    pending.store(workers);
    generation.fetch_add(1);
    released = true;
    // A worker counts itself asleep before it reads the signal and looks at
    // the generation, so either it sees the new one, or its wait sees the
    // signal changed, or it is counted here and woken.
    workersSignal.fetch_add(1);
    if (sleepingWorkers.load() > 0)
        FutexWake(workersSignal, INT_MAX);
}

void TManagerHandOff::Join()
{
    const auto finished = [this] { return pending.load() == 0; };
    if (finished())
    {
        released = false;
        return;
    }
    const int64_t started = Now();
    if (!Spin(finished, MaxSpin, pause))
    {
        // Said before the count is read, so that either this thread sees the
        // last worker's decrement or that worker sees it sleeping.
        mainSleeping.store(true);
        for (int32_t left = pending.load(); left != 0; left = pending.load())
            FutexWait(pending, left);
        mainSleeping.store(false);
    }
    joinWait += Now() - started;
    released = false;
}

void TManagerHandOff::WakeAll()
{
    // The stop requests made before are seen by every worker that reads the
    // signal after this change; one that read it before sleeps on the old
    // value, which the kernel no longer finds there.
    workersSignal.fetch_add(1);
    FutexWake(workersSignal, INT_MAX);
}

void TManagerHandOff::Reset()
{
    pending.store(0);
    released = false;
}

bool TManagerHandOff::WaitForRelease(const TThread& thread, uint32_t& seen, TManagerFrame& handed)
{
    const auto ready = [&] { return thread.IsStopRequested() || generation.load() != seen; };
    if (!Spin(ready, workerSpin.load(std::memory_order_relaxed), pause))
    {
        sleepingWorkers.fetch_add(1);
        for (uint32_t signal = workersSignal.load(); !ready(); signal = workersSignal.load())
            FutexWait(workersSignal, signal);
        sleepingWorkers.fetch_sub(1);
    }
    if (thread.IsStopRequested())
        return false;
    seen = generation.load();
    handed = frame;
    return true;
}

void TManagerHandOff::Finished()
{
    // The main thread says it sleeps before it reads the count, so either it
    // sees this decrement or it is woken here.
    if (pending.fetch_sub(1) == 1 && mainSleeping.load())
        FutexWake(pending, 1);
}
