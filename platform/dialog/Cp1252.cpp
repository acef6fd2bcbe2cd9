/*
 * Converts text between Windows-1252 and UTF-8 by way of Unicode characters. One direction maps
 * each byte to a character and encodes it with AppendUtf8; the other has DecodeUtf8 rebuild the
 * characters and then maps each to a byte. What cannot be decoded or mapped is left out, so the
 * result may hold fewer characters than the input.
 */
#include "platform/dialog/Cp1252.h"

namespace {

// Takes the shortest of the four UTF-8 lengths that holds c, with six bits in each trailing byte:
// 0x20AC becomes 0xE2 0x82 0xAC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string Cp1252ToUtf8(const std::string& text)
{
    std::string out;
    // Unsigned, so that bytes from 0x80 up do not turn negative before the lookup.
    for (unsigned char byte : text)
        AppendUtf8(out, Cp1252ToUnicode(byte));
    return out;
}

std::vector<char32_t> DecodeUtf8(const std::string& text)
{
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < text.size())
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        if (lead < 0x80)
            c = lead;
        else if ((lead & 0xE0) == 0xC0)
            extra = 1, c = lead & 0x1F;
        else if ((lead & 0xF0) == 0xE0)
            extra = 2, c = lead & 0x0F;
        else if ((lead & 0xF8) == 0xF0)
            extra = 3, c = lead & 0x07;
        else
        {
            ++i;
            continue;
        }
        // A sequence cut off at the end.
        if (i + extra >= text.size())
            break;
        bool valid = true;
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
            {
                valid = false;
                break;
            }
            c = (c << 6) | (next & 0x3F);
        }
        if (!valid)
        {
            // Only the lead is dropped and the bytes after it are read again: 0xC3 0x41 loses 0xC3
            // and still gives 0x41.
            ++i;
            continue;
        }
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

std::string Utf8ToCp1252(const std::string& text)
{
    std::string out;
    for (char32_t c : DecodeUtf8(text))
    {
        unsigned char byte;
        if (UnicodeToCp1252(c, &byte))
            out += static_cast<char>(byte);
    }
    return out;
}
