#include "engine/system/ManagerWorkersFixture.h"
#include "engine/system/ProcessorLimit.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include <sched.h>

namespace {

TEST_F(ManagerWorkersTest, ChangingTheCountRedistributesTheUpdateList)
{
    TJournal journal;
    TProbeManager first(journal, "first", 0, 0, 1), second(journal, "second", 0, 0, 2);
    TProbeManager third(journal, "third", 0, 0, 3), plain(journal, "plain", 0, 0, 0);
    MakeActiveSystem();
    system->AddUpdateManager(&first, 10);
    system->AddUpdateManager(&plain, 11);
    system->AddUpdateManager(&second, 12);
    system->AddUpdateManager(&third, 13);

    struct
    {
        int count;
        std::vector<int> workers;
    } cases[] = {{2, {0, 1, 0}}, {3, {0, 1, 2}}, {1, {0, 0, 0}}, {8, {0, 1, 2}}, {2, {0, 1, 0}}};
    TProbeManager* threaded[] = {&first, &second, &third};
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.count);
        system->__SetProcessorCount(entry.count, 0);
        ASSERT_EQ(system->WorkerCount(), entry.count);
        std::vector<std::vector<TManager*>> lists(entry.count);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(threaded[i]->workerIndex, entry.workers[i]);
            lists[entry.workers[i]].push_back(threaded[i]);
        }
        EXPECT_EQ(plain.workerIndex, -1);
        for (int w = 0; w < entry.count; ++w)
        {
            const TManagerUpdateThread& worker = system->Worker(w);
            EXPECT_EQ(worker.index, w);
            EXPECT_EQ(worker.IsRunning(), entry.count > 1);
            ASSERT_EQ(worker.list.Count(), static_cast<int>(lists[w].size()));
            for (int i = 0; i < worker.list.Count(); ++i)
                EXPECT_EQ(worker.list[i].manager, lists[w][i]);
        }
        system->Update(0.01f);
    }
    EXPECT_EQ(system->Worker(0).list[0].step, 10);
    EXPECT_EQ(system->Worker(0).list[1].step, 13);

    // Entries added later reach the workers with the next distribution only.
    TProbeManager late(journal, "late", 0, 0, 2);
    system->AddUpdateManager(&late, 0);
    EXPECT_EQ(system->Worker(1).list.Count(), 1);
    system->__SetProcessorCount(2, 0);
    EXPECT_EQ(system->Worker(1).list.Count(), 1);
    system->__SetProcessorCount(2, 1);
    EXPECT_EQ(system->Worker(1).list.Count(), 2);
    system->Finalize();
}

TEST_F(ManagerWorkersTest, CountsOutsideOneToEightAreClamped)
{
    MakeActiveSystem();
    system->__SetProcessorCount(0, 0);
    EXPECT_EQ(system->WorkerCount(), 1);
    EXPECT_TRUE(LogHas("\"TManagerManager::__SetProcessorCount(): error: worker count 0 out of range, 1 used\""));
    system->__SetProcessorCount(9, 0);
    EXPECT_EQ(system->WorkerCount(), 8);
    EXPECT_TRUE(LogHas("\"TManagerManager::__SetProcessorCount(): error: worker count 9 out of range, 8 used\""));
    system->Finalize();
}

TEST_F(ManagerWorkersTest, ThreadsAreLoggedWhenStartedAndStopped)
{
    MakeActiveSystem();
    system->__SetProcessorCount(2, 0);
    system->Finalize();
    for (int w = 0; w < 2; ++w)
        EXPECT_FALSE(system->Worker(w).IsRunning());
    EXPECT_TRUE(LogHas("\"TWinThread::Start(): thread 'manager worker 1' ("));
    EXPECT_TRUE(LogHas(") created\""));
    EXPECT_TRUE(LogHas("\"TThread::__Stopped(): thread 'manager worker 1' ("));
    EXPECT_TRUE(LogHas(") destroyed\""));
}

// Starts real threads for the first two workers only.
int StartTwoThreads(TManagerUpdateThread& worker)
{
    return worker.index < 2 ? worker.StartWorker() : 2;
}

int StartNoThread(TManagerUpdateThread&)
{
    return 2;
}

