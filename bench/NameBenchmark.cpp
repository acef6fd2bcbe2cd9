// Name hashing and look-up, against plain byte loops over the same texts.
#include "core/system/NameHash.h"
#include "core/system/TName.h"
#include "core/system/TNameManager.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Makes repeatable resource-like texts and times three passes over them: a plain byte loop,
// NameHash, and reading TNames back as text. The number in each text is its index times 7919, so
// all differ, and even index 9,999 gives 79,182,081, well within an int.
std::vector<std::string> MakeTexts(int count)
{
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back("manager/resource_" + std::to_string(i * 7919));
    return texts;
}

// Baseline: one pass over the bytes, as cheap as a hash loop can be.
void BM_ByteSumBaseline(benchmark::State& state)
{
    const auto texts = MakeTexts(1000);
    for (auto _ : state)
    {
        uint32_t sum = 0;
        for (const auto& text : texts)
            for (char c : text)
                sum = sum * 31 + static_cast<unsigned char>(c);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ByteSumBaseline);

void BM_NameHash(benchmark::State& state)
{
    const auto texts = MakeTexts(1000);
    for (auto _ : state)
    {
        uint32_t sum = 0;
        // Folding every hash into one value keeps each call needed.
        for (const auto& text : texts)
            sum ^= NameHash(text.c_str(), static_cast<int>(text.size()), 0);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_NameHash);

void BM_NameLookup(benchmark::State& state)
{
    auto* manager = new TNameManager;
    // Installed before the names are made from text; making them is not timed, only asChar and
    // strlen are.
    g_NameManager = manager;
    const auto texts = MakeTexts(10000);
    std::vector<TName> names;
    for (const auto& text : texts)
        names.emplace_back(text.c_str());
    for (auto _ : state)
    {
        size_t total = 0;
        for (const TName& name : names)
            total += strlen(name.asChar());
        benchmark::DoNotOptimize(total);
    }
    // Cleared before the delete, so the global never points at a freed manager.
    g_NameManager = nullptr;
    delete manager;
}
BENCHMARK(BM_NameLookup);

} // namespace
