#pragma once
// Faces for text: a face name at a pixel size, drawn by FreeType. GDI's text
// measure and the Direct3D fonts take their faces from here, so what one
// measures is what the other draws.
//
// Faces by name: "Arial" is Liberation Sans (the same metrics); every other
// name is DejaVu Sans. The first use of a name that is not the family used
// logs one line. Files are found through fontconfig where the build has it,
// else at Debian's paths. Heights are GDI's: a negative height is the
// character (em) height in pixels, a positive one the cell height (ascent
// plus descent), 0 a default of 16 pixels; em heights are held to 1..2048.
//
// Widths are the sums of the glyphs' hinted advances, without kerning, as
// GDI's plain measure gives them. Glyphs are kept once rendered. Characters
// are UTF-16 units; 8-bit texts are Windows-1252.

#include "platform/shared/FreeTypeFace.h"

#include <memory>
#include <mutex>
#include <string>

class TFontFace
{
public:
    using TGlyph = TFreeTypeFace::TGlyph;

    // The face for a name and GDI height, shared by every user of the same
    // file and size; null when no font file loads (logged).
    static std::shared_ptr<TFontFace> Open(const char* faceName, int height);
    // The file a face name is drawn from ("" when none is found).
    static std::string FileFor(const char* faceName);

    ~TFontFace();
    TFontFace(const TFontFace&) = delete;
    TFontFace& operator=(const TFontFace&) = delete;

    int PixelSize() const { return pixelSize; }
    int Ascent() const { return ascent; }
    int Descent() const { return descent; }
    int LineHeight() const { return ascent + descent; }
    const std::string& File() const { return file; }

    // The face's glyph number of a character (0, the missing glyph, for one
    // it lacks).
    unsigned GlyphIndex(char32_t character);
    // A glyph by number; an empty one for a number the face cannot render.
    // The reference stays valid while the face lives.
    const TGlyph& GlyphAt(unsigned index);
    const TGlyph& Glyph(char32_t character) { return GlyphAt(GlyphIndex(character)); }
    unsigned GlyphCount() const;
    int Advance(char32_t character) { return Glyph(character).advance; }
    // Width of length units (-1: up to the terminator).
    int Width(const char16_t* text, int length);
    // Width of length Windows-1252 bytes (-1: up to the terminator).
    int Width(const char* text, int length);

private:
    TFontFace() = default;

    std::string file;
    int pixelSize = 0;
    int ascent = 0;
    int descent = 0;
    std::unique_ptr<TFreeTypeFace> face;
    std::mutex glyphLock;
};

// Windows-1252 bytes as UTF-16 units (length -1: up to the terminator).
std::u16string __FontText(const char* text, int length);
