// Where the worker lists run and what they cost: lists too small to hand to
// other threads stay on the main thread, and the processor time of the
// update and of each worker thread.
#include "engine/system/ManagerWorkersFixture.h"
#include "core/system/TTimer.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {

// Records the thread and the delta of every threaded step, which lasts at
// least workMs of wall time.
class TSizedThreadedStep : public TManager
{
public:
    explicit TSizedThreadedStep(int preference)
    {
        tier = 0, flags = 0, workerPreference = preference;
        // No allocation in a step: its time is what the test sets.
        runs.reserve(4096);
    }
    void UpdateManager(float) override {}
    void ThreadUpdateManager(float dt) override
    {
        runs.push_back({std::this_thread::get_id(), dt});
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::nanoseconds(static_cast<int64_t>(workMs * 1.0e6f));
        while (std::chrono::steady_clock::now() < until)
        {
        }
    }

    struct TRun
    {
        std::thread::id thread;
        float dt;
    };
    std::vector<TRun> runs;
    float workMs = 0.0f;
};

// Lists that take next to nothing stay on the main thread once they have
// been that small for a while, run where the update would have released
// them (once a frame, with its delta); a run that grows hands them back.
TEST_F(ManagerWorkersTest, ListsTooSmallToHandOverRunOnTheMainThreadUntilTheyGrow)
{
    TSizedThreadedStep first(1), second(2);
    MakeActiveSystem();
    system->AddUpdateManager(&first, 0);
    system->AddUpdateManager(&second, 0);
    system->__SetProcessorCount(2, 1);
    const std::thread::id main = std::this_thread::get_id();

    // Released to the threads at first; kept after enough small runs in a
    // row (a run delayed on a busy machine starts the count again).
    int frames = 0;
    while (!system->ListsKept() && frames < 2000)
    {
        system->Update(0.01f);
        system->Render();
        ++frames;
    }
    ASSERT_TRUE(system->ListsKept());
    EXPECT_GE(frames, TManagerManager::SmallRunsBeforeKept - 1);
    EXPECT_NE(first.runs.front().thread, main);
    EXPECT_NE(second.runs.front().thread, main);

    const size_t before = first.runs.size();
    system->Update(0.02f);
    system->Render();
    ASSERT_EQ(first.runs.size(), before + 1);
    ASSERT_EQ(second.runs.size(), before + 1);
    EXPECT_EQ(first.runs.back().thread, main);
    EXPECT_EQ(second.runs.back().thread, main);
    EXPECT_EQ(first.runs.back().dt, 0.02f);
    EXPECT_EQ(system->Worker(0).lastThreadCpuTime, 0.0f);
    EXPECT_EQ(system->Worker(1).lastThreadCpuTime, 0.0f);

    // A run above the large limit: the next release goes to the threads.
    first.workMs = 4.0f * TManagerManager::LargeListsMilliseconds;
    system->Update(0.03f);
    system->Render();
    EXPECT_TRUE(system->ListsKept());
    EXPECT_EQ(first.runs.back().thread, main);
    system->Update(0.04f);
    system->Render();
    EXPECT_FALSE(system->ListsKept());
    system->End();
    ASSERT_EQ(first.runs.size(), before + 3);
    EXPECT_NE(first.runs.back().thread, main);
    EXPECT_NE(second.runs.back().thread, main);
    EXPECT_EQ(first.runs.back().dt, 0.04f);
    system->Finalize();
}

// Uses the given processor time of its thread in its update or its threaded
// step, or sleeps through its threaded step.
class TCpuUser : public TManager
{
public:
    TCpuUser(int preference, float updateMs, float threadMs, int sleepMs = 0)
        : updateMs(updateMs), threadMs(threadMs), sleepMs(sleepMs)
    {
        tier = 0, flags = 0, workerPreference = preference;
    }
    void UpdateManager(float) override { Use(updateMs); }
    void ThreadUpdateManager(float) override
    {
        Use(threadMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    }

private:
    static void Use(float ms)
    {
        const int64_t start = TTimer::ThreadCpuNanoseconds();
        while (TTimer::ThreadCpuNanoseconds() - start < static_cast<int64_t>(ms * 1.0e6f))
        {
        }
    }

    float updateMs, threadMs;
    int sleepMs;
};

// The update's processor time counts the work on its thread, not its waits
// for the workers; each worker's counts its own thread's work, and a worker
// that sleeps uses next to none.
TEST_F(ManagerWorkersTest, TheUpdateAndEachWorkerCountTheProcessorTimeOfTheirThread)
{
    TCpuUser plain(0, 6.0f, 0.0f), busy(1, 0.0f, 9.0f), sleeper(2, 0.0f, 0.0f, 40);
    struct
    {
        int workers;
        float updateLeast, updateMost;
        std::vector<float> threadLeast, threadMost;
    } cases[] = {
        // One worker: its list runs in the update, on the main thread.
        {1, 15.0f, 35.0f, {0.0f}, {0.0f}},
        {2, 6.0f, 26.0f, {9.0f, 0.0f}, {29.0f, 20.0f}},
    };
    MakeActiveSystem();
    system->AddUpdateManager(&plain, 0);
    system->AddUpdateManager(&busy, 0);
    system->AddUpdateManager(&sleeper, 0);
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.workers);
        system->__SetProcessorCount(entry.workers, 1);
        // The second update joins the lists the first released.
        system->Update(0.01f);
        system->Update(0.01f);
        system->End();
        EXPECT_GE(system->updateCpuTime, entry.updateLeast);
        EXPECT_LT(system->updateCpuTime, entry.updateMost);
        for (int i = 0; i < entry.workers; ++i)
        {
            EXPECT_GE(system->Worker(i).lastThreadCpuTime, entry.threadLeast[i]);
            EXPECT_LE(system->Worker(i).lastThreadCpuTime, entry.threadMost[i]);
        }
        if (entry.workers == 1)
        {
            EXPECT_GE(system->updateTime, 40.0f);
        }
    }
    system->Finalize();
}

} // namespace
