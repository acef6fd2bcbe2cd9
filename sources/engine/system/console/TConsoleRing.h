#pragma once
// TConsoleRing: the console's rings of lines (output and command history):
// a capacity word, the lines, write and read positions and a count. A ring
// of N places holds at most N - 1 lines; adding to a full ring drops the
// oldest. Lines are addressed by age: 0 is the newest.

#include "core/system/templates/SString.h"

#include <cstdint>

template <int N, int Length>
struct TConsoleRing
{
    int32_t capacity = N;
    SString<Length> lines[N];
    int32_t write = 0;
    int32_t read = 0;
    int32_t count = 0;

    // The text must fit Length - 1 characters.
    void Add(const char* text)
    {
        lines[write] = text;
        write = (write + 1) % N;
        if (write == read)
            read = (read + 1) % N;
        else
            ++count;
    }
    const char* Get(int age) const { return lines[((write - 1 - age) % N + N) % N].c_str(); }
    int Count() const { return count; }
    void Clear() { write = read = count = 0; }
};
