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
    if (tried)
        return font.get();
    tried = true;
    auto loaded = std::unique_ptr<TDialogFont>(new TDialogFont());
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        fprintf(stderr, "Dialog font: FreeType does not start\n");
        return nullptr;
    }
    loaded->library = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, DIALOG_FONT_FILE, 0, &face) != 0 ||
        FT_Set_Char_Size(face, 0, PointSize * 64, DotsPerInch, DotsPerInch) != 0)
    {
        fprintf(stderr, "Dialog font: cannot load \"%s\"\n", DIALOG_FONT_FILE);
        return nullptr;
    }
    loaded->face = face;
    loaded->ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    loaded->lineHeight = static_cast<int>(face->size->metrics.height >> 6);
    font = std::move(loaded);
    return font.get();
}

TDialogFont::~TDialogFont()
{
    if (face)
        FT_Done_Face(static_cast<FT_Face>(face));
    if (library)
        FT_Done_FreeType(static_cast<FT_Library>(library));
}

const TDialogFont::TGlyph& TDialogFont::Glyph(char32_t character)
{
    auto found = glyphs.find(character);
    if (found != glyphs.end())
        return found->second;
    TGlyph glyph;
    FT_Face ftFace = static_cast<FT_Face>(face);
    if (FT_Load_Char(ftFace, character, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0)
    {
        const FT_GlyphSlot slot = ftFace->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.height = static_cast<int>(bitmap.rows);
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
        for (int row = 0; row < glyph.height; ++row)
            for (int column = 0; column < glyph.width; ++column)
                glyph.coverage[static_cast<size_t>(row) * glyph.width + column] =
                    bitmap.buffer[row * bitmap.pitch + column];
    }
    return glyphs.emplace(character, std::move(glyph)).first->second;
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
        const TGlyph& glyph = Glyph(character);
        for (int row = 0; row < glyph.height; ++row)
            for (int column = 0; column < glyph.width; ++column)
                canvas.Blend(x + glyph.left + column, baseline - glyph.top + row, colour,
                             glyph.coverage[static_cast<size_t>(row) * glyph.width + column]);
        x += glyph.advance;
    }
}
