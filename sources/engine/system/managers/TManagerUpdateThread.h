#pragma once
// TManagerUpdateThread: one worker record of the manager system. It holds the
// worker's index, its list of (manager, step) entries taken from the active
// system's update list, the frame its list runs with and the time of its last
// list run. With two or more workers each record's thread waits for the
// manager system's release, runs the list's threaded steps and reports back
// (TManagerHandOff); with one worker the main thread runs the first record's
// list and no thread is started.
//
// There are never more worker threads than idle processors allow (the
// manager system's thread limit): a record beyond the limit is the guest of
// a running one, whose thread runs the guest's list after its own, with the
// same frame.
//
// Stopping is cooperative: Terminate asks the thread to end, the hand-off's
// WakeAll wakes it if it waits, Stop waits for the end. The owner stops the
// thread before it destroys the record.

#include "core/system/TCpuTimer.h"
#include "core/system/TThread.h"
#include "core/system/templates/DArray.h"
#include "engine/system/managers/TManagerHandOff.h"

#include <cstdint>

class TManager;
class TManagerManager;

// One entry of a manager system's list.
struct TManagerEntry
{
    TManager* manager;
    int32_t step;
};

class TManagerUpdateThread : public TThread
{
public:
    // The stack size the worker threads ask for; the thread layer raises it
    // to what this system needs.
    static constexpr int StackSize = 1024;
    // Thread priority level that keeps the process's priority.
    static constexpr int PriorityLevel = 4;

    TManagerUpdateThread(TManagerManager& owner, TManagerHandOff& handOff, int index);
    ~TManagerUpdateThread() override;

    // Starts the thread: 0 started, 1 already running, 2 it could not be
    // created.
    int StartWorker() { return Start(StackSize, PriorityLevel); }

    // The worker's loop: waits for each release, runs the list, reports
    // back, until it is asked to stop.
    void Run();
    void OnThread() override { Run(); }

    int32_t index;
    // Milliseconds of the last run of the whole list.
    float lastRunTime = 0.0f;
    // Milliseconds of processor time this record's thread used at its last
    // release, on its own list and its guests'; 0 for a record without a
    // thread of its own (its list's time is counted where it ran).
    float lastThreadCpuTime = 0.0f;
    DArray<TManagerEntry, 0> list;
    // The frame handed over with the release the list runs for.
    TManagerFrame frame{};
    TCpuTimer timer;
    // The release a started thread waits beyond; taken before it starts.
    uint64_t startGeneration = 0;
    // Records whose lists this record's thread runs after its own, and the
    // record whose thread runs this one's (null when it has a thread).
    DArray<TManagerUpdateThread*, 0> guests;
    TManagerUpdateThread* host = nullptr;

private:
    TManagerManager& owner;
    TManagerHandOff& handOff;
};
