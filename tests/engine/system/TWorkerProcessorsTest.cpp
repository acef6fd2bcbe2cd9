#include "ProcessorLimit.h"
#include "engine/system/TWorkerProcessors.h"

#include <gtest/gtest.h>

namespace {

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
