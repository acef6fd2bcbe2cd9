#pragma once
// faultward: the crash reporter. InitFaultward installs handlers for the
// signals of a crash (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS),
// running on an alternate stack so that a stack overflow is reported too.
// When one arrives on any thread, the handler
//   1. writes the report to standard error: a line
//      "faultward: <signal> (<description>) at <address>" and the call stack;
//   2. calls UserCallback, when set, with the first line's text after
//      "faultward: " (the program installs the routine that sends a crash
//      report);
//   3. ends the process by the same signal, with the default action, so the
//      crash looks to the parent as it would have without the reporter.
// A crash inside the report or the callback ends the process at once by its
// signal. The callback runs inside a signal handler: it may use only what a
// crashed process can still rely on.
//
// Rules: call InitFaultward once, on the main thread, early at start-up;
// only the calling thread gets the alternate stack.

// Receives the crash's description.
using TFaultwardCallback = void (*)(const char* info);

extern "C" {

// Null until the program sets it.
extern TFaultwardCallback UserCallback;

// options: 0 for the report and the callback; FaultwardQuiet leaves out the
// report. stackSize: bytes of the alternate stack, 0 for the default (at
// least the system's minimum is used). reserved: 0.
// Returns 0, or -1 when an argument is invalid or a handler could not be
// installed (the handlers installed stay).
int InitFaultward(int options, int stackSize, int reserved);
}

constexpr int FaultwardQuiet = 1;
constexpr int FaultwardDefaultStackSize = 64 * 1024;
