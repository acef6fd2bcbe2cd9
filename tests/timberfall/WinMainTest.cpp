// End-to-end runs of the built program in a fresh folder with a start-up
// script of the test's own. The program's temporary folder (where the
// single-instance mutex and the compiled scripts live) is pointed into the
// test's folder, so runs of parallel tests never meet.
#include "EnvironmentOverride.h"
#include "ProcessorLimit.h"
#include "ProgramRun.h"
#include "TemporaryFolder.h"
#include "core/system/SystemFolders.h"
#include "core/system/TMutex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TLogLine
{
    int level;
    std::string text;
};

struct TRun
{
    // The exit code, or -1 when the program ended by a signal.
    int exitCode = -1;
    std::vector<TLogLine> log;
    bool logExists = false;
    std::string errors;
};

// "Add( <level> , <seconds> , "<text>" );"
bool ParseLogLine(const std::string& line, TLogLine& parsed)
{
    int level = 0;
    double seconds = 0;
    int textStart = 0;
    if (sscanf(line.c_str(), "Add( %d , %lf , \"%n", &level, &seconds, &textStart) != 2 || textStart == 0)
        return false;
    const std::string tail = "\" );";
    if (line.size() < static_cast<size_t>(textStart) + tail.size() ||
        line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    parsed.level = level;
    parsed.text = line.substr(textStart, line.size() - tail.size() - textStart);
    return true;
}

class WinMainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directory(folder.Path() / "system");
        fs::create_directory(folder.Path() / "tmp");
    }

    void WriteFile(const std::string& name, const std::string& text) const
    {
        std::ofstream(folder.Path() / name, std::ios::binary) << text;
    }
    void WriteStartupScript(const std::string& text) const { WriteFile("system/system.qcom", text); }
    // The shipped scripts and the front end's repositories of this tree.
    void CopyShippedStartUp() const
    {
        fs::copy(fs::path(QUELLARY_DATA_PATH) / "system", folder.Path() / "system",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        for (const char* data : {"ui.data", "menu.data", "intro.data"})
            fs::copy_file(fs::path(QUELLARY_DATA_PATH) / data, folder.Path() / data);
    }

    std::string TempFolder() const { return (folder.Path() / "tmp").string(); }

    // Runs the program in the test's folder with the given arguments.
    TRun Run(const std::vector<std::string>& arguments = {}) const
    {
        const TProgramRun program = RunProgram(TIMBERFALL_PATH, folder.Path(), TempFolder(), arguments);
        TRun run;
        run.exitCode = program.exitCode;
        run.errors = program.errors;
        const fs::path log = folder.Path() / "system.log.js";
        run.logExists = fs::exists(log);
        std::istringstream lines(ReadWholeFile(log));
        for (std::string line; std::getline(lines, line);)
        {
            TLogLine parsed;
            EXPECT_TRUE(ParseLogLine(line, parsed)) << line;
            run.log.push_back(parsed);
        }
        return run;
    }

    TemporaryFolder folder;
};

// A thread's id in its start and end lines is the system's: "(id)" stands
// for it.
std::string WithoutThreadId(std::string text)
{
    if (text.rfind("TWinThread::Start(): thread '", 0) != 0 && text.rfind("TThread::__Stopped(): thread '", 0) != 0)
        return text;
    const size_t open = text.find("' (");
    const size_t close = text.find(')', open);
    if (open != std::string::npos && close != std::string::npos)
        text.replace(open + 3, close - open - 3, "id");
    return text;
}

std::vector<std::string> Texts(const std::vector<TLogLine>& log)
{
    std::vector<std::string> texts;
    for (const TLogLine& line : log)
    {
        // The cache folders' creation depends on the temporary folder.
        if (line.text.rfind("__DirectoryCreate(): ", 0) != 0)
            texts.push_back(WithoutThreadId(line.text));
    }
    return texts;
}

bool Has(const TRun& run, const std::string& text)
{
    for (const TLogLine& line : run.log)
    {
        if (line.text.find(text) != std::string::npos)
            return true;
    }
    return false;
}

