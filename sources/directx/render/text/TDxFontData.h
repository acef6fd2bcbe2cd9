#pragma once
// TDxFontData: a font of one face and pixel size. It draws with a D3DX font
// through a D3DX sprite and measures with a GDI font of the same face and
// size; all three are made when the resource loads (on the first draw) and
// released when it unloads.
//
// 8-bit texts carry markup:
// - "|ddd" (a bar and three characters, read as a decimal number without
//   checking them) moves to column ddd from the tab origin;
// - "^" and a character: "^^" is one caret; "^." restores the base colour and
//   ":" swaps current and saved colour; "<", "|", ">" align left, centred and
//   right (">" ends the next segment at the current x); "a" to "r" pick the
//   palette colour; any other character the user colour (character - 'A')
//   of the font manager; colours keep the base alpha.
// - "\n" starts a new line 15 pixels down.
//
// Colours are packed with the first component in the lowest byte and handed
// to the D3DX font as they are. DrawMarkupTextInRect answers how far its
// last line reaches from the rectangle's left edge.

#include "core/math/TColor.h"
#include "core/system/TName.h"
#include "engine/render/text/TFontData.h"
#include "engine/system/resources/TResource.h"
#include "platform/d3d9/D3DX9Font.h"
#include "platform/window/GdiText.h"

#include <cstdint>

class TDxFontData : public TFontData, public TResource
{
public:
    static constexpr int LineAdvance = 15;
    static constexpr int PaletteSize = 18;
    // Sprite flags of every draw: alpha blending, sorted by texture, no
    // references taken on the textures.
    static constexpr DWORD SpriteFlags = 0x130;

    TDxFontData() = default;
    TDxFontData(const TDxFontData&) = delete;
    TDxFontData& operator=(const TDxFontData&) = delete;
    ~TDxFontData() override;

    int GetWideTextWidth(const char16_t* text, int length) override;
    int GetMarkupTextWidth(const char* text, int length) override;
    int DrawWideTextInRect(const TFontRect* rect, uint32_t color, const char16_t* text, int alignment) override;
    int DrawMarkupTextInRect(const TFontRect* rect, uint32_t color, const char* text, int alignment) override;
    int DrawWideText(int x, int y, uint32_t color, const char16_t* text, int alignment) override;
    int DrawText(int x, int y, uint32_t color, const char* text, int alignment) override;

    int OnResourceLoad() override;
    int OnResourceUnload() override;
    void OnDeviceLost() override;
    void OnDeviceReset() override;

    // Each float clamped to 0..1, x 255 + 0.5, truncated; the first
    // component in the lowest byte.
    static uint32_t PackColor(const TColor& color);
    // The markup palette entry of a code 'a' to 'r'; white for the codes past
    // the palette.
    static TColor PaletteColor(char code);

    TName faceName;
    int32_t pixelSize = 0;
    ID3DXFont* font = nullptr;
    ID3DXSprite* sprite = nullptr;
    HFONT gdiFont = nullptr;

private:
    // GDI width of a segment by alignment: all of it (0), half (1) or none
    // (2); -1 while the font is not loaded.
    int _Measure(const char* text, int length, int alignment);
    // Draws through the sprite (when there is one); nothing without a font.
    void _Draw(const char* text, int length, RECT* rect, DWORD format, uint32_t color);
    void _DrawWide(const char16_t* text, RECT* rect, DWORD format, uint32_t color);
};
