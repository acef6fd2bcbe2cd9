// The built program with a start-up script of the test's own: the device
// starts headless, the loop ends on quit and on SIGTERM, and a machine
// without a usable OpenGL ends in the fallback chain's fatal error.
#include "TemporaryFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. It stays at global scope, since inside the unnamed
// namespace it would name a different variable.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The managers are finalized in the reverse of the order they are initialized in. %QUIT% has no
// line break of its own, so replacing it with nothing leaves no empty line.
const char* const StartupScript = "system.directory \".\"\n"
                                  "manager.system.create \"main\"\n"
                                  "manager.initialize.add \"Command\"\n"
                                  "manager.initialize.add \"Resource\"\n"
                                  "manager.initialize.add \"Device\"\n"
                                  "manager.finalize.add \"Device\"\n"
                                  "manager.finalize.add \"Resource\"\n"
                                  "manager.finalize.add \"Command\"\n"
                                  "manager.system.activate \"main\"\n"
                                  "manager.initialize\n"
                                  "manager.begin\n"
                                  "%QUIT%"
                                  "device.run\n"
                                  "manager.end\n"
                                  "manager.finalize\n";

// A test writes the script, starts the program in a folder of its own, waits for its exit code and
// then reads the log the program left there.
class TimberfallRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fs::create_directory(folder.Path() / "system");
        fs::create_directory(folder.Path() / "tmp");
    }

    // The 6 is the length of "%QUIT%". The stream is a temporary that closes at the end of its
    // statement, so the file is complete before Start runs.
    void WriteScript(bool quitFirst) const
    {
        std::string text = StartupScript;
        text.replace(text.find("%QUIT%"), 6, quitFirst ? "quit\n" : "");
        std::ofstream(folder.Path() / "system/system.qcom") << text;
    }

    // Starts the program in the test's folder with extra environment.
    pid_t Start(const std::vector<std::string>& extra) const
    {
        std::vector<std::string> environment;
        for (char** variable = environ; *variable; ++variable)
        {
            // The lengths include the equals sign, so a longer name with the same beginning is
            // kept. The inherited entries are dropped because a second one for the same name could
            // win over the test's own.
            if (strncmp(*variable, "TMPDIR=", 7) != 0 && strncmp(*variable, "SDL_VIDEODRIVER=", 16) != 0)
                environment.push_back(*variable);
        }
        environment.push_back("TMPDIR=" + (folder.Path() / "tmp").string());
        environment.push_back("SDL_VIDEODRIVER=offscreen");
        environment.insert(environment.end(), extra.begin(), extra.end());
        // Collected only once the list of strings is complete: a later push_back could move the
        // strings and leave these pointers dangling. execve needs the null at the end.
        std::vector<char*> pointers;
        for (std::string& variable : environment)
            pointers.push_back(variable.data());
        pointers.push_back(nullptr);
        std::string program = TIMBERFALL_PATH;
        char* arguments[] = {program.data(), nullptr};
        // Both paths are made before the fork, so the child has only system calls left to make
        // before it becomes the program.
        const std::string folderText = folder.Path().string();
        const std::string errors = (folder.Path() / "stderr.txt").string();
        const pid_t child = fork();
        // _exit skips the exit handlers and buffered output the child copied from the test
        // process. Its codes 126 and 127 differ from the 0 and 1 the tests expect, so a failed
        // start is not taken for a result of the program.
        if (child == 0)
        {
            const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (chdir(folderText.c_str()) != 0 || file < 0 || dup2(file, STDERR_FILENO) < 0)
                _exit(126);
            execve(arguments[0], arguments, pointers.data());
            _exit(127);
        }
        return child;
    }

    // A program ended by a signal gives -1, which no normal exit code can be.
    static int Wait(pid_t child)
    {
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The texts of the log lines, without level and time.
    std::vector<std::string> Log() const
    {
        // A log that does not exist yet gives an empty list, which the polling in the SIGTERM test
        // relies on.
        std::ifstream file(folder.Path() / "system.log.js");
        std::vector<std::string> texts;
        for (std::string line; std::getline(file, line);)
        {
            // For the line f( 0, "ready" ); the start mark is at 4 and the end mark at 12, so 12 -
            // 4 - 3 = 5 characters from position 7 are taken: ready. The end is searched from the
            // back, so quotes inside the text stay in it.
            const size_t start = line.find(", \"");
            const size_t end = line.rfind("\" );");
            if (start != std::string::npos && end != std::string::npos && end > start)
                texts.push_back(line.substr(start + 3, end - start - 3));
        }
        return texts;
    }

    // Reads the file anew on each call, so repeated calls see lines the running program has added.
    bool LogHas(const std::string& text) const
    {
        for (const std::string& line : Log())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    TemporaryFolder folder;
};


TEST_F(TimberfallRunTest, QuitBeforeTheLoopEndsAtOnceAfterTheDeviceStarted)
{
    WriteScript(true);
    EXPECT_EQ(Wait(Start({})), 0);
    // Compared in full, so an extra, missing or reordered line fails too. Entries that stop in the
    // middle are the parts before the machine's own values.
    const std::vector<std::string> expected = {
        "TDxDeviceManager::InitializeManager(): start",
        "TDxDeviceManager::InitializeManager(): Direct 3D version 9.0 SDK version 32",
        "TDxDeviceManager::InitializeManager(): adapter 0 '",
        "TDxDeviceManager::InitializeManager(): driver '",
        "TDxDeviceManager::InitializeManager(): maxRTs 4, ps 3.0, res 1111",
        "TDxDeviceManager::InitializeManager(): texture max 16384 pow2 0",
        // device_present_flush is on by default: the new device makes its queries.
        "TDxDeviceManager::__CreateFlushQueries(): Creating present event query.",
        "TDxDeviceManager::InitializeManager(): available video memory ",
        "TDxDeviceManager::InitializeManager(): complete",
        "TCommandquit::Execute(): quit",
        "WinMain(): the end",
    };
    std::vector<std::string> lines;
    for (const std::string& line : Log())
    {
        // Lines from other sources are left out, so they may appear anywhere between these.
        if (line.rfind("TDxDeviceManager::", 0) == 0 || line.rfind("TCommandquit", 0) == 0 ||
            line == "WinMain(): the end")
        {
            // The adapter's name, its driver and its memory are the machine's.
            size_t cut = std::string::npos;
            // The cut falls just behind the matched words: a line with "driver '" keeps the
            // opening quote and loses the name. Without a match, cut stays npos and substr keeps
            // the whole line.
            for (const char* machine : {"adapter 0 '", "driver '", "available video memory "})
                if (line.find(machine) != std::string::npos)
                    cut = line.find(machine) + strlen(machine);
            lines.push_back(line.substr(0, cut));
        }
    }
    EXPECT_EQ(lines, expected);
}

TEST_F(TimberfallRunTest, SigtermEndsTheLoopWithExitCodeZero)
{
    WriteScript(false);
    const pid_t child = Start({});
    // The loop runs once the managers have begun: waited for as long as
    // only a hang takes (a sanitized start-up on a busy machine takes
    // minutes), the program killed when it never gets there.
    const auto until = std::chrono::steady_clock::now() + ProgramStateBound;
    // The steady clock keeps the bound right even if the system time is changed meanwhile.
    while (!LogHas("managers begun") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!LogHas("managers begun"))
    {
        // The killed child is also waited for, so that no zombie process is left behind; its
        // result does not matter.
        kill(child, SIGKILL);
        Wait(child);
        FAIL() << "the managers never began";
    }
    // The script begins the managers before device.run, so the log line comes slightly before the
    // loop; the pause gives the program time to enter it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(child, SIGTERM);
    // Zero shows that the program handled the signal: the default action of SIGTERM would end it
    // by signal, and Wait would return -1.
    EXPECT_EQ(Wait(child), 0);
    EXPECT_TRUE(LogHas("managers finalized: Device Resource Command"));
    EXPECT_EQ(Log().back(), "WinMain(): the end");
}

// Mesa offering no OpenGL 3.3 stands for a machine without a usable one: the
// adapter reports no pixel shaders, so the hardware is refused before any
// device is made.
TEST_F(TimberfallRunTest, WithoutOpenGLTheHardwareIsRefusedBeforeTheDevice)
{
    WriteScript(true);
    // The override goes into the child's environment alone, so the other tests are not affected.
    EXPECT_EQ(Wait(Start({"MESA_GL_VERSION_OVERRIDE=3.0"})), 1);
    EXPECT_TRUE(LogHas("TDxDeviceManager::InitializeManager(): maxRTs 0, ps 0.0, res 0"));
    EXPECT_TRUE(LogHas("TDeferredRendering::CheckSupport(): disabled (device does not support pixel shader 3)"));
    // Searched as raw text, because Log() returns only lines that fit its pattern.
    std::ifstream file(folder.Path() / "system.log.js");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("TDxDeviceManager::InitializeManager(): error: We apologize but Quellary Engine(tm) is "
                        "unable to run on this hardware configuration."),
              std::string::npos);
    EXPECT_NE(text.find("   Quellary Engine(tm) requires at least pixel shader 2.0 supported on graphics card."),
              std::string::npos);
    // These texts would mean that the start went on to creating a device, or that the program
    // reached its normal end.
    EXPECT_FALSE(LogHas("Unable to create DirectX device."));
    EXPECT_FALSE(LogHas("WinMain(): the end"));
}

} // namespace
