#pragma once
// Threads. A worker is a subclass of TThread whose OnThread is the body; the
// TWinThread record it owns is the system side: running and stop-request
// flags, the thread and its id. Stopping is cooperative: Terminate asks the
// body to end (it polls IsStopRequested), Stop asks and waits until it has.
// Nothing kills a thread. After the body returns, the same object may be
// started again.
//
// A subclass whose body uses the subclass's own members stops the thread in
// its destructor; TThread's destructor stops a still running thread too, but
// the subclass's part is gone by then.

#include <atomic>
#include <cstdint>
#include <pthread.h>

class TThread;

// Windows-style thread priorities that the priority levels 0-10 map to.
enum TThreadPriority
{
    ThreadPriorityLowest = -2,
    ThreadPriorityBelowNormal = -1,
    ThreadPriorityNormal = 0,
    ThreadPriorityAboveNormal = 1,
    ThreadPriorityHighest = 2,
    ThreadPriorityTimeCritical = 15,
};

class TWinThread
{
public:
    enum TStartResult
    {
        StartDone = 0,
        StartAlreadyRunning = 1,
        StartFailed = 2,
    };

    // The smallest stack a thread gets: the default reserve of the system
    // the engine was made for, which far exceeds this system's minimum.
    static constexpr int64_t MinimumStackSize = 1 << 20;

    // Starts thread's body on a new thread with a stack of stackSize bytes
    // (-1: the smallest) and a priority level (0-10). Returns a TStartResult.
    int Start(TThread* thread, int stackSize, int priorityLevel);

    bool IsRunning() const { return running.load() != 0; }
    bool IsStopRequested() const { return stopRequest.load() != 0; }
    // The system's id of the last thread started (0 before any).
    int32_t Id() const { return id.load(); }

    // Levels 0, 1 lowest; 2, 3 below normal; 4, 5 and any other normal; 6
    // above normal; 7, 8 highest; 9, 10 time critical.
    static int PriorityOfLevel(int level);
    // The nice value a priority stands for on this system.
    static int NiceOfPriority(int priority);
    // The stack size a request gets: at least MinimumStackSize and the
    // system's minimum, in whole pages.
    static size_t StackSizeFor(int requested);

private:
    friend class TThread;
    static void* _Entry(void* argument);

    // The start hand-shake: the new thread tells Start its id (state 1),
    // Start logs the creation and lets it run (state 2). Kept in the record,
    // which outlives the thread, as the thread may still read the state after
    // Start has returned.
    TThread* launchThread = nullptr;
    int launchPriorityLevel = 0;
    std::atomic<int32_t> launchState{0};

    std::atomic<int32_t> running{0};
    std::atomic<int32_t> stopRequest{0};
    pthread_t handle{};
    std::atomic<int32_t> id{0};
};

class TThread
{
public:
    static constexpr int NameSize = 32;

    TThread();
    virtual ~TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // The body; it returns when IsStopRequested becomes true.
    virtual void OnThread() = 0;

    int Start(int stackSize = -1, int priorityLevel = 4) { return winThread->Start(this, stackSize, priorityLevel); }
    // Asks the body to end and returns at once: 0, or 1 when no thread runs.
    int Terminate();
    // Asks the body to end and waits (polling every 100 ms) until it has.
    void Stop();

    bool IsRunning() const { return winThread->IsRunning(); }
    bool IsStopRequested() const { return winThread->IsStopRequested(); }
    const char* GetName() const { return name; }
    TWinThread* GetWinThread() { return winThread; }

protected:
    // Names the thread in log lines (at most 31 characters are kept).
    void _SetName(const char* text);

private:
    friend class TWinThread;

    TWinThread* winThread;
    char name[NameSize] = {};
};
