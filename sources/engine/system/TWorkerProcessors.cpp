#include "engine/system/TWorkerProcessors.h"

#include <cmath>
#include <cstdio>

#include <sched.h>
#include <unistd.h>

TWorkerProcessors::TWorkerProcessors(int freeCount, int online, float load)
{
    free = freeCount < 1 ? 1 : freeCount;
    if (online < free)
        online = free;
    const float share = load > 0.0f ? load * static_cast<float>(free) / static_cast<float>(online) : 0.0f;
    // A processor counts as busy only once the load fills it whole: a part
    // of one is a thread that runs now and then, and the frame's threads
    // find it free most of the time.
    const int busy = static_cast<int>(std::floor(share));
    idle = busy >= free ? 0 : free - busy;
}

TWorkerProcessors TWorkerProcessors::Ask()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int free = sched_getaffinity(0, sizeof(allowed), &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    float load = 0.0f;
    if (FILE* file = fopen("/proc/loadavg", "r"))
    {
        if (fscanf(file, "%f", &load) != 1)
            load = 0.0f;
        fclose(file);
    }
    return TWorkerProcessors(free, online > 0 ? static_cast<int>(online) : free, load);
}

int TWorkerProcessors::Threads() const
{
    const int spare = idle >= 4 ? 2 : 1;
    return idle - spare < 1 ? 1 : idle - spare;
}
