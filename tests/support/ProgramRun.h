#pragma once
// Runs a built program to its end in a folder of the test's own: its
// arguments after the program's path, the test's environment with the
// temporary folder pointed at tmpFolder, and its error output kept in
// "stderr.txt" of the folder. RunProgramUntilLogged ends the program's main
// loop once its log shows it has come far enough.
#include "WaitUntil.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

struct TProgramRun
{
    // The exit code, or -1 when the program ended by a signal.
    int exitCode = -1;
    std::string errors;
};

// Starts the program; its process id. Each "NAME=value" of settings takes
// the place of the variable of that name in the test's environment (handed
// over here, so that nothing changes the test's own environment while its
// other threads may read it).
inline pid_t StartProgram(const std::string& program, const std::filesystem::path& folder,
                          const std::string& tmpFolder, const std::vector<std::string>& arguments = {},
                          const std::vector<std::string>& settings = {})
{
    std::vector<std::string> replaced = settings;
    replaced.push_back("TMPDIR=" + tmpFolder);
    const auto isReplaced = [&](const char* variable) {
        for (const std::string& setting : replaced)
        {
            const size_t nameLength = setting.find('=') + 1;
            if (strncmp(variable, setting.c_str(), nameLength) == 0)
                return true;
        }
        return false;
    };
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
    {
        if (!isReplaced(*variable))
            environment.push_back(*variable);
    }
    environment.insert(environment.end(), replaced.begin(), replaced.end());
    std::vector<char*> environmentPointers;
    for (std::string& variable : environment)
        environmentPointers.push_back(variable.data());
    environmentPointers.push_back(nullptr);

    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argumentPointers;
    for (std::string& word : words)
        argumentPointers.push_back(word.data());
    argumentPointers.push_back(nullptr);

    const std::string folderText = folder.string();
    const std::string errorsFile = (folder / "stderr.txt").string();
    const pid_t child = fork();
    if (child == 0)
    {
        // Only calls that are safe after a fork.
        const int errors = open(errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (chdir(folderText.c_str()) != 0 || errors < 0 || dup2(errors, STDERR_FILENO) < 0)
            _exit(126);
        execve(argumentPointers[0], argumentPointers.data(), environmentPointers.data());
        _exit(127);
    }
    EXPECT_GT(child, 0);
    return child;
}

// Waits for the started program's end.
inline TProgramRun WaitProgram(pid_t child, const std::filesystem::path& folder)
{
    TProgramRun run;
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    run.errors = ReadWholeFile(folder / "stderr.txt");
    return run;
}

inline TProgramRun RunProgram(const std::string& program, const std::filesystem::path& folder,
                              const std::string& tmpFolder, const std::vector<std::string>& arguments = {})
{
    return WaitProgram(StartProgram(program, folder, tmpFolder, arguments), folder);
}

// Runs the program's main loop until its log (the folder's "system.log.js")
// holds the text, then ends the loop as the desktop does, with SIGTERM: the
// frame being drawn is finished and presented, and the start-up script goes
// on after "device.run". The text is waited for at most ProgramStateBound;
// a program that never writes it fails the test and is ended all the same.
inline TProgramRun RunProgramUntilLogged(const std::string& program, const std::filesystem::path& folder,
                                         const std::string& tmpFolder, const std::string& text)
{
    const pid_t child = StartProgram(program, folder, tmpFolder);
    const auto end = std::chrono::steady_clock::now() + ProgramStateBound;
    bool logged = false;
    while (!logged && std::chrono::steady_clock::now() < end)
    {
        logged = ReadWholeFile(folder / "system.log.js").find(text) != std::string::npos;
        // A program that ended early has nothing more to write.
        siginfo_t ended{};
        if (!logged && waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            ended.si_pid == child)
            break;
        if (!logged)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(logged) << "the log never held '" << text << "'";
    kill(child, SIGTERM);
    return WaitProgram(child, folder);
}
