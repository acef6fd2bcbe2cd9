#pragma once
// Texts of telemetry reports. TTelemetryText builds a text in a fixed buffer
// by appending pieces and decimal numbers, allocating nothing and calling
// nothing outside this header, so that a crash report can be written inside
// the crash reporter's signal handler; a piece that does not fit is cut, and
// the text stays terminated.

#include <cstdint>

template <int Capacity>
class TTelemetryText
{
public:
    static_assert(Capacity > 1);

    void Append(const char* piece)
    {
        while (piece && *piece && length < Capacity - 1)
            text[length++] = *piece++;
        text[length] = 0;
    }
    void AppendDecimal(int32_t value)
    {
        char digits[12];
        int at = sizeof(digits) - 1;
        digits[at] = 0;
        uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
        do
        {
            digits[--at] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (value < 0)
            digits[--at] = '-';
        Append(digits + at);
    }

    const char* Text() const { return text; }
    int Length() const { return length; }

private:
    char text[Capacity] = {};
    int length = 0;
};

// Formats printf-style into a caller's buffer of 128 bytes: at most 127
// characters, always terminated. Returns the buffer.
char* FormatString128(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
