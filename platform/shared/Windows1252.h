#pragma once
// Windows-1252, the 8-bit code page of the engine's and the update
// program's texts, byte by byte to and from Unicode. Bytes below 0x80 and
// from 0xA0 are Latin-1; the five bytes the code page leaves open (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same
// value, so every byte has a character and comes back from it.

// 0x80 to 0x9F.
inline constexpr char32_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The Unicode character of a byte.
constexpr char32_t Cp1252ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return Windows1252High[byte - 0x80];
    return byte;
}

// The byte of a character; false for one outside the code page.
constexpr bool UnicodeToCp1252(char32_t character, unsigned char* byte)
{
    if (character < 0x80 || (character >= 0xA0 && character < 0x100))
    {
        *byte = static_cast<unsigned char>(character);
        return true;
    }
    for (int i = 0; i < 32; ++i)
        if (Windows1252High[i] == character)
        {
            *byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    return false;
}
