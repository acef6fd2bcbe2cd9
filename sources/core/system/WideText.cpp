/*
 * Converts terminated texts between UTF-8, UTF-16 and Windows-1252. The UTF-8 pair works by code
 * point, decoding one and encoding it again, while the Windows-1252 pair maps one unit to one
 * unit. Room for the terminator is checked before anything is stored, and a text that does not fit
 * ends in Fail, which leaves the buffer empty rather than cut.
 */
#include "core/system/WideText.h"

#include "platform/shared/Windows1252.h"

namespace {

constexpr char32_t Replacement = 0xFFFD;

char16_t FromWindows1252(unsigned char c)
{
    return static_cast<char16_t>(Cp1252ToUnicode(c));
}

char ToWindows1252(char16_t unit)
{
    unsigned char byte = 0;
    return UnicodeToCp1252(unit, &byte) ? static_cast<char>(byte) : '?';
}

// Empties the buffer if it has room for a terminator at all. The UTF-8 converters return the -1 as
// it is; __ToWide and __ToNarrow turn it into 1.
int Fail(char* buffer, int capacity)
{
    if (capacity > 0)
        buffer[0] = 0;
    return -1;
}

int Fail(char16_t* buffer, int capacity)
{
    if (capacity > 0)
        buffer[0] = 0;
    return -1;
}

// Decodes one code point of UTF-8 at text; advances text past it.
char32_t DecodeUtf8(const unsigned char*& text)
{
    // The caller must not stand on the terminator, since the lead byte is consumed
    // unconditionally.
    const unsigned char lead = *text++;
    if (lead < 0x80)
        return lead;
    int extra;
    char32_t point;
    // The smallest code point that needs this many bytes. Overlong forms fall below it: C0 80
    // would decode to 0 and put a terminator inside the text, but becomes U+FFFD.
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0)
    {
        extra = 1;
        point = lead & 0x1F;
        minimum = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        extra = 2;
        point = lead & 0x0F;
        minimum = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        extra = 3;
        point = lead & 0x07;
        minimum = 0x10000;
    }
    else
    {
        // A stray continuation byte or a lead of F8 and above costs one byte, and decoding resumes
        // at the next.
        return Replacement;
    }
    for (int i = 0; i < extra; ++i)
    {
        // The terminator fails this test too, so a sequence cut off by the end of the text is not
        // read past it.
        if ((*text & 0xC0) != 0x80)
            return Replacement; // the byte starts the next character
        // Each byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
        point = point << 6 | (*text++ & 0x3F);
    }
    if (point < minimum || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return Replacement;
    return point;
}

} // namespace

int __Utf16ToUtf8(char* buffer, int capacity, const char16_t* text)
{
    int length = 0;
    for (const char16_t* p = text; *p;)
    {
        char32_t point = *p++;
        // A high surrogate at the end sees the terminator here and falls through to the
        // replacement. D83D DE00 combines to 0x1F600.
        if (point >= 0xD800 && point <= 0xDBFF && *p >= 0xDC00 && *p <= 0xDFFF)
            point = 0x10000 + ((point - 0xD800) << 10) + (*p++ - 0xDC00);
        else if (point >= 0xD800 && point <= 0xDFFF)
            point = Replacement;

        unsigned char bytes[4];
        int count;
        if (point < 0x80)
        {
            bytes[0] = static_cast<unsigned char>(point);
            count = 1;
        }
        else if (point < 0x800)
        {
            bytes[0] = static_cast<unsigned char>(0xC0 | point >> 6);
            bytes[1] = static_cast<unsigned char>(0x80 | (point & 0x3F));
            count = 2;
        }
        else if (point < 0x10000)
        {
            bytes[0] = static_cast<unsigned char>(0xE0 | point >> 12);
            bytes[1] = static_cast<unsigned char>(0x80 | (point >> 6 & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | (point & 0x3F));
            count = 3;
        }
        else
        {
            bytes[0] = static_cast<unsigned char>(0xF0 | point >> 18);
            bytes[1] = static_cast<unsigned char>(0x80 | (point >> 12 & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | (point >> 6 & 0x3F));
            bytes[3] = static_cast<unsigned char>(0x80 | (point & 0x3F));
            count = 4;
        }
        // The whole character and a terminator must fit, so no sequence is ever split.
        if (length + count + 1 > capacity)
            return Fail(buffer, capacity);
        for (int i = 0; i < count; ++i)
            buffer[length++] = static_cast<char>(bytes[i]);
    }
    // Each pass has already kept room for the terminator, so this fails only for an empty text
    // without capacity.
    if (length + 1 > capacity)
        return Fail(buffer, capacity);
    buffer[length] = 0;
    return length;
}

int __Utf8ToUtf16(char16_t* buffer, int capacity, const char* text)
{
    int length = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;)
    {
        const char32_t point = DecodeUtf8(p);
        if (point >= 0x10000)
        {
            if (length + 3 > capacity)
                return Fail(buffer, capacity);
            // The reverse of the pairing above: 0x1F600 less 0x10000 is 0xF600, giving D83D and
            // DE00.
            buffer[length++] = static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
            buffer[length++] = static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
        }
        else
        {
            if (length + 2 > capacity)
                return Fail(buffer, capacity);
            buffer[length++] = static_cast<char16_t>(point);
        }
    }
    if (length + 1 > capacity)
        return Fail(buffer, capacity);
    buffer[length] = 0;
    return length;
}

int __ToWide(char16_t* buffer, int capacity, const char* text, int length)
{
    if (length < 0)
    {
        length = 0;
        while (text[length])
            ++length;
    }
    if (length + 1 > capacity)
        return Fail(buffer, capacity) != 0;
    // With an explicit length, zeros inside the text are copied as characters.
    for (int i = 0; i < length; ++i)
        buffer[i] = FromWindows1252(static_cast<unsigned char>(text[i]));
    buffer[length] = 0;
    return 0;
}

char16_t* __ToWideChar(char16_t* buffer, int capacity, const char* text)
{
    // Checked first because the null branch writes buffer[0] directly.
    if (capacity <= 0)
        return buffer;
    if (!text)
        buffer[0] = 0;
    else
        __ToWide(buffer, capacity, text, -1);
    return buffer;
}

int __ToNarrow(char* buffer, int capacity, const char16_t* text)
{
    int length = 0;
    while (text[length])
        ++length;
    if (length + 1 > capacity)
        return Fail(buffer, capacity) != 0;
    // Units are converted one by one, so a surrogate pair takes two places.
    for (int i = 0; i < length; ++i)
        buffer[i] = ToWindows1252(text[i]);
    buffer[length] = 0;
    return 0;
}

void __NativeSeparators(char* path)
{
    // Working bytewise suits UTF-8 as well, where the byte of '\' never occurs inside a longer
    // character.
    for (char* p = path; *p; ++p)
    {
        if (*p == '\\')
            *p = '/';
    }
}
