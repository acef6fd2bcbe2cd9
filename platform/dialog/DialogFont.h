#pragma once
// The dialog font: an 8-point sans serif (Liberation Sans) at 96 dots per
// inch, drawn through FreeType with its glyphs kept once rendered. Texts are
// Unicode characters; callers convert from Windows-1252.

#include "platform/dialog/DialogCanvas.h"
#include "platform/shared/FreeTypeFace.h"

#include <cstdint>
#include <memory>
#include <string>

class TDialogFont
{
public:
    // The font, loaded on first use; null when it cannot be loaded.
    static TDialogFont* Get();

    ~TDialogFont();

    int Ascent() const { return ascent; }
    int LineHeight() const { return lineHeight; }
    int Width(const std::u32string& text);
    // Draws text with its first baseline at y.
    void Draw(TDialogCanvas& canvas, int x, int baseline, const std::u32string& text, uint32_t colour);

private:
    TDialogFont() = default;
    const TFreeTypeFace::TGlyph& Glyph(char32_t character);

    FT_Library library = nullptr;
    std::unique_ptr<TFreeTypeFace> face;
    int ascent = 0;
    int lineHeight = 0;
};

// Windows-1252 text as Unicode characters.
std::u32string DialogText(const std::string& text);
