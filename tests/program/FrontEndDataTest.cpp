// The shipped front-end data in the program's run (InProcessRun.h): what the
// user script found in the managers once menu.data was loaded with ui.data
// associated, and the frame it drew a sample of it into (FrontEndProbe.h).
#include "FrontEndProbe.h"
#include "InProcessRun.h"
#include "TUserScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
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
        {"menuup", "Up/"},      {"menudown", "Down/"}, {"menuleft", "Left/"},
        {"menuright", "Right/"}, {"menuselect", "Enter/NumPadEnter"},
        {"helptoggle", "F1/"},  {"find", "F3/"},       {"mpchattoggle", "T/"}};
    EXPECT_EQ(probe.bound, binds);
    EXPECT_TRUE(LogTexts(RunProgram(), "undeclared action").empty());
}

TEST(FrontEndDataTest, EveryTextureStandsAtItsRecipesSize)
{
    const TFrontEndProbe& probe = Probe();
    std::vector<std::string> recipes;
    std::ifstream source(std::string(QUELLARY_CONTENT_ROOT) + "/ui/textures.txt");
    for (std::string line; std::getline(source, line);)
    {
        std::istringstream words(line);
        std::string keyword, name, width, height;
        if (words >> keyword >> name >> width >> height && keyword == "texture")
            recipes.push_back(name + " " + width + " " + height);
    }
    EXPECT_EQ(probe.textures, recipes);
    // The pictures the front end's screens name, the menu's background at
    // the menus' virtual resolution among them.
    for (const char* name :
         {"ui.darken", "ui.darken.80", "ui.black", "ui.window", "ui.window.big", "ui.window.medium", "ui.credits",
          "ui.grid.selection", "ui.handbrake", "ui.jointlock", "ui.autocenter", "ui.helpscreen.English",
          "ui.helpscreen.Deutsch", "ui.helpscreen.Slovensko", "icon.Smrekca", "icon.Log", "icon.Chip", "icon.Urca",
          "radar.bg", "radar.fg", "fellerradar.bg", "fellerradar.fg", "fellerhand.fg", "fellerheight.bg",
          "tutorial.bg"})
    {
        const std::string prefix = std::string(name) + " ";
        EXPECT_NE(std::find_if(probe.textures.begin(), probe.textures.end(),
                               [&](const std::string& texture) { return texture.rfind(prefix, 0) == 0; }),
                  probe.textures.end())
            << name;
    }
    EXPECT_NE(std::find(probe.textures.begin(), probe.textures.end(), "menu.background 1920 1200"),
              probe.textures.end());
}

TEST(FrontEndDataTest, EveryIconAndStyleIsFoundWithoutAnErrorLine)
{
    const TFrontEndProbe& probe = Probe();
    EXPECT_TRUE(probe.missingIcons.empty()) << probe.missingIcons.front();
    EXPECT_TRUE(probe.missingStyles.empty()) << probe.missingStyles.front();
    EXPECT_TRUE(LogTexts(RunProgram(), "undefined icon").empty());
    EXPECT_TRUE(LogTexts(RunProgram(), "undefined style").empty());
    EXPECT_FALSE(LogTexts(RunProgram(), "TResourceManager::LoadRepository(): 'menu.data'").empty());
}

TEST(FrontEndDataTest, TheThreeLanguagesSwitchAndHoldEveryEnglishText)
{
    const TFrontEndProbe& probe = Probe();
    EXPECT_GT(probe.englishIds, 100);
    for (const char* language : {"English", "Deutsch", "Slovensko"})
    {
        ASSERT_EQ(probe.switched.count(language), 1u) << language;
        EXPECT_EQ(probe.switched.at(language), language);
        EXPECT_EQ(probe.missingTexts.count(language), 0u) << language << ": " << probe.missingTexts.at(language)[0];
        // One conversion, the count of chips.
        const std::string& progress = probe.chipProgress.at(language);
        const size_t first = progress.find('%');
        ASSERT_NE(first, std::string::npos) << language;
        EXPECT_EQ(progress.compare(first, 2, "%d"), 0) << progress;
        EXPECT_EQ(progress.find('%', first + 1), std::string::npos) << progress;
    }
}

