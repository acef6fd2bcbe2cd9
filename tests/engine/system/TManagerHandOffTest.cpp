#include "engine/system/TManagerHandOff.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Claimers that keep claiming between releases stand for workers that look
// for one more job while the main thread already releases the next frame.
TEST(ManagerHandOffTest, EveryJobOfEveryReleaseIsClaimedOnceWithItsFrame)
{
    constexpr int Jobs = 8;
    constexpr int Releases = 300;
    constexpr int Claimers = 3;
    TManagerHandOff handOff;
    std::vector<std::atomic<int>> runs(Jobs * Releases);
    const auto run = [&](int job) {
        runs[static_cast<int>(handOff.Frame().dt) * Jobs + job].fetch_add(1);
        handOff.Finished();
    };
    std::atomic<bool> stop{false};
    std::vector<std::thread> claimers;
    for (int i = 0; i < Claimers; ++i)
        claimers.emplace_back([&] {
            while (!stop.load())
            {
                const int job = handOff.Claim(false);
                if (job >= 0)
                    run(job);
            }
        });

    for (int release = 0; release < Releases; ++release)
    {
        TManagerFrame frame{};
        frame.dt = static_cast<float>(release);
        handOff.Release(frame, Jobs, false);
        EXPECT_TRUE(handOff.IsReleased());
        for (int job = handOff.Claim(false); job >= 0; job = handOff.Claim(false))
            run(job);
        handOff.Join();
        EXPECT_FALSE(handOff.IsReleased());
    }
    stop.store(true);
    for (std::thread& claimer : claimers)
        claimer.join();

    for (int i = 0; i < Jobs * Releases; ++i)
        ASSERT_EQ(runs[i].load(), 1) << "release " << i / Jobs << ", job " << i % Jobs;
}

TEST(ManagerHandOffTest, NothingIsLeftToClaimAfterAReset)
{
    TManagerHandOff handOff;
    handOff.Release(TManagerFrame{}, 4, false);
    handOff.Reset();
    EXPECT_FALSE(handOff.IsReleased());
    EXPECT_EQ(handOff.Claim(false), -1);
    handOff.Join();
}

} // namespace
