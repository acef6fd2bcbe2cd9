#include "core/system/TCpuTimer.h"

#include "core/system/TTimer.h"

namespace {

// The longest of a few back-to-back clock reads: what a start immediately
// followed by a stop costs.
int64_t MeasuringOverhead()
{
    static const int64_t overhead = [] {
        int64_t longest = 0;
        for (int i = 0; i < 64; ++i)
        {
            const int64_t first = TTimer::MonotonicNanoseconds();
            const int64_t second = TTimer::MonotonicNanoseconds();
            if (second - first > longest)
                longest = second - first;
        }
        return longest;
    }();
    return overhead;
}

} // namespace

TCpuTimer::TCpuTimer()
{
    MeasuringOverhead();
}

void TCpuTimer::Start()
{
    startStamp = TTimer::MonotonicNanoseconds();
}

float TCpuTimer::Stop()
{
    const int64_t elapsed = TTimer::MonotonicNanoseconds() - startStamp;
    const int64_t overhead = MeasuringOverhead();
    time = elapsed <= overhead ? 0.0f : static_cast<float>(elapsed - overhead) / 1.0e6f;
    return time;
}
