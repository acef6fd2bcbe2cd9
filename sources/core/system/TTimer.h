#pragma once
// TTimer: the frame timer. Each frame's raw interval is clamped to 0.2 s and
// averaged over the last 10 frames; the result, scaled by the product of the
// named time-scale factors, is the frame time everybody reads. Pausing stops
// frame and game time, not GetTime. Updated on the main thread only; the
// smoothed frame time may be read from any thread (telemetry samples it).
//
// The counter is the monotonic clock in nanoseconds unless a test hands the
// timer a counter of its own.

#include "core/system/TName.h"
#include "core/system/templates/SSet.h"
#include "core/system/templates/TMapKey.h"

#include <atomic>
#include <cstdint>

class TTimer
{
public:
    using TCounter = int64_t (*)();
    static constexpr int MaxScaleFactors = 6;
    static constexpr int SmoothingFrames = 10;
    static constexpr float MaxFrameTime = 0.2f;

    explicit TTimer(TCounter counter = nullptr);

    void Reset();
    void Update();

    // Seconds since construction, unaffected by pausing and scaling.
    double GetTime() const;

    // Hands the timer another counter (null: the monotonic clock). The
    // time since construction goes on from where it stood, and the next
    // frame's interval is measured on the new counter from now.
    void SetCounter(TCounter value);

    void SetPause(int flag);
    // Sets a named factor; the overall scale is the product of all factors.
    // Refused with an error when all factors are in use.
    void SetScale(float factor, TName name);

    bool IsPaused() const { return paused != 0; }
    float GetScale() const { return scale; }
    float GetGameTime() const { return gameTime; }
    float GetSmoothedTime() const { return smoothedTime.load(std::memory_order_relaxed); }
    float GetFrameTime() const { return frameTime; }
    int GetUpdateCount() const { return updateCount; }

    // The monotonic clock in nanoseconds.
    static int64_t MonotonicNanoseconds();
    // The same clock as of the kernel's last tick (a few milliseconds
    // coarse), at a fraction of the cost of a precise read: for the timing
    // of things only reported past a tenth of a second.
    static int64_t CoarseNanoseconds();
    // The processor time the calling thread has used, in nanoseconds: what
    // its work cost, apart from its waits and from other threads.
    static int64_t ThreadCpuNanoseconds();

private:
    int32_t paused = 0;
    [[maybe_unused]] int32_t unused = 0;
    int64_t frequency = 0;
    // With the counter, read by every thread that logs.
    std::atomic<int64_t> startCount = 0;
    int64_t lastCount = 0;
    float scale = 1.0f;
    float gameTime = 0.0f;
    SSet<TMapKey<TName, float>, MaxScaleFactors, TName, 0> factors;
    std::atomic<float> smoothedTime{0.0f};
    float frameTime = 0.0f;
    int32_t updateCount = 0;

    // Read by every thread that logs; swapped on the main thread only (a
    // line logged during the swap may take its time from either counter).
    std::atomic<TCounter> counter;
    float history[SmoothingFrames] = {};
    int historyPosition = 0;
};

// The frame timer; null before the core starts and after it ends.
extern TTimer* g_Timer;
