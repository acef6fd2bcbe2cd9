#include "core/system/LogWinError.h"

#include "core/system/TSystemLog.h"

#include <cerrno>
#include <cstring>

void LogWinError(const char* text)
{
    // Taken first: writing the log may change errno.
    const int code = errno;
    if (code == 0)
        return;
    char message[256];
    // The GNU strerror_r returns the text, which may not be in the buffer.
    const char* description = strerror_r(code, message, sizeof(message));
    TSystemLog::Report(g_SystemLog, "", TSystemLog::LevelError, "LogWinError(): error: ", "%d: %s: %s", code, text,
                       description);
    errno = code;
}
