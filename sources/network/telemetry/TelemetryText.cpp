/*
 * Wraps vsnprintf with the size fixed at 128, whatever the caller's buffer really holds.
 */
#include "network/telemetry/TelemetryText.h"

#include <cstdarg>
#include <cstdio>

char* FormatString128(char* buffer, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(buffer, 128, format, arguments);
    va_end(arguments);
    return buffer;
}
