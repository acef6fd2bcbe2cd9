/*
 * Loads one FreeType face at a fixed size, then measures and draws text with it. Get hands the
 * same font to all callers. Width and Draw both step by the advance of the glyphs from Glyph, so a
 * measured width matches the distance drawn.
 */
#include "platform/dialog/DialogFont.h"

#include "platform/dialog/Cp1252.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>

namespace {

constexpr int PointSize = 8;
constexpr int DotsPerInch = 96;

} // namespace

std::u32string DialogText(const std::string& text)
{
    std::u32string out;
    out.reserve(text.size());
    for (unsigned char byte : text)
        out += Cp1252ToUnicode(byte);
    return out;
}

TDialogFont* TDialogFont::Get()
{
    static std::unique_ptr<TDialogFont> font;
    static bool tried = false;
    // A failed load is remembered too, so it is reported once and later calls return null without
    // another try.
    if (tried)
        return font.get();
    tried = true;
    // Kept local until every step has succeeded; on an early return its destructor releases what
    // was opened.
    auto loaded = std::unique_ptr<TDialogFont>(new TDialogFont());
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        fprintf(stderr, "Dialog font: FreeType does not start\n");
        return nullptr;
    }
    loaded->library = library;
    loaded->face = TFreeTypeFace::Open(library, DIALOG_FONT_FILE);
    // The size is in 1/64 point: 512 for 8 points, about 10.7 pixels at 96 dots per inch.
    if (!loaded->face ||
        FT_Set_Char_Size(loaded->face->Face(), 0, PointSize * 64, DotsPerInch, DotsPerInch) != 0)
    {
        fprintf(stderr, "Dialog font: cannot load \"%s\"\n", DIALOG_FONT_FILE);
        return nullptr;
    }
    const FT_Size_Metrics& metrics = loaded->face->Face()->size->metrics;
    // Metrics are in 1/64 pixel; the shift drops the fraction.
    loaded->ascent = static_cast<int>(metrics.ascender >> 6);
    loaded->lineHeight = static_cast<int>(metrics.height >> 6);
    font = std::move(loaded);
    return font.get();
}

TDialogFont::~TDialogFont()
{
    // The face goes before the library it was made in.
    face.reset();
    if (library)
        FT_Done_FreeType(library);
}

const TFreeTypeFace::TGlyph& TDialogFont::Glyph(char32_t character)
{
    return face->GlyphAt(face->GlyphIndex(character));
}

int TDialogFont::Width(const std::u32string& text)
{
    int width = 0;
    for (char32_t character : text)
        width += Glyph(character).advance;
    return width;
}

void TDialogFont::Draw(TDialogCanvas& canvas, int x, int baseline, const std::u32string& text, uint32_t colour)
{
    for (char32_t character : text)
    {
        const TFreeTypeFace::TGlyph& glyph = Glyph(character);
        // The glyph's top counts upwards from the baseline while canvas rows count downwards,
        // hence the subtraction.
        for (int row = 0; row < glyph.height; ++row)
            for (int column = 0; column < glyph.width; ++column)
                canvas.Blend(x + glyph.left + column, baseline - glyph.top + row, colour,
                             glyph.coverage[static_cast<size_t>(row) * glyph.width + column]);
        x += glyph.advance;
    }
}