TEST_F(ManagerWorkersTest, AThreadThatCannotStartLeavesFewerWorkers)
{
    TJournal journal;
    TProbeManager a(journal, "a", 0, 0, 1), b(journal, "b", 0, 0, 2), c(journal, "c", 0, 0, 3);
    MakeActiveSystem();
    for (TProbeManager* manager : {&a, &b, &c})
        system->AddUpdateManager(manager, 0);

    struct
    {
        TManagerManager::TThreadStarter starter;
        int workers;
        const char* line;
    } cases[] = {
        {&StartTwoThreads, 2,
         "\"TManagerManager::__SetProcessorCount(): error: unable to start thread 'manager worker 2', 2 worker(s) "
         "used\""},
        {&StartNoThread, 1,
         "\"TManagerManager::__SetProcessorCount(): error: unable to start thread 'manager worker 0', 1 worker(s) "
         "used\""},
    };
    for (const auto& entry : cases)
    {
        system->__SetThreadStarter(entry.starter);
        system->__SetProcessorCount(4, 1);
        EXPECT_EQ(system->WorkerCount(), entry.workers);
        EXPECT_TRUE(LogHas(entry.line)) << entry.line;
        // The frame neither waits for an absent thread nor loses a step.
        journal.Clear();
        system->Update(0.01f);
        system->End();
        int threadedCalls = 0;
        for (const std::string& call : journal.Calls())
            threadedCalls += call.ends_with(".thread") ? 1 : 0;
        EXPECT_EQ(threadedCalls, entry.workers > 1 ? 6 : 3);
    }
    system->__SetThreadStarter(nullptr);
    system->Finalize();
}

TEST_F(ManagerWorkersTest, ReleasesHandOverTheirOwnFrame)
{
    TJournal journal;
    TProbeManager first(journal, "first", 0, 0, 1), third(journal, "third", 0, 0, 3);
    MakeActiveSystem();
    system->AddUpdateManager(&first, 0);
    system->AddUpdateManager(&third, 0);
    system->__SetProcessorCount(2, 0);

    system->Update(0.01f);
    system->Update(0.02f);
    system->Update(0.03f);
    system->End();
    std::vector<std::string> calls;
    std::vector<float> dts;
    for (const TJournalEntry& entry : journal.Entries())
    {
        if (entry.hook != "thread")
            continue;
        calls.push_back(entry.manager);
        dts.push_back(entry.dt);
    }
    // Worker 0 runs both, in update-list order; the first update runs the
    // lists twice: joined at once at its start, released at its end.
    ASSERT_EQ(calls.size(), 8u);
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i], i % 2 == 0 ? "first" : "third");
    EXPECT_EQ(dts, (std::vector<float>{0.01f, 0.01f, 0.01f, 0.01f, 0.02f, 0.02f, 0.03f, 0.03f}));
    system->Finalize();
}

// Records the threads its threaded steps ran on.
class TThreadRecorder : public TManager
{
public:
    explicit TThreadRecorder(int preference) { tier = 0, flags = 0, workerPreference = preference; }
    void UpdateManager(float) override {}
    void ThreadUpdateManager(float) override
    {
        threads.insert(std::this_thread::get_id());
        ++calls;
    }

    std::set<std::thread::id> threads;
    int calls = 0;
};

// Records the processors each threaded step's thread may run on.
class TProcessorRecorder : public TManager
{
public:
    explicit TProcessorRecorder(int preference) { tier = 0, flags = 0, workerPreference = preference; }
    void UpdateManager(float) override {}
    void ThreadUpdateManager(float) override
    {
        cpu_set_t mask;
        CPU_ZERO(&mask);
        ASSERT_EQ(sched_getaffinity(0, sizeof(mask), &mask), 0);
        masks.push_back(mask);
    }

    std::vector<cpu_set_t> masks;
};

// A worker bound to one processor would make the frame's join wait for
// whatever else runs there; the workers may run wherever the process may.
TEST_F(ManagerWorkersTest, WorkerThreadsMayRunOnEveryProcessorOfTheProcess)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    std::vector<std::unique_ptr<TProcessorRecorder>> managers;
    MakeActiveSystem();
    for (int p = 1; p <= 4; ++p)
    {
        managers.push_back(std::make_unique<TProcessorRecorder>(p));
        system->AddUpdateManager(managers.back().get(), 0);
    }
    system->__SetProcessorCount(4, 0);
    system->Update(0.01f);
    system->Update(0.01f);
    system->End();
    for (size_t w = 0; w < managers.size(); ++w)
    {
        ASSERT_EQ(managers[w]->masks.size(), 3u) << w;
        for (const cpu_set_t& mask : managers[w]->masks)
            EXPECT_TRUE(CPU_EQUAL(&mask, &allowed)) << "worker " << w << " runs on " << CPU_COUNT(&mask)
                                                    << " of " << CPU_COUNT(&allowed) << " processors";
    }
    system->Finalize();
}

