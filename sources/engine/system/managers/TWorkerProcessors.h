#pragma once
// TWorkerProcessors: the processors the manager system's worker threads may
// count on, and how many threads and what kind of waiting that allows.
//
// The frame's join waits for the slowest worker thread, so a thread that
// has to wait for a processor delays the whole frame. The manager system
// therefore starts no more threads than the processors other work leaves
// idle, one less for the main thread and, with four or more, one more kept
// spare for whatever else wakes up meanwhile. One thread always runs, so
// that the lists stay off the main thread.
//
// The idle processors are judged once, when the workers are built, from a
// sample of the times of the processors the process may run on: what they
// spent working, less the process's own CPU time (its own threads are not
// other work), counts as busy processors to the nearest whole one. The
// system's one-minute load average would lag behind by up to a minute and
// count the process's own recent threads (workers of an earlier build, or a
// program that just ended) as other work; it decides only when the
// processors' times cannot be read, spread evenly over every online
// processor, and then only whole processors of that share count as busy.

#include "engine/system/managers/TProcessorTimes.h"

class TWorkerProcessors
{
public:
    // `free` processors of `online`, judged from the load average `load`.
    TWorkerProcessors(int free, int online, float load);
    // `free` processors judged from their times at the start and the end of
    // a sample, during which the process itself used `ownTicks` clock ticks.
    TWorkerProcessors(int free, const TProcessorTimes& before, const TProcessorTimes& after, double ownTicks);

    // The processors this process may run on, and how busy they are now.
    static TWorkerProcessors Ask();

    // The processors this process may run on, at least one.
    int Free() const { return free; }
    // Those of them other work leaves idle, 0 to Free().
    int Idle() const { return idle; }
    // How many worker threads to start, at least one.
    int Threads() const;
    // Whether the hand-off should spin before it sleeps with this many
    // threads: only while the threads and the main thread each have an idle
    // processor, since a spin on a busy one holds it from the awaited thread.
    bool Spins(int threads) const { return threads < idle; }

private:
    void _SetBusy(int busy);

    int free;
    int idle;
};
