// The built program, headless with the shipped start-up script and data:
// the ballistics manager starts with the others, and a game state saved,
// loaded and saved again (its pass 3 holding the projectile count) stays the
// same, without an error line.
#include "EnvironmentOverride.h"
#include "ProgramRun.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(BallisticsProgramTest, TheManagerStartsAndKeepsItsStatePass)
{
    TemporaryFolder run;
    fs::copy(fs::path(QUELLARY_DATA_PATH) / "system", run.Path() / "system", fs::copy_options::recursive);
    for (const char* data : {"ui.data", "menu.data", "intro.data"})
        fs::copy_file(fs::path(QUELLARY_DATA_PATH) / data, run.Path() / data);
    fs::create_directory(run.Path() / "tmp");
    const fs::path script = run.Path() / "system/system.qcom";
    std::string start = ReadWholeFile(script);
    const std::string afterBinds = "exec \"actions\"\n";
    const size_t at = start.find(afterBinds);
    ASSERT_NE(at, std::string::npos);
    start.insert(at + afterBinds.size(), "state.save \"a\"\nstate.load \"a\"\nstate.save \"b\"\nquit\n");
    std::ofstream(script, std::ios::trunc) << start;
    EnvironmentOverride driver("SDL_VIDEODRIVER", "offscreen");
    EnvironmentOverride audio("SDL_AUDIODRIVER", "dummy");
    const TProgramRun program = RunProgram(TIMBERFALL_PATH, run.Path(), (run.Path() / "tmp").string());

    ASSERT_EQ(program.exitCode, 0) << program.errors;
    std::istringstream log(ReadWholeFile(run.Path() / "system.log.js"));
    bool listed = false;
    for (std::string line; std::getline(log, line);)
    {
        EXPECT_TRUE(line.rfind("Add( 9", 0) != 0 && line.rfind("Add( 5", 0) != 0) << line;
        if (line.find("managers initialized:") != std::string::npos)
            listed = line.find(" Ballistics ") != std::string::npos;
    }
    EXPECT_TRUE(listed);
    const std::string first = ReadWholeFile(run.Path() / "save/a.save");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(ReadWholeFile(run.Path() / "save/b.save"), first);
}

} // namespace
