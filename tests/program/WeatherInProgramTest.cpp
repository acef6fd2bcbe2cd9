// Level 5 started from "New game" as a player starts it (WeatherRun.h): its
// distance haze tints the far ground by the haze colour; its weather cycle
// turns to rain, whose drops are drawn over the frame of the clouds before
// it and whose sound the sound player plays; in the sawmill's hall, a roofed
// area, no drop is drawn; and its heath, whose materials carry the
// vegetation's texture in slot 9, draws without an error line.
#include "FramePixels.h"
#include "WeatherRun.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::vector<std::string> ErrorLines(const std::string& log)
{
    std::vector<std::string> errors;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Add( 90 ,", 0) == 0 || line.rfind("Add( 100 ,", 0) == 0)
            errors.push_back(line);
    return errors;
}

int Channel(uint32_t pixel, int k)
{
    return static_cast<int>((pixel >> (16 - 8 * k)) & 0xFF);
}

TEST(WeatherInProgramTest, TheLevelRunsWithItsHeathWithoutAnErrorLine)
{
    const TWeatherRun& run = RunWeather();
    ASSERT_EQ(run.result, 0) << run.log;
    EXPECT_TRUE(run.levelRunning) << "stopped at step " << run.lastStep;
    EXPECT_EQ(ErrorLines(run.log), std::vector<std::string>{});
}

TEST(WeatherInProgramTest, TheHazeTintsTheDistantGroundByItsColour)
{
    const TWeatherRun& run = RunWeather();
    ASSERT_FALSE(run.hazeOn.empty()) << "stopped at step " << run.lastStep;
    ASSERT_EQ(run.hazeOn.size(), run.hazeOff.size());
    // Per row, how far the haze moved the pixels towards its colour (0 none,
    // 1 all the way), over the pixels whose colour lies clearly off it.
    std::vector<double> amount(static_cast<size_t>(run.height), 0.0);
    std::vector<int> counted(static_cast<size_t>(run.height), 0);
    int changed = 0, towards = 0;
    for (size_t i = 0; i < run.hazeOn.size(); ++i)
    {
        const uint32_t on = run.hazeOn[i], off = run.hazeOff[i];
        if (FramePixels::Difference(on, off) <= 6)
            continue;
        ++changed;
        double moved = 0.0, away = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            const double gap = run.hazeColor[k] - Channel(off, k);
            moved += (Channel(on, k) - Channel(off, k)) * gap;
            away += gap * gap;
        }
        towards += moved > 0.0;
        if (away > 40.0 * 40.0)
        {
            amount[i / static_cast<size_t>(run.width)] += moved / away;
            ++counted[i / static_cast<size_t>(run.width)];
        }
    }
    // Drawn geometry takes the haze; the pixels it changes go its way.
    EXPECT_GT(changed, static_cast<int>(run.hazeOn.size() / 5));
    EXPECT_GT(towards, changed * 95 / 100);
    // The camera looks down on the ground before it: the farther rows, higher
    // on the screen, take more of the haze than the nearest.
    double far = 0.0, near = 0.0;
    int farRows = 0, nearRows = 0;
    for (int row = 0; row < run.height; ++row)
    {
        if (counted[static_cast<size_t>(row)] < run.width / 4)
            continue;
        const double mean = amount[static_cast<size_t>(row)] / counted[static_cast<size_t>(row)];
        if (farRows < 20)
            far += mean, ++farRows;
        if (row >= run.height * 9 / 10)
            near += mean, ++nearRows;
    }
    ASSERT_GT(farRows, 0);
    ASSERT_GT(nearRows, 0);
    EXPECT_GT(far / farRows, near / nearRows * 1.5);
}

TEST(WeatherInProgramTest, OnceTheCycleTurnsToRainDropsAreDrawnAndTheRainIsHeard)
{
    const TWeatherRun& run = RunWeather();
    EXPECT_EQ(run.cloudState, 1) << "stopped at step " << run.lastStep;
    EXPECT_EQ(run.rainState, 3) << "stopped at step " << run.lastStep;
    EXPECT_FLOAT_EQ(run.rainIntensity, 12.0f);
    EXPECT_FALSE(run.rainSoundBeforeRain);
    EXPECT_TRUE(run.rainSoundPlaying);
    ASSERT_FALSE(run.rainOpen.empty());
    ASSERT_EQ(run.rainOpen.size(), run.dryOpen.size());
    // Pale streaks over the picture, against the same light without the
    // weather drawn: many pixels got lighter, few darker.
    int lighter = 0, darker = 0;
    for (size_t i = 0; i < run.rainOpen.size(); ++i)
    {
        if (FramePixels::Difference(run.rainOpen[i], run.dryOpen[i]) <= 24)
            continue;
        int sum = 0;
        for (int k = 0; k < 3; ++k)
            sum += Channel(run.rainOpen[i], k) - Channel(run.dryOpen[i], k);
        (sum > 0 ? lighter : darker) += 1;
    }
    EXPECT_GT(lighter, static_cast<int>(run.rainOpen.size() / 100));
    EXPECT_GT(lighter, darker * 4);
}

TEST(WeatherInProgramTest, UnderTheSawmillsRoofNoDropIsDrawn)
{
    const TWeatherRun& run = RunWeather();
    EXPECT_TRUE(run.spectatorUnderRoof);
    ASSERT_FALSE(run.dryRoof.empty()) << "stopped at step " << run.lastStep;
    ASSERT_EQ(run.rainRoof.size(), run.dryRoof.size());
    // The hall is drawn, and the rain changes nothing in it against the same
    // light without the weather drawn (a few pixels at most, where the
    // game's hundredths of a second between the frames moved something;
    // drops in the open change a hundredth of the frame).
    EXPECT_GT(FramePixels::Changed(run.cloudRoof, run.cloudOpen), static_cast<int>(run.cloudRoof.size() / 10));
    EXPECT_LT(FramePixels::Changed(run.rainRoof, run.dryRoof), static_cast<int>(run.rainRoof.size() / 2000));
}

} // namespace
