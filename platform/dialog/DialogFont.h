#pragma once
// The dialog font: an 8-point sans serif (Liberation Sans) at 96 dots per
// inch, drawn through FreeType with its glyphs kept once rendered. Texts are
// Unicode characters; callers convert from Windows-1252.

#include "platform/dialog/DialogCanvas.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
    struct TGlyph
    {
        int width = 0;
        int height = 0;
        int left = 0;
        int top = 0;
        int advance = 0;
        std::vector<uint8_t> coverage;
    };

    TDialogFont() = default;
    const TGlyph& Glyph(char32_t character);

    void* library = nullptr;
    void* face = nullptr;
    int ascent = 0;
    int lineHeight = 0;
    std::map<char32_t, TGlyph> glyphs;
};

// Windows-1252 text as Unicode characters.
std::u32string DialogText(const std::string& text);
