// The built program, headless with the shipped start-up script and data:
// the damage manager starts with the others, and a game state saved,
// loaded and saved again (its pass 3 written and read back by the damage
// manager) gives the same state.
#include "ProgramRun.h"
#include "core/stream/CompressedFile.h"
#include "core/system/PlatformFixture.h"
#include "EnvironmentOverride.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class DamageProgramTest : public PlatformTest
{
protected:
    std::vector<uint8_t> Inflated(const fs::path& path)
    {
        DArray<uint8_t, 0> data;
        EXPECT_EQ(__ReadFileOverlapped(path.string().c_str(), &data), 0) << path;
        return std::vector<uint8_t>(data.Data(), data.Data() + data.Count());
    }
};

TEST_F(DamageProgramTest, AStateSavedLoadedAndSavedAgainStaysTheSame)
{
    TemporaryFolder run;
    fs::copy(fs::path(QUELLARY_DATA_PATH) / "system", run.Path() / "system", fs::copy_options::recursive);
    fs::copy_file(fs::path(QUELLARY_DATA_PATH) / "engine.data", run.Path() / "engine.data");
    fs::create_directory(run.Path() / "tmp");
    std::ofstream(run.Path() / "system/actions.qcom", std::ios::app)
        << "\nstate.save \"a\"\nstate.load \"a\"\nstate.save \"b\"\nquit\n";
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
            listed = line.find(" Damage ") != std::string::npos;
    }
    EXPECT_TRUE(listed);
    const std::vector<uint8_t> first = Inflated(run.Path() / "save/a.save");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(Inflated(run.Path() / "save/b.save"), first);
}

} // namespace
