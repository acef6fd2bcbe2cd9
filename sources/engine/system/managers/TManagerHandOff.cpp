#include "engine/system/managers/TManagerHandOff.h"

#include <algorithm>
#include <chrono>

namespace {

int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Looks at ready until it holds or the spin time (ns) is over; whether it
// holds.
template <class TReady>
bool Spin(const TReady& ready, int64_t nanoseconds)
{
    if (nanoseconds <= 0)
        return ready();
    const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(nanoseconds);
    for (int look = 0;; ++look)
    {
        if (ready())
            return true;
        if (look % 16 == 15 && std::chrono::steady_clock::now() >= until)
            return false;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

constexpr int64_t BaseSpin = TManagerHandOff::SpinMicroseconds * 1000;
constexpr int64_t MaxSpin = TManagerHandOff::MaxSpinMicroseconds * 1000;
constexpr int64_t WorkerSpin = TManagerHandOff::WorkerSpinMicroseconds * 1000;

} // namespace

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
    workerSpin.store(work > 0 && spin <= MaxSpin ? std::max(spin, WorkerSpin) : WorkerSpin, std::memory_order_relaxed);
    frame = handed;
    pending.store(workers);
    generation.fetch_add(1);
    released = true;
    // A worker counts itself asleep under the lock before it looks at the
    // generation, so either it sees the new one or it is counted here.
    if (sleepingWorkers.load() > 0)
    {
        {
            std::lock_guard<std::mutex> guard(lock);
        }
        workersWake.notify_all();
    }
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
    if (!Spin(finished, spinning.load(std::memory_order_relaxed) ? BaseSpin : 0))
    {
        std::unique_lock<std::mutex> guard(lock);
        mainSleeping.store(true);
        mainWake.wait(guard, finished);
        mainSleeping.store(false);
    }
    joinWait += Now() - started;
    released = false;
}

void TManagerHandOff::WakeAll()
{
    // Taking the lock orders the stop requests made before against each
    // worker's check of its wait condition: none can miss them.
    {
        std::lock_guard<std::mutex> guard(lock);
    }
    workersWake.notify_all();
}

void TManagerHandOff::Reset()
{
    std::lock_guard<std::mutex> guard(lock);
    pending.store(0);
    released = false;
}

bool TManagerHandOff::WaitForRelease(const TThread& thread, uint64_t& seen, TManagerFrame& handed)
{
    const auto ready = [&] { return thread.IsStopRequested() || generation.load() != seen; };
    if (!Spin(ready, spinning.load(std::memory_order_relaxed) ? workerSpin.load(std::memory_order_relaxed) : 0))
    {
        std::unique_lock<std::mutex> guard(lock);
        sleepingWorkers.fetch_add(1);
        workersWake.wait(guard, ready);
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
    // The main thread says it sleeps before it looks at the count, so either
    // it sees this decrement or it is woken here.
    if (pending.fetch_sub(1) == 1 && mainSleeping.load())
    {
        {
            std::lock_guard<std::mutex> guard(lock);
        }
        mainWake.notify_all();
    }
}