// The lines logged before the data folder is known wait in memory and come
// first, in the order they were logged.
TEST_F(WinMainTest, RunsTheStartupScriptBetweenTheStartAndEndLines)
{
    WriteStartupScript("manager.system.create \"main\"\n"
                       "manager.system.activate \"main\"\n"
                       "system.directory \"data\"\n"
                       "manager.initialize.add \"Test\"\n"
                       "manager.finalize.add \"Test\"\n"
                       "manager.initialize\n"
                       "manager.finalize\n");
    const TRun run = Run();

    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const std::vector<std::string> expected = {
        // Telemetry starts right after the crash reporter.
        "TWinThread::Start(): thread 'PerformanceMonitor' (id) created",
        "WinMain(): start",
        "TCommandManager::__SystemExecute(): 'system/system'",
        "TCommandManager::__SystemExecute(): command source file 'system/system.qcom' changed",
        "TCommandManager::__SystemExecute(): execute",
        "TManagerManager::__ActivateSystem(): main",
        "TCommandmanager_initialize::Execute(): 'main': 1 managers initialized: Test",
        "TCommandmanager_finalize::Execute(): 'main': 1 managers finalized: Test",
        "TThread::__Stopped(): thread 'PerformanceMonitor' (id) destroyed",
        "WinMain(): the end",
    };
    std::vector<std::string> texts = Texts(run.log);
    ASSERT_FALSE(texts.empty());
    // Direct3D starts before the entry; the system's version is the machine's.
    EXPECT_EQ(texts[0].rfind("InitializeDirectX(): OS Version: ", 0), 0u) << texts[0];
    texts.erase(texts.begin());
    EXPECT_EQ(texts, expected);
}

TEST_F(WinMainTest, SecondInstanceEndsWithOneAndLogsNothing)
{
    WriteStartupScript("system.directory \".\"\n");
    TRun run;
    {
        // This process holds the mutex as the running instance would.
        EnvironmentOverride temporary("TMPDIR", TempFolder());
        __ForgetTempPath();
        TMutex running("Global\\Brenmarsh.Timberfall");
        ASSERT_FALSE(running.AlreadyExists());
        run = Run();
    }
    __ForgetTempPath();

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.logExists);
    // Once the other instance is gone the program runs.
    EXPECT_EQ(Run().exitCode, 0);
}

TEST_F(WinMainTest, FileAccessBeforeTheDataFolderIsFatal)
{
    WriteFile("system/settings.qcom", "\n");
    WriteStartupScript("exec \"settings\"\nsystem.directory \".\"\n");
    const TRun run = Run();

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Has(run, "abort in TFileStream::Open: file system is locked"));
    EXPECT_FALSE(Has(run, "WinMain(): the end"));
}

TEST_F(WinMainTest, WorkerCountBeforeActivationIsFatal)
{
    WriteStartupScript("system.directory \".\"\n"
                       "set system.cpu 2\n");
    const TRun run = Run();

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Has(run, "abort in TManagerManager::__SetProcessorCount: active system not set"));
}

TEST_F(WinMainTest, WorkerCountAfterActivationStartsTwoWorkers)
{
    WriteStartupScript("system.directory \".\"\n"
                       "manager.system.create \"main\"\n"
                       "manager.system.activate \"main\"\n"
                       "set system.cpu 2\n"
                       "manager.initialize\n"
                       "manager.finalize\n");
    // The worker threads leave a processor to the main thread, and one runs
    // whatever the processors: with one or two, both records share it.
    for (int processors : {1, 2})
    {
        SCOPED_TRACE(processors);
        const TProcessorLimit limit(processors);
        if (!limit.Applied())
            continue;
        const TRun run = Run();

        EXPECT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_TRUE(Has(run, "thread 'manager worker 0'"));
        EXPECT_FALSE(Has(run, "thread 'manager worker 1'"));
        EXPECT_FALSE(Has(run, "thread 'manager worker 2'"));
    }
}

