/*
 * Formats a printf-style message and hands it to the stream, or does nothing without one; text
 * beyond 511 characters is cut off.
 */
#include "platform/physx/TSdkReport.h"

#include <cstdarg>
#include <cstdio>

void ReportSdkError(NxUserOutputStream* stream, NxErrorCode code, const char* file, int line, const char* format, ...)
{
    if (!stream)
        return;
    char message[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    stream->reportError(code, message, file, line);
}
