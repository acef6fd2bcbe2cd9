// The built update program, run in a temporary installation without a
// display.
#include "WaitUntil.h"
#include "EntryFixture.h"
#include "updater/UpdaterEntry.h"

#include <cstring>

namespace {

class RelayupProgramTest : public EntryTest
{
protected:
    struct TRun
    {
        // Stays -1 when the program could not be spawned, was killed at the time bound or died
        // from a signal.
        int exitCode = -1;
        std::string errors;
    };

    // Runs the program with these arguments; bounded, so a program that
    // waits for something fails the test.
    TRun Run(std::vector<std::string> arguments)
    {
        // The child gets a copy of the test's environment without the display variables, so the
        // test's own environment stays as it was.
        std::vector<std::string> environment;
        for (char** variable = environ; *variable; ++variable)
            if (strncmp(*variable, "DISPLAY=", 8) != 0 && strncmp(*variable, "WAYLAND_DISPLAY=", 16) != 0 &&
                strncmp(*variable, "SDL_VIDEODRIVER=", 16) != 0)
                environment.push_back(*variable);
        // These pointers refer into the strings of environment, so that vector must be complete
        // before this loop and must not change until the spawn. The same holds for arguments and
        // argumentVector below.
        std::vector<char*> environmentVector;
        for (std::string& variable : environment)
            environmentVector.push_back(variable.data());
        environmentVector.push_back(nullptr);
        // Takes the place of argv[0], so the caller's first argument arrives as argv[1].
        arguments.insert(arguments.begin(), "relayup");
        std::vector<char*> argumentVector;
        for (std::string& argument : arguments)
            argumentVector.push_back(argument.data());
        argumentVector.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's output goes to files in the current folder. O_TRUNC empties them at each
        // spawn, so errors holds the text of this run alone.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "relayup.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "relayup.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        TRun run;
        // posix_spawn returns the error number itself, and RELAYUP_PATH is used as given, without
        // a search through PATH.
        const int failed = posix_spawn(&pid, RELAYUP_PATH, &actions, nullptr, argumentVector.data(),
                                       environmentVector.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(failed, 0);
        if (failed != 0)
            return run;
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + ProgramStateBound;
        // With WNOHANG, waitpid returns 0 while the child is still running, which lets the loop
        // check the clock between polls.
        while (waitpid(pid, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > until)
            {
                ADD_FAILURE() << "relayup did not end";
                kill(pid, SIGKILL);
                // Reaps the killed child so that no zombie is left behind; exitCode keeps its -1.
                waitpid(pid, &status, 0);
                return run;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.errors = ReadWholeFile("relayup.err");
        return run;
    }
};

TEST_F(RelayupProgramTest, TheStoredSettingDecidesWhetherTheProgramAsks)
{
    // The three runs share one installation and their order matters: the setting stored by this
    // run decides the next one, until the enabling run replaces it.
    TRun run = Run({project, "__relayup_disable"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.errors.find("[Brenmarsh update]\nAuto update service is now disabled.\n"), std::string::npos)
        << run.errors;
    EXPECT_EQ(Started(300), "");

    {
        SilentHost host;
        StartLauncher();
        run = Run({project, "-a", "b c", ""});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_FALSE(host.Reached());
        // A bar follows each argument, so the empty last argument shows as the second of the two
        // closing bars. This proves that spaces and empty arguments pass through unchanged.
        EXPECT_EQ(Started(), "-a|b c||");
        EXPECT_TRUE(LauncherEnded());
    }

    // Removes the record of the previous start, so the check for "-go|" below can't be met or
    // spoiled by it.
    std::filesystem::remove("started.txt");
    run = Run({project, "__relayup_enable"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.errors.find("Auto update service is now enabled."), std::string::npos) << run.errors;

    TTestDescription answer;
    answer.result = urNoUpdate;
    answer.versions = {TTestVersion{1, 1024, "1.0", "current"}};
    UpdateHost host({Answer({DescriptionAnswer(answer)})});
    Use(host);
    run = Run({project, "-go"});
    host.Finish();
    EXPECT_EQ(run.exitCode, 0);
    // One request is enough: after the answer that there is no update, the program goes on to the
    // start with the caller's arguments.
    EXPECT_EQ(host.Requests().size(), 1u);
    EXPECT_EQ(Started(), "-go|");
    EXPECT_NE(ReadWholeFile("system.log.js").find("Updating " + project + " version 0"), std::string::npos);
}

TEST_F(RelayupProgramTest, ANewProgramIsStoredAndEndsTheRunWithSeven)
{
    WriteBytes(UpdaterProgramFile, TextBytes("the running update program"));
    const TBytes next = TextBytes("a newer update program");
    const uint32_t total = static_cast<uint32_t>(next.size());
    // The 22-byte program arrives in two chunks, 8 bytes at offset 0 and 14 at offset 8, so the
    // stored file is right only if both are joined in place.
    UpdateHost host({Answer({ChunkAnswer(7, 0, TBytes(next.begin(), next.begin() + 8), total),
                             ChunkAnswer(7, 8, TBytes(next.begin() + 8, next.end()), total)})});
    Use(host);
    StartLauncher();
    const TRun run = Run({project, "x"});
    EXPECT_EQ(run.exitCode, ExitCodeSelfUpdate);
    EXPECT_EQ(ReadBytes(UpdaterNewProgramFile), next);
    // A result of 0 means that the launcher, a child of this test, is still running: a self-update
    // must leave it alone.
    EXPECT_EQ(waitpid(launcher, nullptr, WNOHANG), 0);
    EXPECT_EQ(Started(300), "");
}

TEST_F(RelayupProgramTest, TheProgramHoldsNoPartOfTheEngine)
{
    // The engine's manager system is not in the program.
    const std::string program = ReadWholeFile(RELAYUP_PATH);
    // Searches the binary for type names. The second check guards the first: if the file could not
    // be read or held no such names, the absence of TManagerManager would prove nothing.
    EXPECT_EQ(program.find("TManagerManager"), std::string::npos);
    EXPECT_NE(program.find("TUpdateClient"), std::string::npos);
}

} // namespace
