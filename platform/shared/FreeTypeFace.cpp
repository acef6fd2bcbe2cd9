/*
 * Owns one FreeType face and turns its glyphs into tightly packed coverage bitmaps. Open loads the
 * face, the caller sets its size through Face(), and GlyphAt renders a glyph on its first request
 * and answers later ones from the map. The map is not keyed by size, so the size has to be set
 * before the first GlyphAt.
 */
#include "platform/shared/FreeTypeFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstring>

std::unique_ptr<TFreeTypeFace> TFreeTypeFace::Open(FT_Library library, const char* file)
{
    FT_Face face = nullptr;
    if (!library || FT_New_Face(library, file, 0, &face) != 0)
        return nullptr;
    return std::unique_ptr<TFreeTypeFace>(new TFreeTypeFace(face));
}

TFreeTypeFace::~TFreeTypeFace()
{
    FT_Done_Face(face);
}

unsigned TFreeTypeFace::GlyphIndex(char32_t character) const
{
    return FT_Get_Char_Index(face, character);
}

unsigned TFreeTypeFace::GlyphCount() const
{
    return static_cast<unsigned>(face->num_glyphs);
}

const TFreeTypeFace::TGlyph& TFreeTypeFace::GlyphAt(unsigned index)
{
    auto found = glyphs.find(index);
    if (found != glyphs.end())
        return *found->second;
    auto glyph = std::make_unique<TGlyph>();
    // A glyph that fails to load or render is stored empty as well, so it is not tried again.
    if (index < GlyphCount() && FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) == 0 &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0)
    {
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // Advances are in 1/64 pixel: 480 is 7.5 pixels and gives (480 + 32) >> 6 = 8.
        glyph->advance = static_cast<int>((slot->advance.x + 32) >> 6);
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.buffer)
        {
            glyph->width = static_cast<int>(bitmap.width);
            glyph->height = static_cast<int>(bitmap.rows);
            glyph->left = slot->bitmap_left;
            glyph->top = slot->bitmap_top;
            glyph->coverage.resize(static_cast<size_t>(glyph->width) * glyph->height);
            // The pitch may exceed the width, so rows are copied singly.
            for (int row = 0; row < glyph->height; ++row)
                memcpy(&glyph->coverage[static_cast<size_t>(row) * glyph->width],
                       bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch, glyph->width);
        }
    }
    return *glyphs.emplace(index, std::move(glyph)).first->second;
}
