// The built program reports its start and its exit to the update host that
// RELAYUP_UPDATE_HOST names, and ends normally with the default host, which
// never resolves.
#include "ProgramRun.h"
#include "network/TelemetryFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The device starts headless and the loop ends at once.
const char* const QuitAtOnceScript = "system.directory \".\"\n"
                                     "manager.system.create \"main\"\n"
                                     "manager.initialize.add \"Command\"\n"
                                     "manager.initialize.add \"Device\"\n"
                                     "manager.finalize.add \"Device\"\n"
                                     "manager.finalize.add \"Command\"\n"
                                     "manager.system.activate \"main\"\n"
                                     "manager.initialize\n"
                                     "manager.begin\n"
                                     "quit\n"
                                     "device.run\n"
                                     "manager.end\n"
                                     "manager.finalize\n";

class TelemetryProgramTest : public TelemetryTest
{
protected:
    // The program runs in a folder of its own, beside this test's log.
    TProgramRun RunTimberfall()
    {
        const fs::path program = Root() / "program";
        fs::create_directories(program / "system");
        fs::create_directories(program / "tmp");
        std::ofstream(program / "system/system.qcom") << QuitAtOnceScript;
        EnvironmentOverride headless("SDL_VIDEODRIVER", "offscreen");
        return RunProgram(TIMBERFALL_PATH, program, (program / "tmp").string());
    }
};

TEST_F(TelemetryProgramTest, TheProgramReportsItsStartAndItsExit)
{
    Serve({Report(), Report()});
    const TProgramRun run = RunTimberfall();
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(Received(), (std::vector<TReportBytes>{EventReport(1, -2), EventReport(2, -2)}));
}

TEST_F(TelemetryProgramTest, WithTheDefaultHostTheProgramEndsNormally)
{
    EnvironmentOverride unset(UpdateHostVariable, "");
    const TProgramRun run = RunTimberfall();
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const std::string log = ReadWholeFile(Root() / "program" / "system.log.js");
    EXPECT_NE(log.find("TThread::__Stopped(): thread 'PerformanceMonitor'"), std::string::npos) << log;
    EXPECT_NE(log.find("\"WinMain(): the end\" );\n"), std::string::npos) << log;
}

} // namespace