TEST_F(ManagerWorkersTest, WorkerThreadsNeverOutnumberTheirLimit)
{
    // Without a limit of the test's own, the processors other work leaves
    // idle set it (TWorkerProcessors); the machine's are given here.
    const TWorkerProcessors idle8(8, 8, 0.0f), loaded8(8, 8, 22.0f), idle6(6, 8, 0.0f), idle2(2, 8, 0.0f);
    struct
    {
        int limit;
        const TWorkerProcessors* processors;
        int count;
        int threads;
    } cases[] = {{2, &idle8, 8, 2}, {3, &idle2, 4, 3}, {8, &loaded8, 2, 2}, {1, &idle8, 3, 1},
                 {0, &idle8, 8, 6}, {0, &idle6, 8, 4},  {0, &idle2, 8, 1},   {0, &loaded8, 8, 1},
                 {0, &idle8, 3, 3}};
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(testing::Message() << "limit " << entry.limit << ", " << entry.processors->Free()
                                        << " processors, " << entry.processors->Idle() << " idle, count "
                                        << entry.count);
        TManagerManager* outer = system;
        system = TrackedNew<TManagerManager>();
        g_ManagerManager = system;
        std::vector<std::unique_ptr<TThreadRecorder>> managers;
        MakeActiveSystem();
        for (int p = 1; p <= entry.count; ++p)
        {
            managers.push_back(std::make_unique<TThreadRecorder>(p));
            system->AddUpdateManager(managers.back().get(), 0);
        }
        system->__SetThreadLimit(entry.limit);
        system->__SetProcessors(entry.processors);
        system->__SetProcessorCount(entry.count, 1);
        EXPECT_EQ(system->ThreadCount(entry.count), entry.threads);
        for (int w = 0; w < entry.count; ++w)
        {
            const TManagerUpdateThread& worker = system->Worker(w);
            EXPECT_EQ(worker.IsRunning(), w < entry.threads) << w;
            EXPECT_EQ(worker.host, w < entry.threads ? nullptr : &system->Worker(w % entry.threads)) << w;
        }

        // Two updates run every list three times (the first joins its own
        // release at once), a guest's on its host's thread, none on this one.
        system->Update(0.01f);
        system->Update(0.01f);
        system->End();
        std::set<std::thread::id> used;
        for (int w = 0; w < entry.count; ++w)
        {
            const TThreadRecorder& manager = *managers[w];
            EXPECT_EQ(manager.calls, 3) << w;
            ASSERT_EQ(manager.threads.size(), 1u) << w;
            EXPECT_EQ(manager.threads, managers[w % entry.threads]->threads) << w;
            used.insert(*manager.threads.begin());
        }
        EXPECT_EQ(used.size(), static_cast<size_t>(entry.threads));
        EXPECT_EQ(used.count(std::this_thread::get_id()), 0u);
        system->Finalize();
        TrackedDelete(system);
        system = outer;
        g_ManagerManager = system;
    }
}

// Without processors given, those the process may run on are asked: with
// one or two, a single worker thread runs whatever the load.
TEST_F(ManagerWorkersTest, TheProcessorsAskedAreThoseOfTheProcess)
{
    system->__SetThreadLimit(0);
    for (int count : {1, 2, 3, 4, 8})
    {
        SCOPED_TRACE(count);
        const TProcessorLimit limit(count);
        if (!limit.Applied())
            continue;
        const int threads = system->ThreadCount(TManagerManager::MaxWorkers);
        EXPECT_GE(threads, 1);
        EXPECT_LE(threads, count < 3 ? 1 : count < 4 ? 2 : count - 2);
    }
}

// Frame-by-frame rendezvous of the update walk, the render walk and the
// threaded steps, on one lock. The waits have a generous limit only so that a
// broken hand-off fails the test instead of hanging it.
class TFrameGate
{
public:
    template <class Ready>
    void Wait(std::unique_lock<std::mutex>& guard, Ready ready)
    {
        if (!changed.wait_for(guard, std::chrono::seconds(60), ready))
            timedOut = true;
    }

    std::mutex lock;
    std::condition_variable changed;
    int threadedManagers = 0;
    bool renderWaits = false;
    int walkFrame = 0;
    int renderBegun = 0;
    int renderEnded = 0;
    std::map<int, int> started;
    std::map<int, int> finished;
    // Threaded steps of the previous frame finished when a walk began.
    std::map<int, int> finishedBeforeWalk;
    // Threaded steps of the frame running when its render ended.
    std::map<int, int> startedDuringRender;
    int finishedBeforeEnd = -1;
    std::set<std::thread::id> threads;
    bool timedOut = false;
};

