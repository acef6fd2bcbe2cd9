#pragma once
// TWorkerProcessors: the processors the manager system's worker threads may
// count on, and how many threads and what kind of waiting that allows.
//
// The frame's join waits for the slowest worker thread, so a thread that
// has to wait for a processor delays the whole frame. The manager system
// therefore starts no more threads than the processors other work leaves
// idle, one less for the main thread and, with four or more, one more kept
// spare for whatever else wakes up meanwhile. One thread always runs, so
// that the lists stay off the main thread. The idle processors are judged
// once, when the workers are built, from the process's processors and the
// system's one-minute load average, as if that load were spread evenly over
// every online processor; only whole processors of that share count as busy.

class TWorkerProcessors
{
public:
    TWorkerProcessors(int free, int online, float load);

    // The processors this process may run on and the load average now; a
    // load that cannot be read counts as none.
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
    int free;
    int idle;
};
