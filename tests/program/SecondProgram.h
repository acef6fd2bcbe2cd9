#pragma once
// The built program started beside the one running in this process, as a
// second player's machine: in a folder of its own (its own temporary folder,
// so its own single-instance mutex, settings and documents) with the shipped
// start-up script, lines of the test's own put before its main loop, the
// front end's repositories and the shipped levels; headless (SDL's offscreen
// video and dummy audio). Its log is read as it grows; it ends as the
// desktop ends it, and then runs the lines put after its main loop, or it is
// killed outright. A program that ends by itself is noticed at once, so that
// nothing waits on a peer already gone.
#include "TemporaryFolder.h"

#include <string>
#include <sys/types.h>

class TSecondProgram
{
public:
    // Starts the program with the lines run before and after the main loop.
    void Start(const std::string& beforeLoop, const std::string& afterLoop = "");
    // Its log holds the text now.
    bool Logged(const std::string& text) const;
    // Ends it (SIGTERM) and waits for its end: its exit code, -1 after a
    // signal or when it never started.
    int End();
    // Ends it at once (SIGKILL), as a crash would.
    void Kill();
    // Whether it has ended by itself (neither End nor Kill ended it).
    bool Ended();
    // How it ended, with the last lines of its log and of its error output:
    // a failure message.
    std::string Ending() const;
    ~TSecondProgram();

    std::string Log() const;
    // The bytes of a file it wrote into its folder; empty when there is none.
    std::string File(const std::string& name) const;

private:
    TemporaryFolder folder;
    pid_t pid = -1;
    // Set once it has ended by itself: its wait status.
    bool ended = false;
    int status = 0;
};
