// The built program, headless, with the shipped start-up script given
// lines of its own after the front end's load: tutorial 1 loaded from the
// console, saved with game.save, read back with game.load, and the program
// quit. The file is one "game" chunk whose parameters are the tutorial's.
#include "EnvironmentOverride.h"
#include "ProgramRun.h"
#include "TemporaryFolder.h"
#include "game/logic/TGameParameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The error lines (levels 90 and 100) of a log.
std::vector<std::string> SavedGameErrorLines(const std::string& log)
{
    std::vector<std::string> errors;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Add( 90 ,", 0) == 0 || line.rfind("Add( 100 ,", 0) == 0)
            errors.push_back(line);
    return errors;
}

TEST(GameSaveProgramTest, TutorialOneIsSavedAsOneGameChunkAndLoadsBackWithoutAnError)
{
    TemporaryFolder run;
    fs::copy(fs::path(QUELLARY_DATA_PATH) / "system", run.Path() / "system", fs::copy_options::recursive);
    for (const char* data : {"ui.data", "menu.data", "intro.data"})
        fs::copy_file(fs::path(QUELLARY_DATA_PATH) / data, run.Path() / data);
    for (const char* sub : {"tmp", "config", "documents", "data"})
        fs::create_directory(run.Path() / sub);
    fs::copy_file(fs::path(QUELLARY_DATA_PATH) / "data/level_tutorial1.data", run.Path() / "data/level_tutorial1.data");

    const fs::path script = run.Path() / "system/system.qcom";
    std::string text = ReadWholeFile(script);
    const std::string afterActions = "exec \"actions\"\n";
    const size_t at = text.find(afterActions);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + afterActions.size(), "resource.load \"data/level_tutorial1.data\"\n"
                                          "game.save \"a.game\"\n"
                                          "game.load \"a.game\"\n"
                                          "quit\n");
    std::ofstream(script, std::ios::trunc) << text;

    EnvironmentOverride driver("SDL_VIDEODRIVER", "offscreen");
    EnvironmentOverride audio("SDL_AUDIODRIVER", "dummy");
    EnvironmentOverride configuration("XDG_CONFIG_HOME", (run.Path() / "config").string());
    EnvironmentOverride documents("XDG_DOCUMENTS_DIR", (run.Path() / "documents").string());
    const TProgramRun result = RunProgram(TIMBERFALL_PATH, run.Path(), (run.Path() / "tmp").string());
    EXPECT_EQ(result.exitCode, 0) << result.errors;

    const std::string saved = ReadWholeFile(run.Path() / "a.game");
    ASSERT_GT(saved.size(), 8u + TGameParameters::RawSize);
    uint32_t header[2] = {};
    std::memcpy(header, saved.data(), sizeof(header));
    EXPECT_EQ(header[0], TName("game").Value());
    EXPECT_EQ(header[1], saved.size() - 4);
    TGameParameters parameters;
    parameters.SetBlock(saved.data() + 8 + 4);
    EXPECT_EQ(parameters.gametype, 5);
    EXPECT_EQ(parameters.targettrees, 1);

    const std::string log = ReadWholeFile(run.Path() / "system.log.js");
    EXPECT_NE(log.find("'data/level_tutorial1.data'"), std::string::npos);
    EXPECT_EQ(SavedGameErrorLines(log), std::vector<std::string>{});
}

} // namespace