// The process ends at once: no manager is ended, the script does not go on.
// The program exits with 1337, of which the parent sees the low eight bits.
TEST_F(WinMainTest, TerminateEndsWith1337)
{
    WriteStartupScript("system.directory \".\"\n"
                       "manager.system.create \"main\"\n"
                       "manager.system.activate \"main\"\n"
                       "manager.finalize.add \"Test\"\n"
                       "terminate\n"
                       "manager.finalize\n");
    const TRun run = Run();

    EXPECT_EQ(run.exitCode, 1337 & 0xFF);
    EXPECT_TRUE(Has(run, "TCommandterminate::Execute(): terminate"));
    EXPECT_FALSE(Has(run, "managers finalized"));
    EXPECT_FALSE(Has(run, "WinMain(): the end"));
}

// A program whose start-up script never ran did not start: it says so and
// ends with 2 (1 means that another instance runs).
TEST_F(WinMainTest, MissingStartupScriptEndsWithTwo)
{
    const TRun run = Run();

    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(Has(run, "TCommandManager::Compile(): error: missing resource 'system/system.qcom'"));
    EXPECT_TRUE(Has(run, "WinMain(): error: start-up script 'system/system' not run (1)"));
    EXPECT_EQ(run.log.back().text, "WinMain(): the end");
}

// The fatal report's call stack names the entry and stops there.
TEST_F(WinMainTest, FatalReportCallStackEndsAtTheEntry)
{
    WriteStartupScript("system.directory \".\"\nsystem.driver \"TInputDriver\" \"Nothing\"\n");
    const TRun run = Run();

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Has(run, "abort in plugin: plugin 'Nothing'::'TInputDriver' not found"));
    ASSERT_FALSE(run.log.empty());
    EXPECT_NE(run.log.back().text.find(" : WinMain+"), std::string::npos) << run.log.back().text;
}

// The device manager stands in the program: quit reaches it, and its loop
// without a window (no manager initialised it) is fatal.
TEST_F(WinMainTest, DeviceLoopWithoutTheDeviceStartedIsFatal)
{
    WriteStartupScript("system.directory \"data\"\n"
                       "quit\n"
                       "device.run\n");
    const TRun run = Run();

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Has(run, "TCommandquit::Execute(): quit"));
    EXPECT_FALSE(Has(run, "no device manager"));
    EXPECT_TRUE(Has(run, "abort in TDxDeviceManager::__Run: no window"));
}

// The managers of one list of one system of the shipped start-up script, in
// order.
std::vector<std::string> ScriptList(const std::string& system, const std::string& list)
{
    std::ifstream script(fs::path(QUELLARY_DATA_PATH) / "system/system.qcom");
    const std::string create = "manager.system.create \"";
    const std::string prefix = "manager." + list + ".add \"";
    std::string line, current;
    std::vector<std::string> names;
    while (std::getline(script, line))
    {
        if (line.rfind(create, 0) == 0)
            current = line.substr(create.size(), line.find('"', create.size()) - create.size());
        if (current != system || line.rfind(prefix, 0) != 0)
            continue;
        names.push_back(line.substr(prefix.size(), line.find('"', prefix.size()) - prefix.size()));
    }
    return names;
}

// The line the program logs for a list of the shipped start-up script:
// "'Normal': 3 managers initialized: Command Resource Device".
std::string ScriptManagerLine(const std::string& list, const char* done)
{
    const std::vector<std::string> names = ScriptList("Normal", list);
    std::string line = "'Normal': " + std::to_string(names.size()) + " managers " + done + ":";
    for (const std::string& name : names)
        line += " " + name;
    return line;
}

// The script's two systems: the loop switches to "Inactive" while the
// window is in the background, and the program may end there, so both start
// and end the same managers; the background keeps the input and the
// commands going.
TEST(ShippedStartupScript, BothSystemsStartAndEndTheSameManagers)
{
    for (const char* list : {"initialize", "finalize"})
    {
        SCOPED_TRACE(list);
        EXPECT_FALSE(ScriptList("Normal", list).empty());
        EXPECT_EQ(ScriptList("Inactive", list), ScriptList("Normal", list));
    }
    const std::vector<std::string> background = ScriptList("Inactive", "update");
    for (const char* kept : {"Command", "Resource", "Input", "Sound"})
        EXPECT_NE(std::find(background.begin(), background.end(), kept), background.end()) << kept;
}

