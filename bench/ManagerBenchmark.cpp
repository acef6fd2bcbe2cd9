// Per-frame overhead of the manager system's update and render walks over 64
// list entries of managers with trivial hooks, against the same hooks called
// directly through their virtual tables. The threaded variants give a quarter
// of the managers a threaded step and hand it to 2 or 8 worker threads each
// frame. The statistics table holds 64 live managers and the program's
// command manager takes one, so one manager stands in the lists twice.
#include "engine/system/managers/TManager.h"
#include "engine/system/managers/TManagerManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int EntryCount = 64;
constexpr float FrameTime = 1.0f / 60.0f;

class TCountingManager : public TManager
{
public:
    explicit TCountingManager(int preference)
    {
        tier = 0;
        flags = 0;
        workerPreference = preference;
    }
    void UpdateManager(float dt) override { total += dt; }
    void RenderManager() override { ++renders; }
    void ThreadUpdateManager(float dt) override { threaded += dt; }

    float total = 0.0f;
    float threaded = 0.0f;
    int renders = 0;
};

// As many managers as the statistics table still has records for, up to 64.
int AvailableManagers()
{
    return std::min(EntryCount, TManager::MaxStatistics - TManager::StatisticsRecordsInUse());
}

// The managers of the 64 list entries, in order.
std::vector<TManager*> Entries(const std::vector<std::unique_ptr<TCountingManager>>& managers)
{
    std::vector<TManager*> entries;
    for (int i = 0; i < EntryCount; ++i)
        entries.push_back(managers[i % managers.size()].get());
    return entries;
}

std::vector<std::unique_ptr<TCountingManager>> MakeManagers(int count, int workers)
{
    std::vector<std::unique_ptr<TCountingManager>> managers;
    for (int i = 0; i < count; ++i)
    {
        const int preference = workers > 0 && i % 4 == 0 ? (i / 4) % workers + 1 : 0;
        managers.push_back(std::make_unique<TCountingManager>(preference));
    }
    return managers;
}

// Baseline: one update and one render call per manager through TManager*.
void BM_DirectVirtualCalls(benchmark::State& state)
{
    auto managers = MakeManagers(AvailableManagers(), 0);
    const std::vector<TManager*> calls = Entries(managers);
    for (auto _ : state)
    {
        for (TManager* manager : calls)
            manager->UpdateManager(FrameTime);
        for (TManager* manager : calls)
            manager->RenderManager();
        benchmark::ClobberMemory();
    }
    state.counters["managers"] = static_cast<double>(managers.size());
    state.counters["entries"] = EntryCount;
}
BENCHMARK(BM_DirectVirtualCalls);

// One frame of the manager system: Update and Render. The argument is the
// worker count; 1 runs the threaded steps on the main thread.
void BM_ManagerFrame(benchmark::State& state)
{
    const int workers = static_cast<int>(state.range(0));
    TManagerManager* previous = g_ManagerManager;
    auto* system = new TManagerManager;
    g_ManagerManager = system;
    auto managers = MakeManagers(AvailableManagers(), workers);
    system->CreateSystem(TName("Bench", 0));
    for (TManager* manager : Entries(managers))
    {
        system->AddUpdateManager(manager, 0);
        system->AddRenderManager(manager, 0);
    }
    system->__ActivateSystem(TName("Bench", 0));
    system->__SetProcessorCount(workers, 0);
    system->Initialize();

    for (auto _ : state)
    {
        system->Update(FrameTime);
        system->Render();
    }

    system->End();
    system->Finalize();
    state.counters["managers"] = static_cast<double>(managers.size());
    state.counters["entries"] = EntryCount;
    delete system;
    g_ManagerManager = previous;
}
BENCHMARK(BM_ManagerFrame)->Arg(1)->Arg(2)->Arg(8)->UseRealTime();

} // namespace
