// Compiling and running a 1,000-line command script, cold (parse, resolve
// and run) and cached (load the compiled form and run), in memory and
// through exec's compiled-file cache, each against a baseline that does the
// least the same job needs.
#include "core/stream/TMemoryStream.h"
#include "core/system/CoreStartup.h"
#include "core/system/SystemFolders.h"
#include "core/system/TName.h"
#include "core/system/TNameManager.h"
#include "core/system/TrackedMemory.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/commands/TCommandProgram.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

uint64_t s_Sum = 0;

// Adds its parameters' name values: the work a cheap command does.
class TCommandbench_add : public TCommand
{
public:
    TCommandbench_add() : TCommand("bench_add", "benchmark command", "", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve)
            return;
        for (int i = 0; i < instruction.count; ++i)
            s_Sum += instruction.parameters[i].Value();
    }
} s_Add;

std::string MakeScript()
{
    std::string script;
    for (int line = 0; line < 1000; ++line)
    {
        if (line % 10 == 0)
            script += "// section " + std::to_string(line / 10) + "\n";
        script += "bench.add value" + std::to_string(line % 40) + " " + std::to_string(line % 100) + " \"text " +
                  std::to_string(line % 20) + "\"\n";
    }
    return script;
}

// One name manager and a fresh command manager for the whole run, in a
// folder of its own that is also the temporary folder.
struct TSetup
{
    TSetup()
    {
        char pattern[] = "/tmp/quellary-bench-XXXXXX";
        folder = mkdtemp(pattern);
        std::filesystem::current_path(folder);
        setenv("TMPDIR", folder.c_str(), 1);
        __ForgetTempPath();
        std::filesystem::create_directory("system");
        g_NameManager = TrackedNew<TNameManager>();
        __SetProjectName(TName("timberfall"), TName());
        manager = TrackedNew<TCommandManager>();
        g_CommandManager = manager;
        script = MakeScript();
        TCommandProgram program;
        program.Parse(script.c_str());
        program.Resolve();
        TMemoryStream stream;
        program.WriteToStream(stream, manager->GetSignature());
        compiled.assign(stream.GetBuffer(0), stream.GetBuffer(0) + stream.GetSize());
        std::ofstream("system/bench.qcom", std::ios::binary) << script;
        char name[16];
        snprintf(name, sizeof(name), "%08x.qcom", TName("bench").Value());
        cacheFile = std::string(__GetTempPath()) + ".quellarycache/timberfall/.command/" + name;
    }
    ~TSetup() { std::filesystem::remove_all(folder); }
    std::string folder;
    std::string cacheFile;
    TCommandManager* manager;
    std::string script;
    std::vector<uint8_t> compiled;
};

TSetup& Setup()
{
    static TSetup setup;
    return setup;
}

// Baseline of the cold run: one pass over the text that finds the words and
// hashes each, and a direct call per line.
void BM_ColdBaseline(benchmark::State& state)
{
    const std::string& script = Setup().script;
    for (auto _ : state)
    {
        uint64_t sum = 0;
        const char* text = script.c_str();
        const char* word = text;
        for (const char* c = text;; ++c)
        {
            if (*c == ' ' || *c == '\n' || *c == 0)
            {
                if (c > word)
                    sum += NameHash(word, static_cast<int>(c - word), 0);
                word = c + 1;
            }
            if (!*c)
                break;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ColdBaseline);

void BM_ColdParseResolveRun(benchmark::State& state)
{
    const std::string& script = Setup().script;
    TCommandProgram program;
    for (auto _ : state)
    {
        program.Parse(script.c_str());
        program.Resolve();
        program._Execute();
    }
    benchmark::DoNotOptimize(s_Sum);
}
BENCHMARK(BM_ColdParseResolveRun);

// Baseline of the cached run: copying the compiled bytes and one direct call
// per instruction.
void BM_CachedBaseline(benchmark::State& state)
{
    const std::vector<uint8_t>& compiled = Setup().compiled;
    std::vector<uint8_t> copy(compiled.size());
    for (auto _ : state)
    {
        memcpy(copy.data(), compiled.data(), compiled.size());
        uint64_t sum = 0;
        for (size_t at = compiled.size() - 1000 * 56; at < compiled.size(); at += 56)
            sum += copy[at + 8];
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CachedBaseline);

void BM_CachedLoadRun(benchmark::State& state)
{
    std::vector<uint8_t> compiled = Setup().compiled;
    TCommandProgram program;
    for (auto _ : state)
    {
        TMemoryStream stream;
        stream.Open(compiled.data(), static_cast<int>(compiled.size()));
        if (program.LoadFromStream(stream) != TCommandProgram::LoadOk)
            state.SkipWithError("the compiled script did not load");
        program._Execute();
    }
    benchmark::DoNotOptimize(s_Sum);
}
BENCHMARK(BM_CachedLoadRun);

std::vector<char> ReadFile(const std::string& path)
{
    std::vector<char> bytes;
    if (FILE* file = fopen(path.c_str(), "rb"))
    {
        char block[65536];
        for (size_t read; (read = fread(block, 1, sizeof(block), file)) > 0;)
            bytes.insert(bytes.end(), block, block + read);
        fclose(file);
    }
    return bytes;
}

// Baseline of a cold exec: reading the source and writing a file of the
// compiled size.
void BM_ExecColdBaseline(benchmark::State& state)
{
    TSetup& setup = Setup();
    for (auto _ : state)
    {
        std::vector<char> source = ReadFile("system/bench.qcom");
        FILE* file = fopen("baseline.out", "wb");
        fwrite(setup.compiled.data(), 1, setup.compiled.size(), file);
        fclose(file);
        benchmark::DoNotOptimize(source.data());
    }
}
BENCHMARK(BM_ExecColdBaseline);

// exec with no compiled file: compile into the cache, load and run.
void BM_ExecCold(benchmark::State& state)
{
    TSetup& setup = Setup();
    for (auto _ : state)
    {
        remove(setup.cacheFile.c_str());
        if (setup.manager->Execute(TName("bench")) != 0)
            state.SkipWithError("exec failed");
    }
}
BENCHMARK(BM_ExecCold);

// Baseline of a cached exec: reading the compiled file.
void BM_ExecCachedBaseline(benchmark::State& state)
{
    TSetup& setup = Setup();
    setup.manager->Execute(TName("bench"));
    for (auto _ : state)
    {
        std::vector<char> bytes = ReadFile(setup.cacheFile);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_ExecCachedBaseline);

// exec with an up-to-date compiled file: load and run.
void BM_ExecCached(benchmark::State& state)
{
    TSetup& setup = Setup();
    setup.manager->Execute(TName("bench"));
    for (auto _ : state)
    {
        if (setup.manager->Execute(TName("bench")) != 0)
            state.SkipWithError("exec failed");
    }
}
BENCHMARK(BM_ExecCached);

} // namespace
