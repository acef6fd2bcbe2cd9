// Level 6's sawmill crane seen through its own orbit camera (CraneViewRun.h):
// the camera stands clear of the sawmill beside the crane, so hiding the
// crane changes a good part of the frame, around its middle too; a camera
// in the roof or behind the hall would see the same frame either way. The
// jib's tip and the grapple are in the picture.
#include "CraneViewRun.h"

#include "game/logic/TGameLogicManager.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A pixel differs when a channel moved by more than this (rasterisers
// round edges, and the scene moves a little between the reads).
constexpr int CraneViewTolerance = 24;

bool Differs(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
            CraneViewTolerance)
            return true;
    return false;
}

// The share of the pixels in the rectangle [x0, x1) x [y0, y1), as parts of
// the frame's width and height, that differ between the two frames.
double DifferingShare(const TCraneViewRun& run, double x0, double y0, double x1, double y1)
{
    int count = 0, differing = 0;
    for (int y = static_cast<int>(y0 * run.height); y < static_cast<int>(y1 * run.height); ++y)
        for (int x = static_cast<int>(x0 * run.width); x < static_cast<int>(x1 * run.width); ++x)
        {
            const size_t at = static_cast<size_t>(y) * run.width + x;
            differing += Differs(run.frame[at], run.frameWithoutCrane[at]) ? 1 : 0;
            ++count;
        }
    return count ? static_cast<double>(differing) / count : 0.0;
}

TEST(CraneViewInProgramTest, TheSawmillCranesCameraInLevelSixSeesTheCrane)
{
    const TCraneViewRun& run = RunCraneView();
    ASSERT_EQ(run.result, 0) << run.log;
    ASSERT_TRUE(run.levelRunning) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.activeMachine, TGameLogicManager::MachineSawmillCrane);
    EXPECT_EQ(run.cameraName, "SawmillCrane_Orbit_Camera");
    ASSERT_GT(run.width, 0) << "stopped at step " << run.lastStep;
    ASSERT_EQ(run.frame.size(), run.frameWithoutCrane.size());
    ASSERT_EQ(run.frame.size(), static_cast<size_t>(run.width) * run.height);
    // The crane covers a fiftieth of the frame at least, and a tenth of
    // its middle ninth.
    EXPECT_GT(DifferingShare(run, 0.0, 0.0, 1.0, 1.0), 0.02);
    EXPECT_GT(DifferingShare(run, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3), 0.1);
    // The boom's top, the jib's tip and the grapple under it stand in the
    // picture, in front of the camera, the crane's top clear of the
    // screen's top edge.
    for (const float* at : {run.boomTopOnScreen, run.tipOnScreen, run.grappleOnScreen})
    {
        EXPECT_GT(at[0], 0.0f);
        EXPECT_LT(at[0], static_cast<float>(run.width));
        EXPECT_GT(at[1], 0.0f);
        EXPECT_LT(at[1], static_cast<float>(run.height));
        EXPECT_LT(at[2], 1.0f);
    }
    EXPECT_GT(run.boomTopOnScreen[1], 0.1f * static_cast<float>(run.height));
}

} // namespace
