#pragma once
// A private X server (Xvfb) for the tests that need a desktop the window
// system can reach: it runs for the life of the object on a display number
// the server picks itself.

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class XvfbServer
{
public:
    XvfbServer()
    {
        int channel[2];
        if (pipe(channel) != 0)
            return;
        process = fork();
        if (process == 0)
        {
            close(channel[0]);
            const std::string fd = std::to_string(channel[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0",
                   "1024x768x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(channel[1]);
        // The server writes its display number once it accepts clients.
        char text[32] = {};
        size_t length = 0;
        while (length < sizeof(text) - 1)
        {
            const ssize_t got = read(channel[0], text + length, sizeof(text) - 1 - length);
            if (got <= 0)
                break;
            length += static_cast<size_t>(got);
            if (text[length - 1] == '\n')
                break;
        }
        close(channel[0]);
        if (length > 0 && text[length - 1] == '\n')
            display = ":" + std::string(text, length - 1);
    }

    ~XvfbServer()
    {
        if (process > 0)
        {
            kill(process, SIGTERM);
            waitpid(process, nullptr, 0);
        }
    }

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":<number>", or empty when the server did not start.
    const std::string& Display() const { return display; }

private:
    pid_t process = -1;
    std::string display;
};
