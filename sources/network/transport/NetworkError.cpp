/*
 * Hands its variadic arguments on as a va_list to the system log's VPrint.
 */
#include "network/transport/NetworkError.h"

#include "core/system/TSystemLog.h"

#include <cstdarg>

void _perror(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    TSystemLog::VPrint(g_SystemLog, TSystemLog::LevelMessage, "_perror(): ", format, arguments);
    va_end(arguments);
}
