#include "engine/system/ProcessorLimit.h"
#include "engine/system/managers/TWorkerProcessors.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A statistics text of processors 0 to n - 1 with the given user and idle
// ticks, after a line for the whole host.
std::string HostStatistics(const std::vector<std::pair<long long, long long>>& userAndIdle)
{
    std::string text = "cpu  1 1 1 1 1 1 1 1 0 0\n";
    for (size_t cpu = 0; cpu < userAndIdle.size(); ++cpu)
        text += "cpu" + std::to_string(cpu) + " " + std::to_string(userAndIdle[cpu].first) + " 0 0 " +
                std::to_string(userAndIdle[cpu].second) + " 0 0 0 0 0 0\n";
    return text + "intr 1 2 3\n";
}

TEST(TWorkerProcessorsTest, ThreadsLeaveTheMainThreadAndASpareTheirIdleProcessors)
{
    struct
    {
        int free;
        int online;
        float load;
        int idle;
        int threads;
        bool spins;
    } cases[] = {
        // An idle machine: one processor for the main thread, and with four
        // or more one spare.
        {1, 1, 0.0f, 1, 1, false},
        {2, 8, 0.2f, 2, 1, true},
        {3, 3, 0.0f, 3, 2, true},
        {4, 8, 0.0f, 4, 2, true},
        {6, 8, 0.4f, 6, 4, true},
        {8, 8, 0.4f, 8, 6, true},
        // The load counts as spread evenly over the online processors, and
        // only the whole processors of its share as busy.
        {8, 8, 2.4f, 6, 4, true},
        {6, 8, 2.4f, 5, 3, true},
        {2, 8, 3.9f, 2, 1, true},
        {2, 8, 4.0f, 1, 1, false},
        {8, 8, 5.0f, 3, 2, true},
        {2, 8, 8.0f, 0, 1, false},
        {8, 8, 22.0f, 0, 1, false},
        // An online count below the process's processors is not believed.
        {4, 0, 2.0f, 2, 1, true},
        {0, 8, -1.0f, 1, 1, false},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(testing::Message() << entry.free << " of " << entry.online << ", load " << entry.load);
        const TWorkerProcessors processors(entry.free, entry.online, entry.load);
        EXPECT_EQ(processors.Free(), entry.free < 1 ? 1 : entry.free);
        EXPECT_EQ(processors.Idle(), entry.idle);
        EXPECT_EQ(processors.Threads(), entry.threads);
        EXPECT_EQ(processors.Spins(processors.Threads()), entry.spins);
    }
}

TEST(TWorkerProcessorsTest, SampledTimesCountOtherWorkToTheNearestWholeProcessor)
{
    struct
    {
        const char* name;
        int free;
        TProcessorTimes spent;
        double own;
        int idle;
        int threads;
        bool spins;
    } cases[] = {
        {"all idle", 2, {8, 8}, 0.0, 2, 1, true},
        {"one of two busy", 2, {8, 4}, 0.0, 1, 1, false},
        {"the process's own work", 2, {8, 4}, 4.0, 2, 1, true},
        {"own time beyond the ticks seen", 2, {8, 6}, 5.0, 2, 1, true},
        {"a negative own time counts as none", 2, {8, 4}, -3.0, 1, 1, false},
        {"a little other work", 4, {40, 36}, 0.0, 4, 2, true},
        {"half of one", 4, {16, 14}, 0.0, 3, 2, true},
        {"two and a half", 4, {16, 6}, 0.0, 1, 1, false},
        {"all busy", 4, {16, 0}, 0.0, 0, 1, false},
        {"all busy, some of it own", 6, {24, 0}, 8.0, 2, 1, true},
        {"no ticks passed", 3, {0, 0}, 0.0, 3, 2, true},
        {"no processors", 0, {4, 0}, 0.0, 0, 1, false},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        const TProcessorTimes before{1000, 500};
        const TProcessorTimes after{before.total + entry.spent.total, before.idle + entry.spent.idle};
        const TWorkerProcessors processors(entry.free, before, after, entry.own);
        EXPECT_EQ(processors.Free(), entry.free < 1 ? 1 : entry.free);
        EXPECT_EQ(processors.Idle(), entry.idle);
        EXPECT_EQ(processors.Threads(), entry.threads);
        EXPECT_EQ(processors.Spins(processors.Threads()), entry.spins);
    }
}

TEST(TWorkerProcessorsTest, PinnedProcessorsOfABusyHostAreIdle)
{
    // Processors 2 to 7 ran other work through the sample, 0 and 1 idled,
    // and the host's load average says 6.
    const std::vector<std::pair<long long, long long>> start(8, {5000, 5000});
    std::vector<std::pair<long long, long long>> end(8, {5004, 5000});
    end[0] = end[1] = {5000, 5004};
    TProcessorTimes before, after;
    ASSERT_TRUE(TProcessorTimes::Parse(HostStatistics(start), {0, 1}, before));
    ASSERT_TRUE(TProcessorTimes::Parse(HostStatistics(end), {0, 1}, after));

    const TWorkerProcessors sampled(2, before, after, 0.0);
    EXPECT_EQ(sampled.Idle(), 2);
    EXPECT_EQ(sampled.Threads(), 1);
    EXPECT_TRUE(sampled.Spins(sampled.Threads()));
    // The load average, spread over the host, would have taken one of them.
    EXPECT_EQ(TWorkerProcessors(2, 8, 6.0f).Idle(), 1);

    // Work of the process's own on processor 1 leaves it idle for the workers.
    end[1] = {5003, 5001};
    ASSERT_TRUE(TProcessorTimes::Parse(HostStatistics(end), {0, 1}, after));
    EXPECT_EQ(TWorkerProcessors(2, before, after, 3.0).Idle(), 2);
    EXPECT_EQ(TWorkerProcessors(2, before, after, 0.0).Idle(), 1);
}

TEST(TWorkerProcessorsTest, AskCountsTheProcessorsTheThreadMayRunOn)
{
    for (int count : {1, 2, 3, 4, 6, 8})
    {
        SCOPED_TRACE(count);
        const TProcessorLimit limit(count);
        if (!limit.Applied())
            continue;
        const TWorkerProcessors processors = TWorkerProcessors::Ask();
        EXPECT_EQ(processors.Free(), count);
        EXPECT_GE(processors.Idle(), 0);
        EXPECT_LE(processors.Idle(), count);
        EXPECT_GE(processors.Threads(), 1);
        EXPECT_LE(processors.Threads(), count < 2 ? 1 : count - 1);
    }
}

} // namespace
