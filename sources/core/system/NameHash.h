#pragma once
// NameHash: the 32-bit value of every name. A table-driven loop over the
// reflected CRC-32 table (polynomial 0xEDB88320), but with an arithmetic right
// shift of the running value and no initial or final inversion, so it is not
// the standard CRC-32 and must not be replaced by a library one. Case matters,
// nothing is trimmed, the empty text gives 0.

#include <array>
#include <cstdint>

namespace NameHashDetail {

constexpr std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        table[i] = value;
    }
    return table;
}

inline constexpr std::array<uint32_t, 256> Table = MakeTable();

} // namespace NameHashDetail

constexpr uint32_t NameHash(const char* text, int length, uint32_t start)
{
    uint32_t value = start;
    for (int i = 0; i < length; ++i)
    {
        uint32_t index = (value ^ static_cast<unsigned char>(text[i])) & 0xFF;
        // Shift as a signed number: the top bit fills the vacated bits.
        uint32_t shifted = (value >> 8) | ((value & 0x80000000u) ? 0xFF000000u : 0u);
        value = shifted ^ NameHashDetail::Table[index];
    }
    return value;
}

// The hash of a zero-terminated text with start value 0, as every name uses.
constexpr uint32_t NameHash(const char* text)
{
    int length = 0;
    while (text[length])
        ++length;
    return NameHash(text, length, 0);
}
