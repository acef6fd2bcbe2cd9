// The console on the program's frame, in the run of the shipped start-up
// script (InProcessRun.h): the console must open on the key left of 1, run
// "version", and show its panel, the output line and the caret; the chain's
// last copy must put every edge row and column in its place; the batched
// lines must show; and the device must go with nothing of it left
// unreleased.
#include "InProcessRun.h"
#include "TUserScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct TPixel
{
    int r, g, b;
};

TPixel At(const TUserScript& script, int x, int y)
{
    const uint32_t argb = script.pixels[static_cast<size_t>(y) * script.frameWidth + x];
    return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
            static_cast<int>(argb & 0xFF)};
}

int Brightness(const TPixel& pixel) { return pixel.r + pixel.g + pixel.b; }

TEST(ConsoleOnScreenTest, TheToggleKeyOpensTheConsoleAndVersionShowsOnTheFrame)
{
    ASSERT_EQ(RunProgram().result, 0);
    ASSERT_GE(UserScript().step, TUserScript::StepClick) << "frames run: " << UserScript().frame;
    ASSERT_GE(UserScript().lines.size(), 2u);
    EXPECT_EQ(UserScript().lines[0], "version 0.99.15");
    EXPECT_EQ(UserScript().lines[1], "^Gversion");
    ASSERT_TRUE(UserScript().readBack);

    // The panel fills the lower left 600 x 600 of the frame; its input line
    // lies 441 below its top, the newest output line 37 above that.
    const int top = UserScript().frameHeight - 600;
    ASSERT_GE(top, 0);
    ASSERT_GT(UserScript().frameWidth, 640);
    const int input = top + 441;

    // Panel: inside it, away from any text, the frame differs from the
    // screen beside it on the same row.
    const TPixel panel = At(UserScript(), 300, top + 300);
    const TPixel beside = At(UserScript(), 620, top + 300);
    EXPECT_NE(Brightness(panel), Brightness(beside));
    EXPECT_EQ(Brightness(panel), Brightness(At(UserScript(), 500, top + 150)));

    // Text: "version 0.99.15" in the light colour of output lines.
    int lit = 0;
    for (int y = input - 37; y < input - 13; ++y)
        for (int x = 22; x < 200; ++x)
            if (Brightness(At(UserScript(), x, y)) > Brightness(panel) + 200)
                ++lit;
    EXPECT_GT(lit, 60);

    // Caret: the empty input line puts it at the line's left edge.
    const TPixel caret = At(UserScript(), 27, input + 11);
    EXPECT_GT(Brightness(caret), Brightness(panel) + 300);
    EXPECT_LT(Brightness(At(UserScript(), 45, input + 11)), Brightness(panel) + 100);
}

// The frame's end copies the chain's last target over the back buffer: each
// edge lands on its own row or column, and its neighbour inside keeps what
// lay there (no shift by a pixel, nothing wrapped round from the far edge).
TEST(ConsoleOnScreenTest, TheChainsLastCopyPutsEveryEdgeRowAndColumnInPlace)
{
    ASSERT_EQ(RunProgram().result, 0);
    ASSERT_TRUE(UserScript().readBack);
    ASSERT_TRUE(UserScript().readBackEdges) << "the frame read back did not pass through the post chain";
    const int width = UserScript().frameWidth;
    const int height = UserScript().frameHeight;
    ASSERT_EQ(UserScript().apertureWidth, static_cast<float>(width));
    ASSERT_EQ(UserScript().apertureHeight, static_cast<float>(height));

    // The caret's colour in the engine data, 0xE0E8F0, through each tint.
    const TPixel red{0xE0, 0, 0}, green{0, 0xE8, 0}, blue{0, 0, 0xF0}, yellow{0xE0, 0xE8, 0};
    const auto is = [](const TPixel& pixel, const TPixel& expected) {
        return pixel.r == expected.r && pixel.g == expected.g && pixel.b == expected.b;
    };
    // Rows, away from the corners where the columns cross them.
    std::vector<int> misplacedRows;
    for (int x = 1; x < width - 1; ++x)
    {
        if (!is(At(UserScript(), x, 0), red) || is(At(UserScript(), x, 1), red) || !is(At(UserScript(), x, height - 1), green) ||
            is(At(UserScript(), x, height - 2), green))
            misplacedRows.push_back(x);
    }
    EXPECT_EQ(misplacedRows, std::vector<int>{}) << "at these columns the top or bottom row is out of place";
    std::vector<int> misplacedColumns;
    for (int y = 0; y < height; ++y)
    {
        if (!is(At(UserScript(), 0, y), blue) || is(At(UserScript(), 1, y), blue) || !is(At(UserScript(), width - 1, y), yellow) ||
            is(At(UserScript(), width - 2, y), yellow))
            misplacedColumns.push_back(y);
    }
    EXPECT_EQ(misplacedColumns, std::vector<int>{}) << "on these rows the left or right column is out of place";
}

