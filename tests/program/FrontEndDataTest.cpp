// The shipped front-end data in the program's run (InProcessRun.h): what the
// user script found in the managers once menu.data was loaded with ui.data
// associated, and the frame it drew a sample of it into (FrontEndProbe.h).
#include "FrontEndProbe.h"
#include "InProcessRun.h"
#include "TUserScript.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

const TFrontEndProbe& Probe()
{
    const TInProcessRun& run = RunProgram();
    EXPECT_EQ(run.result, 0);
    EXPECT_TRUE(UserScript().frontEnd.probed) << "frames run: " << UserScript().frame;
    return UserScript().frontEnd;
}

struct TRgb
{
    int r, g, b;
};

TRgb FrontEndPixel(const TFrontEndProbe& probe, int x, int y)
{
    const uint32_t argb = probe.pixels[static_cast<size_t>(y) * probe.width + x];
    return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
            static_cast<int>(argb & 0xFF)};
}

int Light(const TRgb& pixel) { return pixel.r + pixel.g + pixel.b; }

TEST(FrontEndDataTest, TheSixFontsAreSetAndMeasureByTheirSize)
{
    const TFrontEndProbe& probe = Probe();
    ASSERT_EQ(probe.fonts.size(), FrontEndFontNames().size());
    for (const TFrontEndFont& font : probe.fonts)
    {
        EXPECT_TRUE(font.found) << font.name;
        EXPECT_TRUE(font.current) << font.name;
        // The size asked for is the line height.
        EXPECT_FLOAT_EQ(font.height20, 20.0f) << font.name;
        EXPECT_GT(font.level18, 20.0f) << font.name;
        EXPECT_GT(font.level30, font.level18 * 1.4f) << font.name;
    }
    EXPECT_TRUE(LogTexts(RunProgram(), "undeclared font").empty());
}

TEST(FrontEndDataTest, TheShadowFontDrawsDarkBelowAndRightOfItsLightPixels)
{
    const TFrontEndProbe& probe = Probe();
    ASSERT_TRUE(probe.read);
    ASSERT_GT(probe.width, 900);
    const int background = Light(FrontEndPixel(probe, 1000, 160));
    EXPECT_LT(background, 500);
    // Clearly light pixels are the fill's, clearly dark ones the shadow's:
    // a copy of the fill two pixels down and right, which the fill drawn
    // over it leaves light where they overlap.
    int light = 0, dark = 0, darkBelowRight = 0, darkAboveLeft = 0;
    const int top = static_cast<int>(FrontEndSample::TextY) - 10, left = static_cast<int>(FrontEndSample::TextX) - 4;
    for (int y = top; y < top + 40; ++y)
        for (int x = left; x < left + 80; ++x)
        {
            const int here = Light(FrontEndPixel(probe, x, y));
            if (here > background + 300)
                ++light;
            else if (here < background - 150)
            {
                ++dark;
                if (Light(FrontEndPixel(probe, x - 2, y - 2)) > background + 300)
                    ++darkBelowRight;
                if (Light(FrontEndPixel(probe, x + 2, y + 2)) > background + 300)
                    ++darkAboveLeft;
            }
        }
    EXPECT_GT(light, 20);
    EXPECT_GT(dark, 10);
    EXPECT_GE(darkBelowRight, dark * 9 / 10);
    EXPECT_EQ(darkAboveLeft, 0);
}

TEST(FrontEndDataTest, TheMouseCursorClicksWithTheLeftButtonAndTheMenuActionsAreBound)
{
    const TFrontEndProbe& probe = Probe();
    EXPECT_TRUE(probe.mouse);
    EXPECT_TRUE(probe.uiMouse);
    EXPECT_EQ(probe.mouseClick, "mouseclick");
    EXPECT_EQ(probe.mouseClickInput, "mbLeftButton/");
    EXPECT_TRUE(probe.missingActions.empty()) << probe.missingActions.front();
    const std::map<std::string, std::string> binds = {
        {"menuup", "Up/"},      {"menudown", "Down/"}, {"menuselect", "Enter/NumPadEnter"},
        {"helptoggle", "F1/"},  {"find", "F3/"},       {"mpchattoggle", "T/"}};
    EXPECT_EQ(probe.bound, binds);
    EXPECT_TRUE(LogTexts(RunProgram(), "undeclared action").empty());
}

} // namespace
