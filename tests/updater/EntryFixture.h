#pragma once
// Runs of the update program in a temporary installation of a project P,
// named after the test process so that runs in parallel end none of each
// other's programs: "P.dll" is a script that records its arguments in
// "started.txt", and "P.exe" a copy of a program that sleeps, which a test
// may start.

#include "DialogFixture.h"
#include "WaitUntil.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>

extern char** environ;

// A host that nobody answers: connections wait in its backlog.
class SilentHost
{
public:
    SilentHost()
    {
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(listener, 4);
        socklen_t length = sizeof(address);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        setting = std::make_unique<EnvironmentOverride>(UpdateHostVariable,
                                                        "127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    }
    ~SilentHost() { close(listener); }
    bool Reached()
    {
        const int connection = accept(listener, nullptr, nullptr);
        if (connection >= 0)
            close(connection);
        return connection >= 0;
    }

private:
    int listener = -1;
    std::unique_ptr<EnvironmentOverride> setting;
};

class EntryTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        WriteBytes(project + ".dll", TextBytes("#!/bin/sh\nprintf '%s|' \"$@\" > started.tmp && mv started.tmp started.txt\n"));
        std::filesystem::permissions(project + ".dll", std::filesystem::perms(0755));
        std::filesystem::copy_file("/bin/sleep", project + ".exe");
    }
    void TearDown() override
    {
        if (launcher > 0)
        {
            kill(launcher, SIGKILL);
            waitpid(launcher, nullptr, 0);
        }
        DialogTest::TearDown();
    }

    // Starts "P.exe", which sleeps until it is ended.
    void StartLauncher()
    {
        std::string name = project + ".exe";
        const std::string path = "./" + name;
        char seconds[] = "60";
        char* arguments[] = {name.data(), seconds, nullptr};
        ASSERT_EQ(posix_spawn(&launcher, path.c_str(), nullptr, nullptr, arguments, environ), 0);
        // It is found by its program file once it runs.
        const std::string program = "/proc/" + std::to_string(launcher) + "/exe";
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(program); }));
    }
    // True once "P.exe" has ended (it is reaped here).
    bool LauncherEnded()
    {
        if (launcher <= 0)
            return true;
        return WaitUntil([this] {
            // The exit path may have reaped it already.
            const pid_t reaped = waitpid(launcher, nullptr, WNOHANG);
            if (reaped == launcher || (reaped < 0 && errno == ECHILD))
                launcher = 0;
            return launcher == 0;
        });
    }
    // The arguments "P.dll" was started with, "|" after each; "" when it
    // did not start within the wait. A test that expects no start waits a
    // short while: a slow machine can only make that check pass.
    static std::string Started(int waitMs = static_cast<int>(WaitBound.count()))
    {
        if (!WaitUntil([] { return std::filesystem::exists("started.txt"); }, std::chrono::milliseconds(waitMs)))
            return "";
        return ReadWholeFile("started.txt");
    }

    // The project's command line: its name, a blank and the arguments.
    std::string Line(const std::string& arguments) const { return project + " " + arguments; }

    const std::string project = "P" + std::to_string(getpid());
    pid_t launcher = 0;
};
