#pragma once
// TCpuTimer: a stopwatch for short measurements, in milliseconds, on the
// monotonic clock. An interval no longer than the cost of measuring it counts
// as 0.

#include <cstdint>

class TCpuTimer
{
public:
    TCpuTimer();

    void Start();
    // Milliseconds since Start; also kept as the last measured time.
    float Stop();

    float GetTime() const { return time; }

private:
    int64_t startStamp = 0;
    float time = 0.0f;
};
