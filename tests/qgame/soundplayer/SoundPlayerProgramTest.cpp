// The built program, headless with the shipped start-up script and data and
// SDL's disk audio: the engine repository's cluster load starts the menu
// music, which reaches the mix; a repository without the sound player's
// sounds (the engine's content alone) loads without a fatal error, each
// missing name logged.
#include "EngineCoreFixture.h"
#include "InstalledManagers.h"
#include "EnvironmentOverride.h"
#include "ProgramRun.h"
#include "core/cluster/TCluster.h"
#include "tools/content/EngineContent.h"


#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class SoundPlayerProgramTest : public EngineCoreTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        InstallEngineCore(nullptr, {"Normal"});
        fs::create_directory(Root() / "run");
        fs::copy(fs::path(QUELLARY_DATA_PATH) / "system", Root() / "run/system", fs::copy_options::recursive);
        for (const char* data : {"ui.data", "menu.data", "intro.data"})
            fs::copy_file(fs::path(QUELLARY_DATA_PATH) / data, Root() / "run" / data);
        fs::create_directory(Root() / "run/tmp");
    }

    // Runs the program with lines after the menu repository's load and the binds.
    TProgramRun Run(const std::string& lines)
    {
        const fs::path script = Root() / "run/system/system.qcom";
        std::string start = ReadWholeFile(script);
        const std::string afterBinds = "exec \"actions\"\n";
        const size_t at = start.find(afterBinds);
        EXPECT_NE(at, std::string::npos);
        start.insert(at + afterBinds.size(), lines);
        std::ofstream(script, std::ios::trunc) << start;
        EnvironmentOverride video("SDL_VIDEODRIVER", "offscreen");
        EnvironmentOverride audio("SDL_AUDIODRIVER", "disk");
        EnvironmentOverride file("SDL_DISKAUDIOFILE", (Root() / "mix.raw").string());
        return RunProgram(TIMBERFALL_PATH, Root() / "run", (Root() / "run/tmp").string());
    }

    void TearDown() override
    {
        installed.Restore();
        RemoveEngineCore();
        PlatformTest::TearDown();
    }

    // A repository of the engine's content alone.
    void WriteEngineOnly(const fs::path& path)
    {
        installed.BeginEngineCluster();
        g_Cluster->__BuildTypeTable();
        TContentError error;
        ASSERT_TRUE(BuildEngineContent(QUELLARY_ENGINE_CONTENT, engine, error)) << error.Format();
        ASSERT_TRUE(WriteEngineRepository(engine, path.string()));
    }

    std::string Log() const { return ReadWholeFile(Root() / "run/system.log.js"); }

    // The loudest sample of the mix (interleaved floats).
    float Peak() const
    {
        std::ifstream in(Root() / "mix.raw", std::ios::binary);
        float peak = 0.0f;
        float value = 0.0f;
        while (in.read(reinterpret_cast<char*>(&value), sizeof(value)))
            peak = std::fmax(peak, std::fabs(value));
        return peak;
    }

    TInstalledManagers installed;
    // Not resident: the engine's own stays open beside it.
    TEngineContent engine{2, 0};
};

// The mixer plays on its own thread while the script packs a few files.
TEST_F(SoundPlayerProgramTest, TheMenuMusicOfTheMenuRepositoryReachesTheMix)
{
    std::string work;
    for (int i = 0; i < 4; ++i)
        work += "compress \"menu.data\" \"packed" + std::to_string(i) + ".data\"\n";
    const TProgramRun run = Run(work + "quit\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string log = Log();
    EXPECT_EQ(log.find("no such sound"), std::string::npos);
    EXPECT_EQ(log.find("=== ABORT"), std::string::npos);
    EXPECT_GT(Peak(), 0.01f);
}

TEST_F(SoundPlayerProgramTest, ARepositoryWithoutTheSoundsLoadsAndLogsEachMissingName)
{
    WriteEngineOnly(Root() / "run/empty.data");
    ASSERT_FALSE(HasFatalFailure());

    const TProgramRun run = Run("resource.load \"empty.data\"\nquit\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::string log = Log();
    EXPECT_EQ(log.find("=== ABORT"), std::string::npos);
    for (const char* name : {"Ambient01", "Ambient02", "Ambient03"})
        EXPECT_NE(log.find(std::string("TSoundReference::Get(): error: '") + name + "': no such sound"),
                  std::string::npos)
            << name;
    EXPECT_NE(log.find("': no such sound"), std::string::npos);
}

} // namespace
