#pragma once
// TManagerUpdateThread: one worker record of the manager system. It holds the
// worker's index, its list of (manager, step) entries taken from the active
// system's update list, the frame its list runs with and the time of its last
// list run. With two or more workers each record also runs a thread that
// waits for the manager system's release, runs the list's threaded steps and
// reports back (TManagerHandOff); with one worker the main thread runs the
// first record's list and no thread exists.
//
// A thread is started once at a time; stopping is cooperative: the owner asks
// every worker to stop through the hand-off, then Stop waits for the end.

#include "core/system/TCpuTimer.h"
#include "core/system/templates/DArray.h"
#include "engine/system/TManagerHandOff.h"

#include <atomic>
#include <cstdint>
#include <thread>

class TManager;
class TManagerManager;

// One entry of a manager system's list.
struct TManagerEntry
{
    TManager* manager;
    int32_t step;
};

class TManagerUpdateThread
{
public:
    static constexpr int NameCapacity = 32;

    TManagerUpdateThread(TManagerManager& owner, TManagerHandOff& handOff, int index);
    ~TManagerUpdateThread();
    TManagerUpdateThread(const TManagerUpdateThread&) = delete;
    TManagerUpdateThread& operator=(const TManagerUpdateThread&) = delete;

    // 0 started, 1 already running, 2 the thread could not be created.
    int Start();
    // Waits until the thread has ended; the owner asked it to stop before.
    // Returns at once when no thread was started.
    void Stop();
    bool IsRunning() const { return running.load() != 0; }
    // Pins the thread to one processor when the process may run there; false
    // when it may not or the thread does not run.
    bool BindToProcessor(int processor);

    // The thread body: waits for each release, runs the list, reports back,
    // until it is asked to stop.
    void Run();

    const char* Name() const { return name; }

    int32_t index;
    // Milliseconds of the last run of the whole list.
    float lastRunTime = 0.0f;
    DArray<TManagerEntry, 0> list;
    // The frame handed over with the release the list runs for.
    TManagerFrame frame{};
    TCpuTimer timer;

private:
    void _Entry();

    TManagerManager& owner;
    TManagerHandOff& handOff;
    char name[NameCapacity];
    std::thread thread;
    std::atomic<int32_t> running{0};
    // The release the thread starts after; taken before the thread exists.
    uint64_t startGeneration = 0;
    // Published by the thread through the hand-off.
    uint32_t threadId = 0;
};
