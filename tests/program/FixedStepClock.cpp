/*
 * Replaces the frame timer's counter with one that moves when Step is called, between Start and
 * Stop.
 */
#include "FixedStepClock.h"

#include "core/system/TTimer.h"

#include <atomic>
#include <cstdint>

namespace {

constexpr int64_t ClockNanosecondsPerSecond = 1000000000;

// Read by every thread that logs, stepped on the main thread.
std::atomic<int64_t> s_FixedStepNow{0};
bool s_FixedStepRunning = false;

int64_t FixedStepNow()
{
    return s_FixedStepNow.load();
}

} // namespace

namespace FixedStepClock {

void Start()
{
    // Begins at the present monotonic time, so the timer sees no jump when its counter is swapped.
    s_FixedStepNow = TTimer::MonotonicNanoseconds();
    g_Timer->SetCounter(&FixedStepNow);
    s_FixedStepRunning = true;
}

void Step(float seconds)
{
    // A step of 0.1 adds about 100 million nanoseconds.
    if (s_FixedStepRunning)
        s_FixedStepNow += static_cast<int64_t>(seconds * ClockNanosecondsPerSecond);
}

void Stop()
{
    if (!s_FixedStepRunning)
        return;
    // The timer may already be gone here.
    if (g_Timer)
        g_Timer->SetCounter(nullptr);
    s_FixedStepRunning = false;
}

bool IsRunning()
{
    return s_FixedStepRunning;
}

} // namespace FixedStepClock
