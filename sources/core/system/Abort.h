#pragma once
// Fatal errors. A broken invariant or an exhausted fixed capacity ends the
// program through __Abort, which never returns: it logs "=== ABORT: ", the
// location and message, and the call stack, shows them in a message box (on
// standard error while there is no window) and terminates with exit code 1
// through __TerminateApplication, with the message as the reason.
// Callers pass their function's text (for template members the instance's
// full name, e.g. "SArray<char,256,0>::SetCount"), the source file and the
// line; ABORT fills in the last two. The update program's build only logs
// "<function>(): abort: <message>" at level 100 (and on standard error) and
// ends with exit code 1.

[[noreturn]] void __Abort(const char* function, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

#define ABORT(function, ...) __Abort((function), __FILE__, __LINE__, __VA_ARGS__)

// Unlocks the file system by force when it is locked, hands the reason to
// the termination callback when one is installed and ends the process with
// exit code 1.
[[noreturn]] void __TerminateApplication(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Called with the reason just before the process ends; null when none.
using TTerminationCallback = void (*)(const char* reason);
extern TTerminationCallback g_TerminationCallback;
