#pragma once
// Conversions between the engine's text forms. UTF-16 texts are char16_t
// (wchar_t is 4 bytes here). File names and the names of wide streams are
// UTF-8 on this system; 8-bit engine texts in the "system code page" are
// Windows-1252. Every converter writes a terminated text into a caller's
// buffer and never past its capacity (counted in units, terminator included).

#include <cstdint>

// UTF-16 to UTF-8. Unpaired surrogates become U+FFFD. Returns the length
// written, or -1 (and an empty text) when the buffer is too small.
int __Utf16ToUtf8(char* buffer, int capacity, const char16_t* text);

// UTF-8 to UTF-16. Malformed bytes become U+FFFD. Returns the length written,
// or -1 (and an empty text) when the buffer is too small.
int __Utf8ToUtf16(char16_t* buffer, int capacity, const char* text);

// Windows-1252 to UTF-16, precomposed: length characters of text, or up to
// its terminator when length is -1. Nonzero (and an empty text) when the
// buffer cannot hold them and a terminator.
int __ToWide(char16_t* buffer, int capacity, const char* text, int length);

// Windows-1252 to UTF-16 into a buffer of capacity characters: the whole
// text when it and its terminator fit, else (and for a null text) the empty
// text; a capacity of 0 or less leaves the buffer untouched. Returns the
// buffer.
char16_t* __ToWideChar(char16_t* buffer, int capacity, const char* text);

// UTF-16 to Windows-1252; characters the code page lacks become '?'. Nonzero
// (and an empty text) when the buffer is too small.
int __ToNarrow(char* buffer, int capacity, const char16_t* text);

// Replaces every '\' by '/' in place, so that paths given with either
// separator reach the system with its own.
void __NativeSeparators(char* path);
