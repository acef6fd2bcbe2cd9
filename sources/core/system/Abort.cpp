#include "core/system/Abort.h"

#include <cstdarg>
#include <cstdio>
#include <unistd.h>

// Until the log exists the fatal report goes to standard error, with the same
// texts the log will carry, and the process ends with exit code 1.
void __Abort(const char* function, const char* file, int line, const char* format, ...)
{
    char message[1024];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);

    fprintf(stderr, "=== ABORT: \n");
    fprintf(stderr, "%s(%d) : abort in %s: %s\n", file, line, function, message);
    fflush(stderr);
    _exit(1);
}
