// Level 6's cranes turned, reached out and their grapples let down
// (CraneHangRun.h): each grapple comes to rest hanging from the jib's tip,
// under it, wherever it met the ground, the trailer or the logs.
#include "CraneHangRun.h"

#include "game/logic/TGameLogicManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The rope holds the grapple under the tip; the forks meeting what lies
// below may tip it a little.
constexpr float CraneHangAside = 0.25f;

TEST(CraneHangProgramTest, ALoweredGrappleHangsUnderTheJibsTip)
{
    const TCraneHangRun& run = RunCraneHang();
    ASSERT_EQ(run.result, 0) << run.log;
    ASSERT_TRUE(run.levelRunning) << "stopped at step " << run.lastStep;
    const int machines[2] = {TGameLogicManager::MachineSawmillCrane, TGameLogicManager::MachineTruckCrane};
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_EQ(run.machine[k], machines[k]) << "stopped at step " << run.lastStep;
        EXPECT_GE(run.aside[k], 0.0f) << k << ": never at rest; stopped at step " << run.lastStep;
        EXPECT_LT(run.aside[k], CraneHangAside) << k;
        EXPECT_GT(run.below[k], 1.0f) << k;
        EXPECT_GE(run.springval[k], TCraneHangRun::LowerBy - 0.5f) << k;
        EXPECT_GT(std::fabs(run.turned[k]), 10.0f) << k;
    }
}

} // namespace
