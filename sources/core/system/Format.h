#pragma once
// Text formatting with the printf conventions into fixed buffers, never into
// allocated strings.
//
// __Format returns the next of 8 buffers of 2,048 characters, used in turn, so
// a result stays valid for the next seven calls on the same thread; callers use
// it at once. Each thread has its own ring. Longer results are cut.

#include <cstdarg>

char* __Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same over an argument list: the next buffer of the same ring.
char* __VFormat(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));

// Formats into a caller's buffer of 1,024 characters and returns it.
char* __FormatBuffer(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Formats UTF-16 into a caller's buffer of 2,048 units and returns it. The
// conventions are the wide printf's: %s and %ls take a 16-bit text, %S and %hs
// an 8-bit one; %c takes a 16-bit unit, %C and %hc an 8-bit character;
// "I64" marks a 64-bit integer.
char16_t* __FormatBufferW(char16_t* buffer, const char16_t* format, ...);

// The formatter behind __FormatBufferW, for any capacity (at least 1 unit).
int __VFormatW(char16_t* buffer, int capacity, const char16_t* format, va_list arguments);

constexpr int FormatRingSize = 8;
constexpr int FormatRingBufferSize = 2048;
constexpr int FormatBufferSize = 1024;
constexpr int FormatBufferWSize = 2048;
