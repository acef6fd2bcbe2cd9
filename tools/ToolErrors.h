#pragma once
// How the data tools report a fault in their input: "FILE(LINE): error:
// TEXT" on standard error, or "FILE: error: TEXT" without a line, and the
// exit code 1.
#include <cstdio>
#include <string>

inline int Fail(const std::string& file, int line, const std::string& text)
{
    if (line > 0)
        std::fprintf(stderr, "%s(%d): error: %s\n", file.c_str(), line, text.c_str());
    else
        std::fprintf(stderr, "%s: error: %s\n", file.c_str(), text.c_str());
    return 1;
}