class TWalkProbe : public TManager
{
public:
    explicit TWalkProbe(TFrameGate& gate) : gate(gate) { tier = 0, flags = 0; }
    void UpdateManager(float) override
    {
        std::lock_guard<std::mutex> guard(gate.lock);
        const int frame = gate.walkFrame + 1;
        gate.finishedBeforeWalk[frame] = gate.finished[frame - 1];
        gate.walkFrame = frame;
    }
    void EndManager() override
    {
        std::lock_guard<std::mutex> guard(gate.lock);
        gate.finishedBeforeEnd = gate.finished[gate.walkFrame];
    }

private:
    TFrameGate& gate;
};

class TRenderProbe : public TManager
{
public:
    explicit TRenderProbe(TFrameGate& gate) : gate(gate) {}
    void RenderManager() override
    {
        std::unique_lock<std::mutex> guard(gate.lock);
        const int frame = gate.walkFrame;
        gate.renderBegun = frame;
        gate.changed.notify_all();
        if (gate.renderWaits)
            gate.Wait(guard, [&] { return gate.started[frame] == gate.threadedManagers; });
        gate.startedDuringRender[frame] = gate.started[frame];
        gate.renderEnded = frame;
        gate.changed.notify_all();
    }

private:
    TFrameGate& gate;
};

// Starts only once the render of its frame has begun and finishes only after
// it has ended, so it overlaps that render or never completes.
class TThreadedProbe : public TManager
{
public:
    TThreadedProbe(TFrameGate& gate, int preference) : gate(gate) { tier = 0, flags = 0, workerPreference = preference; }
    void UpdateManager(float) override {}
    void ThreadUpdateManager(float) override
    {
        std::unique_lock<std::mutex> guard(gate.lock);
        gate.threads.insert(std::this_thread::get_id());
        const int frame = gate.walkFrame;
        gate.Wait(guard, [&] { return gate.renderBegun >= frame; });
        ++gate.started[frame];
        gate.changed.notify_all();
        gate.Wait(guard, [&] { return gate.renderEnded >= frame; });
        ++gate.finished[frame];
        gate.changed.notify_all();
    }

private:
    TFrameGate& gate;
};

class ManagerWorkerCountTest : public ManagerWorkersTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(ManagerWorkerCountTest, ThreadedStepsRunDuringTheirRenderAndJoinBeforeTheNextUpdate)
{
    const int workerCount = GetParam();
    TFrameGate gate;
    gate.threadedManagers = workerCount;
    gate.renderWaits = workerCount > 1;
    TWalkProbe walk(gate);
    TRenderProbe render(gate);
    std::vector<std::unique_ptr<TThreadedProbe>> threaded;
    MakeActiveSystem();
    system->AddUpdateManager(&walk, 0);
    system->AddFinalizeManager(&walk, 0);
    system->AddRenderManager(&render, 0);
    for (int i = 0; i < workerCount; ++i)
    {
        threaded.push_back(std::make_unique<TThreadedProbe>(gate, i + 1));
        system->AddUpdateManager(threaded.back().get(), 0);
    }
    // The script's order: activation, after the update list is complete,
    // distributes it; the worker count follows.
    system->__ActivateSystem(TName("Normal"));
    system->__SetProcessorCount(workerCount, 0);
    system->Initialize();
    system->Begin();

    const int frames = 6;
    for (int frame = 1; frame <= frames; ++frame)
    {
        system->Update(1.0f / 60.0f);
        system->Render();
    }
    system->End();
    system->Finalize();

    ASSERT_FALSE(gate.timedOut);
    for (int frame = 1; frame <= frames; ++frame)
    {
        SCOPED_TRACE(frame);
        // Every threaded step of the frame before had finished when the walk
        // of this frame began.
        if (frame > 1)
        {
            EXPECT_EQ(gate.finishedBeforeWalk[frame], workerCount);
        }
        EXPECT_EQ(gate.startedDuringRender[frame], workerCount > 1 ? workerCount : 0);
    }
    if (workerCount > 1)
    {
        // The first update ran the lists once before its walk, too.
        EXPECT_EQ(gate.finished[0], workerCount);
        EXPECT_EQ(gate.finishedBeforeEnd, workerCount);
        EXPECT_EQ(gate.threads.size(), static_cast<size_t>(workerCount));
        EXPECT_EQ(gate.threads.count(std::this_thread::get_id()), 0u);
    }
    else
    {
        // One worker: the main thread runs the list at the start of each
        // update, so the last frame's threaded step never runs.
        EXPECT_EQ(gate.finished[frames], 0);
        EXPECT_EQ(gate.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, ManagerWorkerCountTest, ::testing::Values(1, 2, 8));

} // namespace
