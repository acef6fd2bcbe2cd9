/*
 * Measures frame intervals and turns them into smoothed, scaled frame time and accumulated game
 * time. Update does this once a frame from lastCount, while GetTime works separately from
 * startCount, so resetting or pausing leaves it running. The log takes its time stamps from
 * GetTime, so the values read there are atomic.
 */
#include "core/system/TTimer.h"

#include "core/system/TSystemLog.h"

#include <time.h>

TTimer* g_Timer = nullptr;

namespace {

int64_t Nanoseconds(clockid_t clock)
{
    timespec now;
    clock_gettime(clock, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

int64_t TTimer::MonotonicNanoseconds()
{
    return Nanoseconds(CLOCK_MONOTONIC);
}

int64_t TTimer::CoarseNanoseconds()
{
    return Nanoseconds(CLOCK_MONOTONIC_COARSE);
}

int64_t TTimer::ThreadCpuNanoseconds()
{
    return Nanoseconds(CLOCK_THREAD_CPUTIME_ID);
}

TTimer::TTimer(TCounter counter) : counter(counter ? counter : &MonotonicNanoseconds)
{
    frequency = 1000000000;
    Reset();
    startCount = this->counter.load()();
}

// Leaves startCount, the pause flag and the scale factors as they are.
void TTimer::Reset()
{
    gameTime = 0.0f;
    updateCount = 0;
    smoothedTime.store(0.0f, std::memory_order_relaxed);
    for (float& entry : history)
        entry = 0.0f;
    historyPosition = 0;
    lastCount = counter.load()();
}

void TTimer::Update()
{
    const int64_t now = counter.load()();
    float raw = static_cast<float>(static_cast<double>(now - lastCount) / static_cast<double>(frequency));
    lastCount = now;
    if (raw < 0.0f)
    {
        LOG_ERROR("TTimer::Update(): error: ", "negative delta time detected (reset to 0)");
        raw = 0.0f;
    }
    if (raw > MaxFrameTime)
        raw = MaxFrameTime;

    history[historyPosition] = raw;
    historyPosition = (historyPosition + 1) % SmoothingFrames;
    float sum = 0.0f;
    for (float entry : history)
        sum += entry;

    ++updateCount;
    // Always a tenth of the sum, even while the history still holds zeros: after a reset, steady
    // frames of 0.02 s give 0.002, then 0.004, and reach 0.02 on the tenth.
    const float smoothed = sum * 0.1f;
    smoothedTime.store(smoothed, std::memory_order_relaxed);
    if (paused)
    {
        frameTime = 0.0f;
        return;
    }
    frameTime = smoothed * scale;
    gameTime += frameTime;
}

double TTimer::GetTime() const
{
    return static_cast<double>(counter.load()() - startCount) / static_cast<double>(frequency);
}

void TTimer::SetCounter(TCounter value)
{
    const int64_t elapsed = counter.load()() - startCount;
    counter = value ? value : &MonotonicNanoseconds;
    const int64_t now = counter.load()();
    // Moves the start so that the elapsed time carries over: with 500 elapsed and a new reading of
    // 50 it becomes -450. The frequency is unchanged, so a counter has to count nanoseconds.
    startCount = now - elapsed;
    lastCount = now;
}

void TTimer::SetPause(int flag)
{
    paused = flag;
    // The time since the last Update is left out of the next frame.
    if (!flag)
        lastCount = counter.load()();
}

void TTimer::SetScale(float factor, TName name)
{
    const int index = factors.Find(name);
    if (index >= 0)
    {
        if (factors[index].value == factor)
            return;
        factors[index].value = factor;
    }
    else
    {
        if (factors.Count() >= MaxScaleFactors)
        {
            LOG_ERROR("TTimer::SetScale(): error: ", "too many time-scale factors, '%s' ignored", name.asChar());
            return;
        }
        factors.Insert({name, factor});
    }
    // Multiplied afresh, because a factor of 0 could not be divided out again.
    scale = 1.0f;
    for (int i = 0; i < factors.Count(); ++i)
        scale *= factors[i].value;
}