TEST(FrontEndDataTest, TheWoodPlankDrawsItsRecipesColours)
{
    const TFrontEndProbe& probe = Probe();
    ASSERT_TRUE(probe.read);
    using namespace FrontEndSample;
    // Frame 0 of ui.wood.1: a one-pixel border of 0x201408 round 0xC8A070,
    // in the rows whose middles lie half a row inside the rectangle.
    const struct
    {
        float x, y;
        TRgb colour;
    } expected[] = {{(PlankLeft + PlankRight) / 2, (PlankTop + PlankBottom) / 2, {0xC8, 0xA0, 0x70}},
                    {PlankLeft + 10, PlankTop + 5, {0xC8, 0xA0, 0x70}},
                    {(PlankLeft + PlankRight) / 2, PlankTop + 0.5f, {0x20, 0x14, 0x08}},
                    {(PlankLeft + PlankRight) / 2, PlankBottom - 0.5f, {0x20, 0x14, 0x08}},
                    {PlankLeft, (PlankTop + PlankBottom) / 2, {0x20, 0x14, 0x08}}};
    for (const auto& point : expected)
    {
        const TRgb drawn = FrontEndPixel(probe, static_cast<int>(point.x), static_cast<int>(point.y));
        EXPECT_NEAR(drawn.r, point.colour.r, 3) << point.x << "," << point.y;
        EXPECT_NEAR(drawn.g, point.colour.g, 3) << point.x << "," << point.y;
        EXPECT_NEAR(drawn.b, point.colour.b, 3) << point.x << "," << point.y;
    }
}

// A check box is lit in the middle exactly while it is checked, dark like
// the windows behind it otherwise: also under the cursor, and while the
// pulse of the click that changed it runs.
TEST(FrontEndDataTest, ACheckBoxIsLitInTheMiddleWhileCheckedAndOnlyThen)
{
    const TFrontEndProbe& probe = Probe();
    ASSERT_TRUE(probe.read);
    using namespace FrontEndSample;
    const int top = static_cast<int>(CheckBoxTop + CheckBoxSize / 2);
    float left = CheckBoxLeft;
    for (const TCheckBoxSample& sample : CheckBoxes)
    {
        const TRgb middle = FrontEndPixel(probe, static_cast<int>(left + CheckBoxSize / 2), top);
        if (sample.checked)
            EXPECT_GT(Light(middle), 3 * 0xA0) << sample.name;
        else
            EXPECT_LT(Light(middle), 3 * 0x40) << sample.name;
        left += CheckBoxStep;
    }
}

TEST(FrontEndDataTest, TheMenuBackgroundDrawsItsForestAtAnEighthOfItsSize)
{
    const TFrontEndProbe& probe = Probe();
    ASSERT_TRUE(probe.read);
    using namespace FrontEndSample;
    ASSERT_GE(probe.width, static_cast<int>(BackgroundRight));
    ASSERT_GE(probe.height, static_cast<int>(BackgroundBottom));
    // The sky's green high up on the left, the glow lighter on the right of
    // the same height, the near trees darker still at the foot.
    const int left = static_cast<int>(BackgroundLeft), top = static_cast<int>(BackgroundTop);
    const TRgb sky = FrontEndPixel(probe, left + 20, top + 10);
    EXPECT_GT(sky.g, sky.r);
    EXPECT_GT(sky.g, sky.b);
    EXPECT_LT(Light(sky), Light(FrontEndPixel(probe, 1000, 160)));
    const TRgb glow = FrontEndPixel(probe, left + 182, top + 75);
    EXPECT_GT(Light(glow), Light(sky) + 60);
    const TRgb foot = FrontEndPixel(probe, left + 120, static_cast<int>(BackgroundBottom) - 2);
    EXPECT_LT(Light(foot), Light(sky));
    EXPECT_TRUE(LogTexts(RunProgram(), "TDxTexture::OnResourceLoad(): error").empty());
}

} // namespace
