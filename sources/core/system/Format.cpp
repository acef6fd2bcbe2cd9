/*
 * Formats printf-style text into fixed storage: a per-thread ring of buffers, or a buffer the
 * caller supplies. Narrow text goes through vsnprintf, which cuts what does not fit and still
 * terminates it; UTF-16 text goes through __VFormatW.
 */
#include "core/system/Format.h"

#include <cstdio>

char* __VFormat(const char* format, va_list arguments)
{
    thread_local char ring[FormatRingSize][FormatRingBufferSize];
    thread_local int next = 0;

    char* buffer = ring[next];
    // The ninth call on a thread reuses the first buffer.
    next = (next + 1) % FormatRingSize;
    vsnprintf(buffer, FormatRingBufferSize, format, arguments);
    return buffer;
}

char* __Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    char* buffer = __VFormat(format, arguments);
    va_end(arguments);
    return buffer;
}

char* __FormatBuffer(char* buffer, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(buffer, FormatBufferSize, format, arguments);
    va_end(arguments);
    return buffer;
}

char16_t* __FormatBufferW(char16_t* buffer, const char16_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    __VFormatW(buffer, FormatBufferWSize, format, arguments);
    va_end(arguments);
    return buffer;
}
