#pragma once
// Restricts the calling thread (and the threads and programs it starts) to
// the first `count` processors it may run on, for as long as it lives.
#include <sched.h>

class TProcessorLimit
{
public:
    explicit TProcessorLimit(int count)
    {
        CPU_ZERO(&before);
        if (sched_getaffinity(0, sizeof(before), &before) != 0 || CPU_COUNT(&before) < count)
            return;
        cpu_set_t limited;
        CPU_ZERO(&limited);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
        {
            if (CPU_ISSET(cpu, &before))
            {
                CPU_SET(cpu, &limited);
                ++taken;
            }
        }
        applied = sched_setaffinity(0, sizeof(limited), &limited) == 0;
    }
    ~TProcessorLimit()
    {
        if (applied)
            sched_setaffinity(0, sizeof(before), &before);
    }
    TProcessorLimit(const TProcessorLimit&) = delete;
    TProcessorLimit& operator=(const TProcessorLimit&) = delete;

    // False when the thread has fewer processors than asked.
    bool Applied() const { return applied; }

private:
    cpu_set_t before;
    bool applied = false;
};