// The canvas's line batch draws on the frame after the engine data's load,
// which unloaded the cluster before it and released every resource: each
// edge of the rectangle and the line across it shows along its length, and
// nothing of their colour lies between or beside them.
TEST(ConsoleOnScreenTest, BatchedLinesDrawnAfterTheEngineDataLoadShowOnTheFrame)
{
    ASSERT_EQ(RunProgram().result, 0);
    ASSERT_TRUE(UserScript().readBack);
    ASSERT_TRUE(UserScript().readBackEdges) << "the frame read back did not have the shapes drawn";
    using Script = TUserScript;
    const int left = static_cast<int>(Script::ShapeLeft);
    const int top = static_cast<int>(Script::ShapeTop);
    const int right = static_cast<int>(Script::ShapeRight);
    const int bottom = static_cast<int>(Script::ShapeBottom);
    const int middle = static_cast<int>(Script::ShapeLineY);
    ASSERT_LT(right + 5, UserScript().frameWidth);
    ASSERT_LT(bottom + 1, UserScript().frameHeight - 600) << "the shapes would lie under the console's panel";

    const auto channel = [](float value) { return static_cast<int>(std::lround(value * 255.0f)); };
    const TPixel shape{channel(Script::ShapeColor.r), channel(Script::ShapeColor.g), channel(Script::ShapeColor.b)};
    // Whether a pixel of the shapes' colour lies within one pixel of (x, y).
    const auto near = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const TPixel pixel = At(UserScript(), x + dx, y + dy);
                if (pixel.r == shape.r && pixel.g == shape.g && pixel.b == shape.b)
                    return true;
            }
        return false;
    };
    std::vector<int> gapsAcross;
    for (int x = left + 2; x <= right - 2; ++x)
        if (!near(x, top) || !near(x, middle) || !near(x, bottom) || near(x, (top + middle) / 2) ||
            near(x, (middle + bottom) / 2))
            gapsAcross.push_back(x);
    EXPECT_EQ(gapsAcross, std::vector<int>{}) << "at these columns a horizontal line is missing or misplaced";
    std::vector<int> gapsDown;
    for (int y = top + 2; y <= bottom - 2; ++y)
    {
        const bool inside = std::abs(y - middle) > 2 && near((left + right) / 2, y);
        if (!near(left, y) || !near(right, y) || near(left - 4, y) || near(right + 4, y) || inside)
            gapsDown.push_back(y);
    }
    EXPECT_EQ(gapsDown, std::vector<int>{}) << "on these rows a side of the rectangle is missing or misplaced";
}

// Every manager lets go of its device objects before the device goes.
TEST(ConsoleOnScreenTest, TheDeviceGoesWithNothingOfItUnreleased)
{
    const TInProcessRun& run = RunProgram();
    ASSERT_EQ(run.result, 0);
    // The run drew text and images, so fonts and textures were made.
    ASSERT_TRUE(UserScript().readBack);
    EXPECT_NE(run.log.find("managers finalized"), std::string::npos);
    const size_t error = run.log.find("TDxDeviceInt::ReleaseDevice(): error: ");
    const std::string line = error == std::string::npos ? "" : run.log.substr(error, run.log.find('\n', error) - error);
    EXPECT_EQ(line, "");
}

} // namespace
