// A texture font's glyph table as a repository holds it, behind the count a
// cluster image declares: the input is that count (32-bit little-endian)
// followed by the table's bytes. The count is held to the bytes, every
// usable entry is read and looked up, and texts are measured and wrapped
// with the table as a loaded font's, so that anything reading past the
// entries is found.
//
// Slower than most targets by its reader's own work: a code outside the
// table's direct range is looked up by a walk over every entry, for each
// character of each measured text (half of the time in a profile).
#include "FuzzEnvironment.h"

#include "engine/render/text/TTextureFont.h"
#include "engine/render/text/TTextureFontManager.h"
#include "engine/render/text/TextureGlyphTable.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    if (size < 4)
        return 0;
    const int32_t declared = static_cast<int32_t>(static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                                                  static_cast<uint32_t>(data[2]) << 16 |
                                                  static_cast<uint32_t>(data[3]) << 24);
    // A copy of exactly the table, so that reading past it is reported.
    const std::vector<uint8_t> table(data + 4, data + size);
    const int32_t count = UsableTextureGlyphCount("fuzz", declared, static_cast<int64_t>(table.size()));

    volatile float sum = 0.0f;
    std::vector<uint32_t> codes = {0, 10, 13, 31, 32, 65, 126, 127, 0x20AC, 0xFFFF};
    for (int32_t i = 0; i < count; ++i)
    {
        const TTextureGlyph glyph = ReadTextureGlyph(table.data(), i);
        sum = sum + glyph.advance1;
        if (i < 64)
            codes.push_back(glyph.code);
    }
    for (uint32_t code : codes)
    {
        TTextureGlyph glyph;
        if (FindTextureGlyph(table.data(), count, code, &glyph))
            sum = sum + glyph.uL;
    }

    // The table as the current font's, loaded.
    if (!g_TextureFontManager)
        return 0;
    TTextureFont font;
    font.name = TName("fuzz");
    font.lineHeight = 20;
    font.baseline = 15.0f;
    font.cellWidth = 10.0f;
    font.cellHeight = 20.0f;
    font.glyphCount = declared;
    g_TextureFontManager->SetArray(TTextureFont::TypeId, &font, 1);
    g_TextureFontManager->SetFont(TName("fuzz"), 20.0f, 0.5f);
    font.size = static_cast<uint32_t>(table.size());
    font.glyphTable = table.empty() ? nullptr : table.data();
    font.state = TResource::StateLoaded;
    const char16_t* text = u"The quick brown fox\r\njumps over  the lazy dog \u20ac\u00e9";
    sum = sum + g_TextureFontManager->GetTextWidthW(text, 0);
    for (float width : {0.0f, 50.0f, 1000.0f})
        sum = sum + g_TextureFontManager->MeasureText(width, text, 1.0f, 2.0f).height;
    g_TextureFontManager->SetArray(TTextureFont::TypeId, nullptr, 0);
    return 0;
}
