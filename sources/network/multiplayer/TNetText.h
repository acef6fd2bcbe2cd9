#pragma once
// TNetText: a fixed text as the game messages and the multiplayer records
// carry it: a uint32 count (units including the terminator; 0 when empty)
// followed by N units. The texts hold at most N - 1 units and a terminator;
// a longer text is cut. Received texts are read through Get, which never
// reads past the field and always terminates, whatever the count says.

#include <cstdint>
#include <cstring>

template <typename T, int N>
struct TNetText
{
    static constexpr int Capacity = N;

    uint32_t count;
    T text[N];

    // Stores value (none: empty), cut to N - 1 units.
    void Set(const T* value)
    {
        int length = 0;
        while (value && length < N - 1 && value[length])
            ++length;
        for (int i = 0; i < length; ++i)
            text[i] = value[i];
        text[length] = 0;
        count = length > 0 ? static_cast<uint32_t>(length + 1) : 0;
    }
    void Clear()
    {
        count = 0;
        text[0] = 0;
    }
    // Copies the text into out (N units): the units up to the first
    // terminator inside the field, at most N - 1; empty when count is 0.
    void Get(T* out) const
    {
        int length = 0;
        if (count != 0)
        {
            while (length < N - 1 && text[length])
                ++length;
        }
        for (int i = 0; i < length; ++i)
            out[i] = text[i];
        out[length] = 0;
    }
};

static_assert(sizeof(TNetText<char, 32>) == 36, "count and 32 bytes");
static_assert(sizeof(TNetText<char16_t, 32>) == 68, "count and 32 UTF-16 units");
static_assert(sizeof(TNetText<char16_t, 128>) == 260, "count and 128 UTF-16 units");
