// The crane's control lines (CraneOverlayRun.h): info.crane draws them over
// the crane's view at (400, 100) and below; over the main menu nothing is
// drawn there, though the crane is still the active one and info.crane on.
#include "CraneOverlayRun.h"

#include "game/logic/TGameLogicManager.h"

#include <gtest/gtest.h>

namespace {

// The overlay's four lines start 400 pixels in, from 100 down by 20 a line;
// the rectangle looked at leaves out their first few characters, where the
// mouse cursor rests (the window's middle) over the menu and the game.
constexpr int CraneOverlayLeft = 430;
constexpr int CraneOverlayTop = 90;
constexpr int CraneOverlayBottom = 190;
// The lines are white: every channel at least this in their strokes.
constexpr int CraneOverlayWhite = 235;

bool IsWhite(uint32_t pixel)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (static_cast<int>((pixel >> shift) & 0xFF) < CraneOverlayWhite)
            return false;
    return true;
}

// The pixels of the overlay's rectangle white in the frame and not in the
// frame it is compared with.
int NewWhitePixels(const TCraneOverlayRun& run, const std::vector<uint32_t>& frame,
                   const std::vector<uint32_t>& before)
{
    int count = 0;
    for (int y = CraneOverlayTop; y < CraneOverlayBottom && y < run.height; ++y)
        for (int x = CraneOverlayLeft; x < run.width; ++x)
        {
            const size_t at = static_cast<size_t>(y) * run.width + x;
            count += IsWhite(frame[at]) && !IsWhite(before[at]) ? 1 : 0;
        }
    return count;
}

TEST(CraneOverlayInProgramTest, InfoCraneShowsTheLinesInTheCraneAndTheMainMenuHoldsNoneOfThem)
{
    const TCraneOverlayRun& run = RunCraneOverlay();
    ASSERT_EQ(run.result, 0);
    ASSERT_TRUE(run.levelRunning) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.activeMachine, TGameLogicManager::MachineSawmillCrane);
    ASSERT_FALSE(run.menuAfter.empty()) << "stopped at step " << run.lastStep;
    EXPECT_TRUE(run.menuShownAtLastRead);
    const size_t size = static_cast<size_t>(run.width) * run.height;
    for (const std::vector<uint32_t>* frame :
         {&run.menuBefore, &run.craneWithoutOverlay, &run.craneWithOverlay, &run.menuAfter})
        ASSERT_EQ(frame->size(), size);
    // Four lines of some 20 characters: a few hundred white pixels at least.
    EXPECT_GT(NewWhitePixels(run, run.craneWithOverlay, run.craneWithoutOverlay), 200);
    EXPECT_EQ(NewWhitePixels(run, run.menuAfter, run.menuBefore), 0);
}

} // namespace
