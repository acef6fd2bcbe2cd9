#pragma once
// The glyph table of a texture font: an array of 32-byte little-endian
// entries in the font's repository bytes.
//
//     0 uint16 character code (UTF-16), 2 two bytes of padding, 4 uL, 8 vT,
//     12 uR, 16 vB (texture rectangle), 20 left offset (added to the pen
//     before the glyph is placed), 24 first and 28 second advance part
//     (floats).
//
// Entries are normally stored at index (code - 32), so that the look-up is
// direct; other codes are searched for, and a code the table lacks gets
// entry 0 (the fallback glyph, normally the space). The reader never trusts
// a count: only whole entries that lie in the bytes are used.

#include <cstdint>
#include <vector>

struct TTextureGlyph
{
    uint16_t code;
    uint16_t padding;
    float uL;
    float vT;
    float uR;
    float vB;
    float leftOffset;
    float advance1;
    float advance2;
};

static_assert(sizeof(TTextureGlyph) == 32, "a glyph entry is 32 bytes");

constexpr int TextureGlyphSize = 32;

// The entries a table may use: the declared count held to the whole entries
// that size bytes hold (0 for a negative count). A count the bytes cannot
// hold is logged as an error naming the font.
int32_t UsableTextureGlyphCount(const char* fontName, int32_t declared, int64_t size);

// The entry at index of a table (explicit little-endian reads).
TTextureGlyph ReadTextureGlyph(const uint8_t* table, int32_t index);

// The glyph for a code among count entries: direct at code - 32 when that
// entry holds the code, else the first entry holding it, else entry 0. False
// (and no glyph) when the table has no entries.
bool FindTextureGlyph(const uint8_t* table, int32_t count, uint32_t code, TTextureGlyph* glyph);

// The bytes of a table holding the glyphs in order.
std::vector<uint8_t> WriteTextureGlyphTable(const std::vector<TTextureGlyph>& glyphs);
