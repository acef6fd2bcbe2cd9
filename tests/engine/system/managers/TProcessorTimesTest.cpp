/*
 * Checks how processor times are read from the system's statistics text. Parse adds up the ticks
 * of the processors asked for, and a table of good and malformed texts fixes what it accepts. The
 * last test feeds it the live text from ReadText, with the processors the calling thread may run
 * on.
 */
#include "engine/system/managers/TProcessorTimes.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <string>
#include <vector>

namespace {

const char* const SampleText = "cpu  600 60 300 4000 40 0 6 0 0 0\n"
                               "cpu0 100 10 50 1000 10 0 1 2 7 0\n"
                               "cpu1 200 20 100 900 20 0 2 0 0 0\n"
                               "cpu2 300 30 150 800 0 0 3 0\n"
                               "cpu10 7 7 7 7\n"
                               "intr 12345 0 1 2\n"
                               "ctxt 999\n";

// Each processor asked for needs its own line with at least four whole, non-negative numbers. One
// missing or bad line fails the whole parse, while asking for none succeeds with zeros.
TEST(TProcessorTimesTest, ParseSumsTheGivenProcessorsLines)
{
    struct
    {
        const char* name;
        std::string text;
        std::vector<int> processors;
        bool parsed;
        // Sum of the first eight numbers of each line: for cpu0 of the sample, 100 + 10 + 50 +
        // 1000 + 10 + 0 + 1 + 2 = 1173.
        long long total;
        // Fourth and fifth numbers together: 1000 + 10 = 1010 for cpu0.
        long long idle;
    } cases[] = {
        // The guest ticks after the eighth state are already in user and nice.
        {"one", SampleText, {0}, true, 1173, 1010},
        {"two", SampleText, {0, 1}, true, 2415, 1930},
        {"seven states", SampleText, {2}, true, 1283, 800},
        {"four states", SampleText, {10}, true, 28, 7},
        {"none asked", SampleText, {}, true, 0, 0},
        {"no line", SampleText, {0, 3}, false, 0, 0},
        {"cpu1 is not cpu10", "cpu10 1 2 3 4\n", {1}, false, 0, 0},
        {"only the total", "cpu  1 2 3 4\n", {0}, false, 0, 0},
        {"empty", "", {0}, false, 0, 0},
        {"no final newline", "cpu0 1 2 3 4 5 6 7 8", {0}, true, 36, 9},
        {"three states", "cpu0 1 2 3\n", {0}, false, 0, 0},
        {"no states", "cpu0 \n", {0}, false, 0, 0},
        {"a word", "cpu0 1 2 x 4\n", {0}, false, 0, 0},
        {"a negative", "cpu0 1 -2 3 4\n", {0}, false, 0, 0},
        {"a suffix", "cpu0 1 2 3 4x\n", {0}, false, 0, 0},
        {"a tab", "cpu0\t1 2 3 4\n", {0}, false, 0, 0},
        {"too large", "cpu0 1 2 3 99999999999999999999\n", {0}, false, 0, 0},
        {"a bad line of another", "cpu0 1 2 3 4\ncpu1 1 2\n", {0, 1}, false, 0, 0},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        TProcessorTimes times;
        // No successful parse can give -1, so it shows whether the times were written. Success
        // must replace it, not add to it.
        times.total = -1;
        times.idle = -1;
        ASSERT_EQ(TProcessorTimes::Parse(entry.text, entry.processors, times), entry.parsed);
        // A failed parse leaves the times as they were.
        EXPECT_EQ(times.total, entry.parsed ? entry.total : -1);
        EXPECT_EQ(times.idle, entry.parsed ? entry.idle : -1);
    }
}

TEST(TProcessorTimesTest, ReadTextHoldsTheProcessorsTheThreadMayRunOn)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    std::vector<int> processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    {
        if (CPU_ISSET(cpu, &allowed))
            processors.push_back(cpu);
    }
    TProcessorTimes times;
    // Succeeds only if the live text has a line for every allowed processor. The ticks keep
    // changing, so the checks below compare them loosely.
    ASSERT_TRUE(TProcessorTimes::Parse(TProcessorTimes::ReadText(), processors, times));
    EXPECT_GT(times.total, 0);
    EXPECT_LE(times.idle, times.total);
}

} // namespace
