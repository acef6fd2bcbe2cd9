/*
 * Checks the byte form of glyph tables, the search for a character code and the limit on a
 * declared glyph count. Tables are made by WriteTextureGlyphTable and read back by
 * ReadTextureGlyph or FindTextureGlyph. The search is told a number of entries but no byte size,
 * so that number must not exceed what the bytes hold; UsableTextureGlyphCount works out such a
 * number.
 */
#include "engine/render/text/TextureGlyphTable.h"

#include "core/system/PlatformFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// One entry written byte by byte: code 0x20AC, padding 0x0102, then the
// seven floats 0.5, 0.25, 1.0, -2.0, 1.5, 3.0 and 0.125.
const std::vector<uint8_t> EuroEntry = {
    0xAC, 0x20, 0x02, 0x01,                         // code, padding
    0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3E, // uL 0.5, vT 0.25
    0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, // uR 1.0, vB -2.0
    0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x40, 0x40, // left offset 1.5, advance 3.0
    0x00, 0x00, 0x00, 0x3E,                         // advance 0.125
};

TEST(TextureGlyphTable, EntriesAre32LittleEndianBytes)
{
    const TTextureGlyph euro{0x20AC, 0x0102, 0.5f, 0.25f, 1.0f, -2.0f, 1.5f, 3.0f, 0.125f};
    EXPECT_EQ(WriteTextureGlyphTable({euro}), EuroEntry);

    const TTextureGlyph read = ReadTextureGlyph(EuroEntry.data(), 0);
    // Compares every bit, the padding field included: two 16-bit fields and seven floats fill the
    // 32 bytes without gaps.
    EXPECT_EQ(memcmp(&read, &euro, sizeof(read)), 0);
}

// Entries of codes 32, 33, 65 and 66 at 0 to 3: code - 32 holds 32 and 33
// only.
std::vector<uint8_t> MixedTable()
{
    // Each entry's uL is its own index, so a glyph that was found tells which entry it came from.
    std::vector<TTextureGlyph> glyphs;
    const uint16_t codes[] = {32, 33, 65, 66};
    for (int i = 0; i < 4; ++i)
        glyphs.push_back(TTextureGlyph{codes[i], 0, static_cast<float>(i), 0, 0, 0, 0, 0, 0});
    return WriteTextureGlyphTable(glyphs);
}

TEST(TextureGlyphTable, LookUpIsDirectThenSearchedThenEntryZero)
{
    const std::vector<uint8_t> table = MixedTable();
    struct TCase
    {
        uint32_t code;
        float entry;
    };
    // 33 direct; 65 and 66 searched (entries 33 and 34 do not exist);
    // 67, 0 and 31 are missing and get entry 0.
    for (const TCase& c : {TCase{33, 1}, TCase{65, 2}, TCase{66, 3}, TCase{67, 0}, TCase{0, 0}, TCase{31, 0}})
    {
        TTextureGlyph glyph;
        // A missing code still counts as success, because entry 0 stands in for it. For 65 the
        // direct index is 65 - 32 = 33, beyond the four entries, so the search finds it at 2.
        ASSERT_TRUE(FindTextureGlyph(table.data(), 4, c.code, &glyph)) << c.code;
        EXPECT_EQ(glyph.uL, c.entry) << c.code;
    }
    // Only the entries counted are searched.
    TTextureGlyph glyph;
    // Code 66 lies at entry 3, outside the two counted, so entry 0 is given.
    ASSERT_TRUE(FindTextureGlyph(table.data(), 2, 66, &glyph));
    EXPECT_EQ(glyph.uL, 0.0f);
}

TEST(TextureGlyphTable, ATableWithoutEntriesHasNoGlyph)
{
    const std::vector<uint8_t> table = MixedTable();
    TTextureGlyph glyph;
    // Without entries there is no entry 0 to fall back on, so the lookup fails; a null table fails
    // whatever its count.
    EXPECT_FALSE(FindTextureGlyph(table.data(), 0, 32, &glyph));
    EXPECT_FALSE(FindTextureGlyph(nullptr, 4, 32, &glyph));
}

class TextureGlyphCountTest : public PlatformTest
{
};

TEST_F(TextureGlyphCountTest, TheCountIsHeldToTheWholeEntriesOfTheBytes)
{
    EXPECT_EQ(UsableTextureGlyphCount("Fontin 20", 3, 96), 3);
    // 100 bytes have room for three entries, but declaring fewer is no error and the declared
    // count stands.
    EXPECT_EQ(UsableTextureGlyphCount("Fontin 20", 2, 100), 2);
    EXPECT_EQ(LogText().find("error"), std::string::npos);

    // 127 / 32 gives 3 whole entries; the 31 bytes left over do not make a fourth.
    EXPECT_EQ(UsableTextureGlyphCount("Fontin 20", 4, 127), 3);
    EXPECT_NE(LogText().find("TTextureFont::OnResourceLoad(): error: 'Fontin 20': 4 glyphs declared, 127 bytes "
                             "hold 3; 3 used"),
              std::string::npos);
    // A negative count becomes 0 and is reported too, although the bytes would hold three.
    EXPECT_EQ(UsableTextureGlyphCount("Fontin 20", -1, 96), 0);
    EXPECT_NE(LogText().find("'Fontin 20': -1 glyphs declared, 96 bytes hold 3; 0 used"), std::string::npos);
}

} // namespace
