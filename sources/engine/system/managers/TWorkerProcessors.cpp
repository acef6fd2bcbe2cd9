#include "engine/system/managers/TWorkerProcessors.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include <sched.h>
#include <time.h>
#include <unistd.h>

namespace {

// Long enough for a few clock ticks on each processor, short enough for a
// pause once per worker build.
constexpr auto SampleTime = std::chrono::milliseconds(40);

int AtLeastOne(int count)
{
    return count < 1 ? 1 : count;
}

float LoadAverage()
{
    float load = 0.0f;
    if (FILE* file = std::fopen("/proc/loadavg", "r"))
    {
        if (std::fscanf(file, "%f", &load) != 1)
            load = 0.0f;
        std::fclose(file);
    }
    return load;
}

// The process's CPU time in the statistics file's clock ticks.
double OwnTicks()
{
    timespec spent{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spent);
    const double seconds = static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_nsec) * 1e-9;
    return seconds * static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The given processors judged from a sample of their times; nothing when
// the times cannot be read or did not advance.
std::optional<TWorkerProcessors> SampleProcessors(const std::vector<int>& processors)
{
    TProcessorTimes before, after;
    const double ownBefore = OwnTicks();
    if (!TProcessorTimes::Parse(TProcessorTimes::ReadText(), processors, before))
        return std::nullopt;
    std::this_thread::sleep_for(SampleTime);
    if (!TProcessorTimes::Parse(TProcessorTimes::ReadText(), processors, after) || after.total <= before.total)
        return std::nullopt;
    const int free = static_cast<int>(processors.size());
    return TWorkerProcessors(free, before, after, OwnTicks() - ownBefore);
}

} // namespace

TWorkerProcessors::TWorkerProcessors(int freeCount, int online, float load)
{
    free = AtLeastOne(freeCount);
    if (online < free)
        online = free;
    const float share = load > 0.0f ? load * static_cast<float>(free) / static_cast<float>(online) : 0.0f;
    // A processor counts as busy only once the load fills it whole: a part
    // of one is a thread that runs now and then, and the frame's threads
    // find it free most of the time.
    _SetBusy(static_cast<int>(std::floor(share)));
}

TWorkerProcessors::TWorkerProcessors(int freeCount, const TProcessorTimes& before, const TProcessorTimes& after,
                                     double ownTicks)
{
    free = AtLeastOne(freeCount);
    const double total = static_cast<double>(after.total - before.total);
    const double working = total - static_cast<double>(after.idle - before.idle);
    const double other = working - (ownTicks > 0.0 ? ownTicks : 0.0);
    if (total <= 0.0 || other <= 0.0)
    {
        _SetBusy(0);
        return;
    }
    // A sample of a few ticks a processor is too coarse for the load
    // average's rule of whole processors, so the nearest whole one counts.
    _SetBusy(static_cast<int>(std::floor(other * free / total + 0.5)));
}

void TWorkerProcessors::_SetBusy(int busy)
{
    idle = busy >= free ? 0 : busy < 0 ? free : free - busy;
}

TWorkerProcessors TWorkerProcessors::Ask()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const bool known = sched_getaffinity(0, sizeof(allowed), &allowed) == 0;
    const int free = known ? CPU_COUNT(&allowed) : 1;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (known)
    {
        std::vector<int> processors;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        {
            if (CPU_ISSET(cpu, &allowed))
                processors.push_back(cpu);
        }
        if (const std::optional<TWorkerProcessors> sampled = SampleProcessors(processors))
            return *sampled;
    }
    return TWorkerProcessors(free, online > 0 ? static_cast<int>(online) : free, LoadAverage());
}

int TWorkerProcessors::Threads() const
{
    const int spare = idle >= 4 ? 2 : 1;
    return idle - spare < 1 ? 1 : idle - spare;
}
