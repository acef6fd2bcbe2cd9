/*
 * Converts glyph entries between table bytes and TTextureGlyph, and looks a character code up
 * directly in the bytes. Numbers are put together byte by byte, so neither the alignment of the
 * table nor the byte order of the machine matters. The look-up and the entry reader do not know
 * the size of the table: the count given to them must already be held to the bytes, which is what
 * UsableTextureGlyphCount works out.
 */
#include "engine/render/text/TextureGlyphTable.h"

#include "core/system/TSystemLog.h"

#include <cinttypes>
#include <cstring>

namespace {

uint16_t ReadU16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

float ReadFloat(const uint8_t* bytes)
{
    const uint32_t word = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                          static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    float value;
    // Copies the bit pattern; a pointer cast would break the aliasing rules.
    memcpy(&value, &word, sizeof(value));
    return value;
}

void WriteU16(uint8_t* bytes, uint16_t value)
{
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

void WriteFloat(uint8_t* bytes, float value)
{
    uint32_t word;
    memcpy(&word, &value, sizeof(word));
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(word >> (8 * i));
}

} // namespace

int32_t UsableTextureGlyphCount(const char* fontName, int32_t declared, int64_t size)
{
    // The division drops a partial entry at the end: 100 bytes hold 3 entries, so a declared 5
    // becomes 3.
    const int64_t whole = size > 0 ? size / TextureGlyphSize : 0;
    if (declared < 0 || declared > whole)
    {
        const int32_t used = declared < 0 ? 0 : static_cast<int32_t>(whole);
        LOG_ERROR("TTextureFont::OnResourceLoad(): error: ",
                  "'%s': %d glyphs declared, %" PRId64 " bytes hold %d; %d used", fontName, declared, size,
                  static_cast<int32_t>(whole), used);
        return used;
    }
    return declared;
}

TTextureGlyph ReadTextureGlyph(const uint8_t* table, int32_t index)
{
    // The index is not checked here; it must lie in 0..count - 1.
    const uint8_t* entry = table + static_cast<size_t>(index) * TextureGlyphSize;
    TTextureGlyph glyph;
    glyph.code = ReadU16(entry);
    glyph.padding = ReadU16(entry + 2);
    glyph.uL = ReadFloat(entry + 4);
    glyph.vT = ReadFloat(entry + 8);
    glyph.uR = ReadFloat(entry + 12);
    glyph.vB = ReadFloat(entry + 16);
    glyph.leftOffset = ReadFloat(entry + 20);
    glyph.advance1 = ReadFloat(entry + 24);
    glyph.advance2 = ReadFloat(entry + 28);
    return glyph;
}

bool FindTextureGlyph(const uint8_t* table, int32_t count, uint32_t code, TTextureGlyph* glyph)
{
    if (!table || count <= 0)
        return false;
    const auto codeAt = [table](int32_t index) { return ReadU16(table + static_cast<size_t>(index) * TextureGlyphSize); };
    // Stays 0 when neither look-up finds the code, which selects the fallback entry.
    int32_t found = 0;
    // Code 65 is tried at index 33. Testing for 32 first keeps the unsigned subtraction from
    // wrapping for control codes.
    if (code >= 32 && code - 32 < static_cast<uint32_t>(count) && codeAt(static_cast<int32_t>(code - 32)) == code)
        found = static_cast<int32_t>(code - 32);
    else
    {
        for (int32_t i = 0; i < count; ++i)
        {
            if (codeAt(i) == code)
            {
                found = i;
                break;
            }
        }
    }
    *glyph = ReadTextureGlyph(table, found);
    return true;
}

std::vector<uint8_t> WriteTextureGlyphTable(const std::vector<TTextureGlyph>& glyphs)
{
    std::vector<uint8_t> bytes(glyphs.size() * TextureGlyphSize);
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        uint8_t* entry = bytes.data() + i * TextureGlyphSize;
        const TTextureGlyph& glyph = glyphs[i];
        WriteU16(entry, glyph.code);
        WriteU16(entry + 2, glyph.padding);
        // The order must match the offsets 4 to 28 that ReadTextureGlyph uses.
        const float fields[] = {glyph.uL,         glyph.vT,       glyph.uR,      glyph.vB,
                                glyph.leftOffset, glyph.advance1, glyph.advance2};
        for (int f = 0; f < 7; ++f)
            WriteFloat(entry + 4 + 4 * f, fields[f]);
    }
    return bytes;
}
