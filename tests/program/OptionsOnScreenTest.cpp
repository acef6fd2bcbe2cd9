// The options on the program's frame, in the run of the shipped start-up
// script (InProcessRun.h, TOptionsScript.h): the keys open "Options" and its
// audio window, whose sliders are on screen, and a click on an arrow moves
// the volume.
#include "InProcessRun.h"
#include "ProgramRun.h"
#include "TUserScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

const TOptionsScript& Options()
{
    return UserScript().menu.options;
}

} // namespace

TEST(OptionsOnScreenTest, TheKeysOpenOptionsAndItsAudioWindow)
{
    ASSERT_EQ(RunProgram().result, 0);
    EXPECT_TRUE(Options().optionsOpened);
    EXPECT_TRUE(Options().audioOpened);
    EXPECT_TRUE(Options().closedByEscape);
}

// Each slider lies in the frame and shows more than one shade (the arrows,
// the bar and its fill).
TEST(OptionsOnScreenTest, TheAudioWindowShowsItsFourSliders)
{
    ASSERT_EQ(RunProgram().result, 0);
    const TOptionsScript& options = Options();
    ASSERT_TRUE(options.audioOpened);
    ASSERT_EQ(options.sliderRects.size(), 4u);
    for (const std::vector<int>& rect : options.sliderRects)
    {
        ASSERT_GE(rect[0], 0);
        ASSERT_GE(rect[1], 0);
        ASSERT_LE(rect[2], options.width);
        ASSERT_LE(rect[3], options.height);
        ASSERT_GT(rect[2] - rect[0], 100);
        uint32_t darkest = 0xFFFFFFFFu, brightest = 0;
        for (int y = rect[1]; y < rect[3]; ++y)
            for (int x = rect[0]; x < rect[2]; ++x)
            {
                const uint32_t pixel = options.audioPixels[static_cast<size_t>(y) * options.width + x] & 0xFFFFFFu;
                const uint32_t sum = (pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF);
                darkest = std::min(darkest, sum);
                brightest = std::max(brightest, sum);
            }
        EXPECT_GT(brightest - darkest, 90u);
    }
}

TEST(OptionsOnScreenTest, ClicksOnTheTotalVolumesArrowsLowerAndRaiseTheVolumeByOne)
{
    ASSERT_EQ(RunProgram().result, 0);
    ASSERT_TRUE(Options().audioOpened);
    EXPECT_FLOAT_EQ(Options().volumeBefore, Options().volumeShown - 1.0f);
    EXPECT_FLOAT_EQ(Options().volumeAfter, Options().volumeBefore + 1.0f);
}

// Leaving the audio window keeps its volumes: the program started again in
// the run's folder reads them back from what it saved. Its start-up script,
// in place of the main loop, saves the variables under a name of its own.
TEST(OptionsOnScreenTest, TheAudioWindowsVolumesSurviveARestart)
{
    const TInProcessRun& run = RunProgram();
    ASSERT_EQ(run.result, 0);
    ASSERT_TRUE(Options().closedByEscape);
    // One below the shipped settings' 4.
    ASSERT_FLOAT_EQ(Options().musicLowered, 3.0f);

    const std::filesystem::path script = run.folder / "system/system.qcom";
    std::string text = ReadWholeFile(script);
    const std::string loop = "device.run\n";
    const size_t at = text.find(loop);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, loop.size(), "set command.save.variables \"restarted\"\ncommand.save\n");
    std::ofstream(script, std::ios::trunc) << text;
    const TProgramRun second = WaitProgram(
        StartProgram(TIMBERFALL_PATH, run.folder, (run.folder / "tmp").string(), {},
                     {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                      "XDG_CONFIG_HOME=" + (run.folder / "config").string(),
                      "XDG_DOCUMENTS_DIR=" + (run.folder / "documents").string()}),
        run.folder);
    ASSERT_EQ(second.exitCode, 0) << second.errors;
    std::string saved;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(run.folder))
        if (entry.path().filename() == "restarted.qcom")
            saved = ReadWholeFile(entry.path());
    EXPECT_NE(saved.find("set device.audio.musicvolume 3.000000"), std::string::npos) << saved;
    EXPECT_NE(saved.find("set device.audio.mainvolume 10.000000"), std::string::npos) << saved;
}