// The projectiles' trails are drawn before the rain, which falls in front
// of them; each is drawn once a frame.
TEST(ShippedStartupScript, TheRenderListDrawsTheTrailsBeforeTheWeather)
{
    const std::vector<std::string> drawn = ScriptList("Normal", "render");
    const auto trails = std::find(drawn.begin(), drawn.end(), "Ballistics");
    const auto weather = std::find(drawn.begin(), drawn.end(), "DynamicWeather");
    ASSERT_NE(trails, drawn.end());
    ASSERT_NE(weather, drawn.end());
    EXPECT_LT(trails, weather);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "Ballistics"), 1);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "DynamicWeather"), 1);
}

// The shipped start-up script runs the managers' start, the main loop and
// their end on the data it ships with; the test's copy of the saved actions
// asks the loop to end at once, and the window is a headless one.
TEST_F(WinMainTest, ShippedStartupScriptInitializesRunsAndFinalizes)
{
    CopyShippedStartUp();
    std::ofstream(folder.Path() / "system/actions.qcom", std::ios::app) << "\nquit\n";
    EnvironmentOverride driver("SDL_VIDEODRIVER", "offscreen");
    // The engine repository's cluster load starts the sound.
    EnvironmentOverride audio("SDL_AUDIODRIVER", "dummy");
    const TRun run = Run();

    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const std::string initialized = ScriptManagerLine("initialize", "initialized");
    const std::string finalized = ScriptManagerLine("finalize", "finalized");
    EXPECT_TRUE(Has(run, initialized)) << initialized;
    EXPECT_TRUE(Has(run, "TDxDeviceManager::InitializeManager(): complete"));
    EXPECT_TRUE(Has(run, finalized)) << finalized;
    EXPECT_TRUE(Has(run, "TResourceManager::LoadRepository(): 'menu.data'"));
    EXPECT_TRUE(Has(run, "XAudio2 initializing."));
    EXPECT_TRUE(Has(run, "TNxDynamicsManager::InitializeManager(): AGEIA physics SDK version 2.8.1"));
    EXPECT_EQ(run.log.back().text, "WinMain(): the end");
    for (const TLogLine& line : run.log)
        EXPECT_LT(line.level, 50) << line.text;
}

// The shipped start-up keeps the player's files in the user's data folder,
// where a new build leaves them, not in the data folder it runs in.
TEST_F(WinMainTest, TheShippedStartupKeepsThePlayersFilesInTheUsersDataFolder)
{
    CopyShippedStartUp();
    std::ofstream(folder.Path() / "system/actions.qcom", std::ios::app) << "\nstate.save \"kept\"\nquit\n";
    EnvironmentOverride driver("SDL_VIDEODRIVER", "offscreen");
    EnvironmentOverride audio("SDL_AUDIODRIVER", "dummy");
    EnvironmentOverride data("XDG_DATA_HOME", (folder.Path() / "share").string());
    const TRun run = Run();

    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(fs::is_regular_file(folder.Path() / "share/timberfall/kept.save"));
    EXPECT_FALSE(fs::exists(folder.Path() / "save"));
}

} // namespace

namespace {

// Two scripts that run each other stop at the depth limit; the start-up
// script goes on and the program ends normally.
TEST_F(WinMainTest, ScriptsThatRunEachOtherStopAndTheProgramEndsNormally)
{
    WriteStartupScript("system.directory \".\"\n"
                       "exec \"ping\"\n"
                       "manager.system.create \"main\"\n"
                       "manager.system.activate \"main\"\n");
    WriteFile("system/ping.qcom", "exec \"pong\"\n");
    WriteFile("system/pong.qcom", "exec \"ping\"\n");
    const TRun run = Run();

    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(Has(run, "TCommandManager::Execute(): error: 'pong': scripts nest deeper than 16 runs"));
    EXPECT_TRUE(Has(run, "TManagerManager::__ActivateSystem(): main"));
    EXPECT_TRUE(Has(run, "WinMain(): the end"));
}

} // namespace
