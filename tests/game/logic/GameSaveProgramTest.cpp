// The built program, headless, with the shipped start-up script given
// lines of its own after the front end's load: tutorial 1 loaded from the
// console, saved with game.save, read back with game.load, then level 2
// loaded and saved, and the program quit. Each file is one "game" chunk:
// tutorial 1's parameters are the tutorial's, level 2's trees stand in it
// in their array's order, each behind its cluster handle.
#include "EnvironmentOverride.h"
#include "ProgramRun.h"
#include "TemporaryFolder.h"
#include "core/cluster/TClusterHandle.h"
#include "game/logic/TGameParameters.h"
#include "game/logic/TTree.h"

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

uint32_t SavedGameWord(const std::string& bytes, size_t at)
{
    uint32_t word = 0;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}

TEST(GameSaveProgramTest, LevelsAreSavedAsOneGameChunkAndLoadBackWithoutAnError)
{
    TemporaryFolder run;
    fs::copy(fs::path(QUELLARY_DATA_PATH) / "system", run.Path() / "system", fs::copy_options::recursive);
    for (const char* data : {"ui.data", "menu.data", "intro.data"})
        fs::copy_file(fs::path(QUELLARY_DATA_PATH) / data, run.Path() / data);
    for (const char* sub : {"tmp", "config", "documents", "data"})
        fs::create_directory(run.Path() / sub);
    for (const char* level : {"data/level_tutorial1.data", "data/level2.data"})
        fs::copy_file(fs::path(QUELLARY_DATA_PATH) / level, run.Path() / level);

    const fs::path script = run.Path() / "system/system.qcom";
    std::string text = ReadWholeFile(script);
    const std::string afterActions = "exec \"actions\"\n";
    const size_t at = text.find(afterActions);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + afterActions.size(), "resource.load \"data/level_tutorial1.data\"\n"
                                          "game.save \"a.game\"\n"
                                          "game.load \"a.game\"\n"
                                          "resource.load \"data/level2.data\"\n"
                                          "game.save \"b.game\"\n"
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

    // Level 2's trees: after the parameters, the transition, three words
    // and the vehicles' chunk, per tree its handle, its chunk and an id.
    const std::string level = ReadWholeFile(run.Path() / "b.game");
    size_t offset = 8 + TGameParameters::RawSize + 720 + 12;
    ASSERT_GT(level.size(), offset + 8);
    offset += 4 + SavedGameWord(level, offset + 4);
    int trees = 0;
    while (offset + 12 <= level.size() && (SavedGameWord(level, offset) >> 16) == TTree::TypeId)
    {
        EXPECT_EQ(SavedGameWord(level, offset), TClusterHandle::Make(TTree::TypeId, trees).Value());
        EXPECT_EQ(SavedGameWord(level, offset + 4), TName("tree").Value());
        offset += 8 + SavedGameWord(level, offset + 8) + 4;
        ++trees;
    }
    EXPECT_GT(trees, 1);

    const std::string log = ReadWholeFile(run.Path() / "system.log.js");
    EXPECT_NE(log.find("'data/level_tutorial1.data'"), std::string::npos);
    EXPECT_EQ(SavedGameErrorLines(log), std::vector<std::string>{});
}

} // namespace
