// The built program applies its command line when its start-up script asks
// for it, and the settings it made are saved like any other change.
#include "ProgramRun.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(CommandLineProgramTest, TheProgramsCommandLineSetsItsVariables)
{
    TemporaryFolder folder;
    fs::create_directory(folder.Path() / "system");
    fs::create_directory(folder.Path() / "tmp");
    std::ofstream(folder.Path() / "system/system.qcom") << "system.directory \".\"\n"
                                                           "commandline\n"
                                                           "command.save\n";
    const TProgramRun run = RunProgram(TIMBERFALL_PATH, folder.Path(), (folder.Path() / "tmp").string(),
                                       {"windowed=0", "Windowed", "bogus=1"});

    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const std::string device = ReadWholeFile(folder.Path() / "system/device.qcom");
    EXPECT_NE(device.find("set device.windowed 0\n"), std::string::npos) << device;
}

} // namespace
