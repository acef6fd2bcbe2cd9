#include "core/system/Abort.h"

#include "core/system/CallStack.h"
#include "core/system/SystemServices.h"
#include "core/system/TFileSystemLock.h"
#include "core/system/TSystemLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unistd.h>

TTerminationCallback g_TerminationCallback = nullptr;

namespace {

constexpr int BoxTextSize = 4000;

// Once the data folder is known the log can reach its file; before that, a
// fatal error names the current folder so its report is not lost.
void ForceUnlock(const char* prefix)
{
    if (IsFileSystemLocked())
    {
        g_FileSystemLock->Unlock(TName("."));
        LOG_WARNING(prefix, "file system forcefully unlocked");
    }
}

// Fatal lines go to the log and, since nothing else may show them, to
// standard error as well.
void FatalLine(int level, const char* prefix, const char* format, ...) __attribute__((format(printf, 3, 4)));
void FatalLine(int level, const char* prefix, const char* format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    TSystemLog::Print(g_SystemLog, level, prefix, "%s", text);
    fprintf(stderr, "%s%s\n", prefix, text);
}

[[maybe_unused]] const char* ShortFileName(const char* file)
{
    for (const char* marker : {"quellary/", "quellary\\"})
    {
        if (const char* found = strstr(file, marker))
            return found + strlen(marker);
    }
    return file;
}

} // namespace

void __Abort(const char* function, const char* file, int line, const char* format, ...)
{
    ForceUnlock("__Abort(): warning: ");

    char message[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);

#ifdef QUELLARY_UPDATER
    // The update program ends with one line and exit code 1: no call stack
    // and no box, since it may run where nobody can answer one.
    (void)file;
    (void)line;
    char prefix[256];
    snprintf(prefix, sizeof(prefix), "%s(): abort: ", function);
    FatalLine(TSystemLog::LevelFatal, prefix, "%s", message);
    __TerminateApplication("%s", message);
#else
    FatalLine(TSystemLog::LevelFatal, "=== ABORT: ", "%s", "");
    FatalLine(TSystemLog::LevelMessage, "", "%s(%d) : abort in %s: %s", file, line, function, message);
    FatalLine(TSystemLog::LevelMessage, "", "callstack");

    TCallStackEntry entries[MaxCallStackEntries];
    const int count = __GetCallStack(entries);

    char box[BoxTextSize];
    int used = snprintf(box, sizeof(box), "Terminal error: '%s'\n\nCall stack:\n\n", message);
    // The first entry is this function.
    for (int i = 1; i < count; ++i)
    {
        const TCallStackEntry& entry = entries[i];
        FatalLine(TSystemLog::LevelMessage, "", "    %s(%d) : %s+%d (%s)", entry.file, entry.line, entry.function,
                  entry.displacement, entry.module);
        if (used < BoxTextSize - 1)
            used += snprintf(box + used, sizeof(box) - used, "     %-40s  \t%s @ %s(%d)\n", entry.function,
                             entry.module, ShortFileName(entry.file), entry.line);
        if (strcmp(entry.function, "WinMain") == 0)
            break;
    }

    __ShowErrorBox("Quellary engine", box);
    // The termination hook (the telemetry's abort report) gets the message.
    __TerminateApplication("%s", message);
#endif
}

void __TerminateApplication(const char* format, ...)
{
    ForceUnlock("__TerminateApplication(): warning: ");

    static char reason[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(reason, sizeof(reason), format, arguments);
    va_end(arguments);

    if (g_TerminationCallback)
        g_TerminationCallback(reason);
    fflush(nullptr);
    _exit(1);
}
