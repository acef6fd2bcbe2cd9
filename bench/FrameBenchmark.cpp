// Frames of the program on the shipped data, headless on the software
// rasteriser at 1280x800: the main menu after its fade-in, tutorial 1 and
// level 12 running at the default and at the lowest detail level, each beside
// its floor drawn straight through the device in the same run
// (FrameScript.h). The program runs once, on the first benchmark; every
// benchmark reports its frames' wall time, and as counters their CPU time
// over all threads; a scene also its floor's, the ratios to it, the game's
// own update per frame (its processor time, and the main thread's wall time)
// and its render-target changes per frame.
#include "FrameScript.h"
#include "ShippedStartUp.h"
#include "engine/system/managers/TManagerManager.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

TFrameScript s_Script;
[[maybe_unused]] const int s_Registered =
    g_ManagerManager->RegisterManager("Test", "Test", &g_TestManager, &s_Script);

const std::vector<TFrameScene>& Scenes()
{
    static const bool ran = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench_frame.XXXXXX").string();
        const std::filesystem::path folder = mkdtemp(pattern.data()) ? pattern : std::string();
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        ShippedStartUp::CopyData(folder, {"data/level_tutorial1.data", "data/level12.data"});
        const ShippedStartUp::TResult result = ShippedStartUp::Run(folder);
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
        if (result.result != 0 || !s_Script.failure.empty())
            fprintf(stderr, "the run ended with %d: %s\n%s\n", result.result, s_Script.failure.c_str(),
                    result.log.c_str());
        return true;
    }();
    (void)ran;
    return s_Script.scenes;
}

const TFrameScene* FindScene(const std::string& name)
{
    for (const TFrameScene& scene : Scenes())
    {
        if (scene.name == name)
            return &scene;
    }
    return nullptr;
}

void ReportFrames(benchmark::State& state, const std::vector<TFrameSample>& frames)
{
    size_t i = 0;
    for (auto _ : state)
    {
        state.SetIterationTime(frames.empty() ? 0.0 : frames[i++ % frames.size()].wall / 1e3);
    }
    state.counters["cpu_ms"] = MeanSample(frames).cpu;
}

void Scene(benchmark::State& state, const std::string& name)
{
    const TFrameScene* scene = FindScene(name);
    if (!scene)
    {
        state.SkipWithError("the scene was not reached");
        return;
    }
    ReportFrames(state, scene->frames);
    const TFrameSample frame = MeanSample(scene->frames);
    const TFrameSample floor = MeanSample(scene->floor);
    state.counters["floor_ms"] = floor.wall;
    state.counters["floor_cpu_ms"] = floor.cpu;
    state.counters["wall_x"] = floor.wall > 0.0 ? frame.wall / floor.wall : 0.0;
    state.counters["cpu_x"] = floor.cpu > 0.0 ? frame.cpu / floor.cpu : 0.0;
    state.counters["game_ms"] = scene->gameMs;
    state.counters["update_ms"] = scene->updateMs;
    state.counters["rt_changes"] = scene->renderTargetChanges;
}

void Floor(benchmark::State& state, const std::string& name)
{
    const TFrameScene* scene = FindScene(name);
    if (!scene)
    {
        state.SkipWithError("the scene was not reached");
        return;
    }
    ReportFrames(state, scene->floor);
}

const int s_Benchmarks = [] {
    for (const char* name : {"Menu", "Tutorial1/Default", "Tutorial1/Lowest", "Level12/Default", "Level12/Lowest"})
    {
        benchmark::RegisterBenchmark((std::string("BM_Frame/") + name).c_str(), Scene, std::string(name))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(TFrameScript::TimedFrames);
        benchmark::RegisterBenchmark((std::string("BM_Floor/") + name).c_str(), Floor, std::string(name))
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(TFrameScript::FloorFrames);
    }
    return 0;
}();

} // namespace
