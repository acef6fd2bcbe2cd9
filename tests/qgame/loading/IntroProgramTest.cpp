// The built program with the shipped start-up script and data: the intro
// plays, the main repository loads under the LOADING screen, and the program
// ends cleanly.
#include "EnvironmentOverride.h"
#include "ProgramRun.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(IntroProgramTest, TheShippedStartPlaysTheIntroThenUploadsUnderTheLoadingScreen)
{
    TemporaryFolder run;
    // The program runs on a copy in a temporary folder, so what it writes, such as the log read
    // below, stays out of the shipped data.
    fs::copy(fs::path(QUELLARY_DATA_PATH) / "system", run.Path() / "system", fs::copy_options::recursive);
    for (const char* data : {"ui.data", "menu.data", "intro.data"})
        fs::copy_file(fs::path(QUELLARY_DATA_PATH) / data, run.Path() / data);
    for (const char* sub : {"tmp", "config", "documents"})
        fs::create_directory(run.Path() / sub);
    // The offscreen and dummy drivers of SDL let the program run on a machine without a display or
    // a sound device. All four overrides are in place before the program starts, because a process
    // receives its environment at its start.
    EnvironmentOverride driver("SDL_VIDEODRIVER", "offscreen");
    EnvironmentOverride audio("SDL_AUDIODRIVER", "dummy");
    EnvironmentOverride configuration("XDG_CONFIG_HOME", (run.Path() / "config").string());
    EnvironmentOverride documents("XDG_DOCUMENTS_DIR", (run.Path() / "documents").string());
    const TProgramRun ended = RunProgramUntilLogged(TIMBERFALL_PATH, run.Path(), (run.Path() / "tmp").string(),
                                                    "TCommandProgram::_Execute(): command 'intro.load'");
    EXPECT_EQ(ended.exitCode, 0) << ended.errors;

    const std::string log = ReadWholeFile(run.Path() / "system.log.js");
    // Finds the first occurrence in the whole log; checks that depend on order call log.find()
    // with a starting position instead.
    auto at = [&](const std::string& text) { return log.find(text); };
    EXPECT_NE(at("TIntroLoading::Initialize(): initialize"), std::string::npos);
    // The intro's thread, then the LOADING screen's, each started and ended.
    const size_t intro = at("TWinThread::Start(): thread 'Loading'");
    ASSERT_NE(intro, std::string::npos);
    // Starting one character past the first match skips that match, so this finds the second
    // thread's start.
    const size_t screen = log.find("TWinThread::Start(): thread 'Loading'", intro + 1);
    ASSERT_NE(screen, std::string::npos);
    EXPECT_NE(log.find("TThread::__Stopped(): thread 'Loading'", screen), std::string::npos);
    // Each search begins where the last one matched, so the lines must appear in this order and
    // after the second thread's start. The first text matches any resource count, since the number
    // varies with the data.
    size_t previous = screen;
    for (const char* line : {"uploading ", "loading 1", "loading 2", "loading 3", "loading 4", "loading 5",
                             "loading 6", "uploading video resources done"})
    {
        const size_t found = log.find(std::string("TLoadingManager::OnClusterLoad(): ") + line, previous);
        ASSERT_NE(found, std::string::npos) << line;
        previous = found;
    }
    EXPECT_EQ(at("GL error"), std::string::npos);
    EXPECT_EQ(at("=== ABORT"), std::string::npos);
}

} // namespace
