#pragma once
// The update program's run: it is started with the project name P and the
// arguments of P's own program. Flags in the arguments, the stored setting
// and held keys decide whether it works at all; it checks whether it must
// replace itself, asks the host for updates, shows its dialogs, and at its
// end starts "P.dll" with the arguments and ends a running "P.exe".
//
// Exit codes: 0 for every ordinary end, 7 when a new copy of the program was
// stored as "relayup.new.dll" (or the host requires one); nothing is started
// or ended then.

#include <cstdint>

constexpr int ProjectNameSize = 128;
constexpr int ArgumentsSize = 1024;
constexpr int ExitCommandLineSize = 512;
constexpr int ExitCodeSelfUpdate = 7;

struct TUpdaterRun
{
    char projectName[ProjectNameSize] = {};
    char arguments[ArgumentsSize] = {};
    // While 1 the exit path starts the project's program.
    int32_t startProgram = 1;
};

extern TUpdaterRun g_UpdaterRun;

// The project name is the text before the first blank and the arguments
// everything after it; a text without a blank, or one that starts with one,
// is the project name. False, with an error logged and nothing set, when
// the name has more than 127 characters or the arguments more than 1,023.
bool __ParseCommandLine(const char* text);

// The version text of "P.dll"; "0" when it has none.
const char* __CheckFileVersion();

// The exit path: starts "P.dll" with the arguments while the start-program
// flag is set (nothing when that line would pass 511 characters: an error
// is logged), ends the first running "P.exe" and waits for it. 0.
int __ExitUpdater();

// The whole run for the command-line text that follows the program's path;
// the exit code.
int __RunUpdater(const char* commandLine);
