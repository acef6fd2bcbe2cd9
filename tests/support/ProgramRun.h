#pragma once
// Runs a built program to its end in a folder of the test's own: its
// arguments after the program's path, the test's environment with the
// temporary folder pointed at tmpFolder, and its error output kept in
// "stderr.txt" of the folder.
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

struct TProgramRun
{
    // The exit code, or -1 when the program ended by a signal.
    int exitCode = -1;
    std::string errors;
};

inline TProgramRun RunProgram(const std::string& program, const std::filesystem::path& folder,
                              const std::string& tmpFolder, const std::vector<std::string>& arguments = {})
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
    {
        if (strncmp(*variable, "TMPDIR=", 7) != 0)
            environment.push_back(*variable);
    }
    environment.push_back("TMPDIR=" + tmpFolder);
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
    TProgramRun run;
    int status = 0;
    EXPECT_GT(child, 0);
    EXPECT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    run.errors = ReadWholeFile(errorsFile);
    return run;
}
