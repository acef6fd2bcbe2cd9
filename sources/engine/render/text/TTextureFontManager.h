#pragma once
// TTextureFontManager: the manager "TextureFont". It owns the cluster array
// of texture fonts (class type 38) and a current font with a scale and a
// letter spacing, and prints, measures and wraps UTF-16 text in it through
// the canvas's 2-D triangle batch (canvas shader of kind 5, one batch per
// layer texture).
//
// Alignment codes: the units digit is the horizontal alignment (0 left,
// 1 centre, 2 right), the tens digit the vertical alignment in rectangles
// (0 centre, 1 top, 2 bottom). Positions are in canvas aperture units.
//
// Rules: without a current font prints draw nothing, widths and heights
// answer -1 and measures (0, 0, 0, 1). The current font refers into the
// cluster's font array, so handing over or emptying that array forgets it:
// callers set a font again after a cluster load. Narrow texts are widened
// (Windows-1252) into a shared buffer of 2,048 characters; a longer one
// counts as the empty text. Every operation requests the font resource
// first. While `font_pixelsnap` is nonzero, pen positions are rounded to
// whole pixels. Main thread only.

#include "core/math/TColor.h"
#include "core/system/TName.h"
#include "core/system/templates/DArray.h"
#include "engine/renderinterfaces/CanvasRecords.h"
#include "engine/render/text/TTextureFont.h"
#include "engine/system/managers/TManager.h"

#include <cstdint>

class TCanvasManager;
class TShader;
class TTexture;

// What a measure answers: the widest line, the total height and the line
// count; empty is 1 (and the rest 0) for an empty text or without a font.
struct TTextMeasure
{
    float width;
    float height;
    float lineCount;
    float empty;
};

class TTextureFontManager : public TManager
{
public:
    // Characters of the shared wide buffer for narrow texts.
    static constexpr int WideBufferSize = 2048;
    // Whole characters of one vertex reservation: the canvas's 2-D triangle
    // batch holds 1,152 vertices, six a character.
    static constexpr int MaxPieceCharacters = 1152 / 6;
    // The canvas drawing kind of textured 2-D triangles.
    static constexpr int CanvasShaderKind = 5;

    // Registers as the owner of the font array; no font, scale 1, spacing 0.
    TTextureFontManager();
    ~TTextureFontManager() override;

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    // Takes the font array and forgets the current font.
    int SetArray(uint32_t typeId, void* data, int32_t count) override;

    // Makes the font of that name current: scale = size / its line height.
    // An unknown name is fatal.
    void SetFont(TName fontName, float size, float letterSpacing);

    // One run at a point, formatted with the printf conventions.
    void Printf(float x, float y, const TColor& color, int align, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    // Formatted text wrapped in a rectangle, line spacing 0.
    void PrintfRect(const TCanvasRect& rect, const TColor& color, int align, int justify, float paragraphSpacing,
                    const char* format, ...) __attribute__((format(printf, 7, 8)));
    // One run; the run stops before the glyph that would carry the pen more
    // than maxWidth beyond x (-1 or 0: no limit).
    void Print(float x, float y, const TColor& color, const char16_t* text, int align, float maxWidth);
    void PrintRect(const TCanvasRect& rect, const TColor& color, const char16_t* text, int align, float lineSpacing,
                   int justify, float paragraphSpacing);
    // The localized text (with "$(name)" references expanded) as one run: a
    // negative width with the current scale and spacing; 0 or more with
    // scale 1, spacing 0 and that maximum width. Nothing for the null id.
    void PrintLocalized(float x, float y, const TColor& color, TName textId, int align, float width);
    void PrintLocalizedRect(const TCanvasRect& rect, const TColor& color, TName textId, int align);

    // Width of the first count characters (all when count <= 0); -1
    // without a current font.
    float GetTextWidth(const char* text, int count);
    float GetTextWidthW(const char16_t* text, int count);
    // Line height x scale; -1 without a current font.
    float GetFontHeight();
    // The text wrapped to the width; the running height is pixel-snapped
    // after every line.
    TTextMeasure MeasureText(float width, const char16_t* text, float lineSpacing, float paragraphSpacing);
    TTextMeasure MeasureLocalized(float width, TName textId, float lineSpacing, float paragraphSpacing);

    TTextureFont* GetCurrentFont() const { return pCurrentFont; }
    float GetScale() const { return scale; }
    float GetSpacing() const { return spacing; }
    int GetFontCount() const { return fonts.Count(); }
    TTextureFont* GetFont(int index) { return &fonts[index]; }

    // floor(x + 0.5) while font_pixelsnap is nonzero, else x.
    static float Snap(float x);

private:
    // How one run is drawn.
    struct TRunStyle
    {
        float scale;
        float spacing;
        // Added after every space when above 0.
        float wordGap;
        // Above 0: the run stops before the glyph that would carry the pen
        // further beyond its start.
        float maxWidth;
    };
    // One line of wrapped text.
    struct TWrapLine
    {
        int start;
        int count;
        // The x offset of alignment 1 and 2 is taken from this width.
        float alignWidth;
        float wordGap;
        // Ended by CR or LF.
        bool hardBreak;
        // Ended by the end of the text.
        bool last;
        // Where the next line starts.
        int next;
    };

    // The current font, requested; null without one.
    TTextureFont* _RequestFont();
    // The program's canvas; null (logged) when there is none.
    static TCanvasManager* _Canvas();

    // The width rule over count characters.
    static float _TextWidth(const TTextureFont& font, const char16_t* text, int count, float s, float p);
    // One run: count characters (all when count <= 0).
    void _DrawRun(TTextureFont& font, float x, float y, const TColor& color, const char16_t* text, int count,
                  int align, const TRunStyle& style);
    // The quads of one layer, in reservations of whole characters.
    void _FillLayer(TCanvasManager* canvas, TShader* shader, TTexture* texture, uint32_t packed,
                    const TTextureFont& font, float x, float top, const char16_t* text, int count,
                    const TRunStyle& style);

    // The line that starts at start (TTextureFontManager_Wrap.cpp).
    static TWrapLine _NextLine(const TTextureFont& font, const char16_t* text, int length, int start, float width,
                               float s, float p, bool justify);
    static TTextMeasure _Measure(const TTextureFont& font, const char16_t* text, float width, float s, float p,
                                 float lineSpacing, float paragraphSpacing, bool snapRows);
    void _DrawWrapped(TTextureFont& font, const TCanvasRect& rect, const TColor& color, const char16_t* text,
                      int align, float lineSpacing, bool justify, float paragraphSpacing);

    // Narrow text in the shared wide buffer.
    static const char16_t* _Widen(const char* text);
    // The localized text of an id, expanded; null for the null id or
    // without a localization manager.
    static const char16_t* _Localized(TName textId);

    TTextureFont* pCurrentFont = nullptr;
    float scale = 1.0f;
    float spacing = 0.0f;
    DArray<TTextureFont, 1> fonts;
};

// The program's texture-font manager.
extern TTextureFontManager* g_TextureFontManager;
