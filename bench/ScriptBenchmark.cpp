// Compiling and running a 1,000-line command script, cold (parse, resolve
// and run) and cached (load the compiled form and run), each against a
// baseline that does the least the same job needs.
#include "core/stream/TMemoryStream.h"
#include "core/system/TName.h"
#include "core/system/TNameManager.h"
#include "core/system/TrackedMemory.h"
#include "engine/system/TCommand.h"
#include "engine/system/TCommandManager.h"
#include "engine/system/TCommandProgram.h"

#include <benchmark/benchmark.h>

#include <cstring>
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

// One name manager and a fresh command manager for the whole run.
struct TSetup
{
    TSetup()
    {
        g_NameManager = TrackedNew<TNameManager>();
        manager = TrackedNew<TCommandManager>();
        g_CommandManager = manager;
        script = MakeScript();
        TCommandProgram program;
        program.Parse(script.c_str());
        program.Resolve();
        TMemoryStream stream;
        program.WriteToStream(stream, manager->GetSignature());
        compiled.assign(stream.GetBuffer(0), stream.GetBuffer(0) + stream.GetSize());
    }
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

} // namespace
