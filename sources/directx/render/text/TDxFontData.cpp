/*
 * Draws text through D3DX and measures it with a GDI font of the same face and size. The markup
 * walkers cut a text into segments at its control codes; when drawing, each segment goes out
 * through _Draw and the width from _Measure moves the pen for the next one. The public draws call
 * Request first and give up when it fails, whereas the width queries load nothing and answer -1
 * for text they cannot measure yet. The D3DX font and sprite must also follow the device through
 * loss and reset, which the GDI font does not need.
 */
#include "directx/render/text/TDxFontData.h"

#include "core/system/TSystemLog.h"
#include "directx/render/device/DxState.h"
#include "engine/renderinterfaces/TFontManager.h"
#include "platform/window/Monitor.h"

#include <cstring>

namespace {

constexpr float F64 = 64.0f / 255.0f;
constexpr float F128 = 128.0f / 255.0f;
constexpr float F160 = 160.0f / 255.0f;
constexpr float F192 = 192.0f / 255.0f;

// Codes 'a' to 'r'.
constexpr TColor Palette[TDxFontData::PaletteSize] = {
    {0, 0, 1, 1},       {1, 1, 0, 1},       {1, 0, 0, 1},       {F160, 0, 0, 1},      {F128, 0, 1, 1},
    {F128, 0, F128, 1}, {0, 1, 1, 1},       {0, 1, 0, 1},       {1, 0, 1, 1},         {1, 1, 1, 1},
    {F192, F192, F192, 1}, {F128, F128, F128, 1}, {0, 0, 0, 1}, {F64, F128, 1, 1},    {0, F64, F128, 1},
    {0, 0, F128, 1},    {0, F128, F128, 1}, {F128, F128, F64, 1},
};

uint32_t PackChannel(float value)
{
    // The clamp keeps the result within one byte, so a channel cannot spill into its neighbour
    // when PackColor shifts them together. A value of 0.5 gives 128.
    value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return static_cast<uint32_t>(value * 255.0f + 0.5f);
}

// The colour's own channels under the base colour's alpha.
uint32_t WithBaseAlpha(const TColor& color, uint32_t base)
{
    // Alpha is the top byte. Palette code 'c' packs to 0xFF0000FF, and under a base alpha of 0x80
    // it becomes 0x800000FF, so faded text stays faded when its colour changes.
    return (TDxFontData::PackColor(color) & 0x00FFFFFFu) | (base & 0xFF000000u);
}

DWORD FormatOf(int alignment)
{
    return alignment == 1 ? DT_CENTER : (alignment == 2 ? DT_RIGHT : DT_LEFT);
}

int Length(const char* text, int length)
{
    // A negative length means up to the terminator; any other is taken as given and must not
    // exceed the text.
    return length < 0 ? static_cast<int>(strlen(text)) : length;
}

// The column of "|ddd": each character's code minus that of '0', weighted
// 100, 10 and 1.
int Column(const char* digits)
{
    // "120" gives 120, but a blank counts as -16, so " 50" gives -1550; short columns need leading
    // zeros, as in "050".
    return (digits[0] - '0') * 100 + (digits[1] - '0') * 10 + (digits[2] - '0');
}

} // namespace

uint32_t TDxFontData::PackColor(const TColor& color)
{
    return (PackChannel(color.a) << 24) | (PackChannel(color.b) << 16) | (PackChannel(color.g) << 8) |
           PackChannel(color.r);
}

TColor TDxFontData::PaletteColor(char code)
{
    const int index = code - 'a';
    // Codes past 'r' up to 0x7F have no palette entry: white.
    if (index < 0 || index >= PaletteSize)
        return TColor(1.0f, 1.0f, 1.0f, 1.0f);
    return Palette[index];
}

TDxFontData::~TDxFontData()
{
    // Unloading sets each pointer to null after releasing it, so it does no harm if the resource
    // was already unloaded.
    OnResourceUnload();
}

int TDxFontData::OnResourceLoad()
{
    const char* face = faceName.asChar();
    // A negative height asks for the character height rather than the cell height. Both fonts take
    // the same value, because segments are drawn with one and advanced by the width of the other.
    gdiFont = CreateFontA(-pixelSize, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
    const HRESULT result = D3DXCreateFontA(g_Dx.device, -pixelSize, 0, FW_NORMAL, 0, FALSE, DEFAULT_CHARSET,
                                           OUT_TT_ONLY_PRECIS, CLEARTYPE_QUALITY, 0, face, &font);
    if (FAILED(result))
    {
        font = nullptr;
        LOG_ERROR("TDxFontData::OnResourceLoad(): error: ", "error creating DirectX font %d", static_cast<int>(result));
    }
    // The sprite is optional: the draws skip Begin and End without it, and D3DX accepts a null
    // sprite.
    if (FAILED(D3DXCreateSprite(g_Dx.device, &sprite)))
        sprite = nullptr;
    if (font)
        font->PreloadGlyphs(0, 127);
    // The resource counts as loaded even when the D3DX font failed. Drawing then does nothing,
    // while measuring still works through the GDI font.
    SetLoaded(TResource::Loaded, TResource::KeepPages);
    return 0;
}

int TDxFontData::OnResourceUnload()
{
    if (sprite)
    {
        sprite->Release();
        sprite = nullptr;
    }
    if (font)
    {
        font->Release();
        font = nullptr;
    }
    if (gdiFont)
    {
        DeleteObject(gdiFont);
        gdiFont = nullptr;
    }
    return 0;
}

// D3DX objects hold device resources that have to be let go before the device can be reset;
// OnDeviceReset takes them up again afterwards.
void TDxFontData::OnDeviceLost()
{
    if (sprite)
        sprite->OnLostDevice();
    if (font)
        font->OnLostDevice();
}

void TDxFontData::OnDeviceReset()
{
    if (sprite)
        sprite->OnResetDevice();
    if (font)
        font->OnResetDevice();
}

int TDxFontData::_Measure(const char* text, int length, int alignment)
{
    if (state != StateLoaded || !gdiFont)
        return -1;
    HDC context = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(context, gdiFont);
    SIZE size{};
    GetTextExtentPoint32A(context, text, length, &size);
    // The previous object goes back into the context before its release, so the font is no longer
    // selected when OnResourceUnload deletes it.
    SelectObject(context, previous);
    ReleaseDC(nullptr, context);
    // The result is how far the pen moves on, not always the full width: a segment of 80 pixels
    // gives 80 on the left, 40 centred and 0 on the right.
    if (alignment == 1)
        return size.cx / 2;
    return alignment == 2 ? 0 : size.cx;
}

void TDxFontData::_Draw(const char* text, int length, RECT* rect, DWORD format, uint32_t color)
{
    // A font that could not be made draws nothing.
    if (!font || length <= 0)
        return;
    if (sprite)
        sprite->Begin(SpriteFlags);
    font->DrawTextA(sprite, text, length, rect, format, color);
    if (sprite)
        sprite->End();
}

void TDxFontData::_DrawWide(const char16_t* text, RECT* rect, DWORD format, uint32_t color)
{
    if (!font)
        return;
    if (sprite)
        sprite->Begin(SpriteFlags);
    font->DrawTextW(sprite, text, -1, rect, format, color);
    if (sprite)
        sprite->End();
}

int TDxFontData::GetWideTextWidth(const char16_t* text, int length)
{
    // An empty text is 0 wide whether or not the font is loaded, so this test comes before the one
    // that answers -1.
    if (!text || length == 0 || text[0] == 0)
        return 0;
    if (state != StateLoaded || !gdiFont)
        return -1;
    // GDI needs an explicit character count, so a negative length is counted up to the terminator
    // here.
    if (length < 0)
    {
        length = 0;
        while (text[length])
            ++length;
    }
    HDC context = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(context, gdiFont);
    SIZE size{};
    GetTextExtentPoint32W(context, text, length, &size);
    SelectObject(context, previous);
    ReleaseDC(nullptr, context);
    return size.cx;
}

int TDxFontData::GetMarkupTextWidth(const char* text, int length)
{
    if (!text)
        return 0;
    const int end = Length(text, length);
    if (state != StateLoaded)
        return -1;
    int sum = 0;
    int alignment = 0;
    int start = 0;
    int i = 0;
    while (i < end)
    {
        if (text[i] == '|' && i + 3 < end)
        {
            // The column replaces the sum instead of adding to it: "ab|050cd" measures 50 plus the
            // width of "cd". A bar with fewer than three characters after it stays ordinary text.
            sum = Column(text + i + 1);
            i += 4;
            start = i;
        }
        else if (text[i] == '^' && i + 1 < end)
        {
            const char code = text[i + 1];
            // Two carets measure as one.
            sum += _Measure(text + start, (code == '^' ? i + 1 : i) - start, alignment);
            if (code == '<')
                alignment = 0;
            else if (code == '|')
                alignment = 1;
            else if (code == '>')
                alignment = 2;
            // In "a^^b" the segment "a^" has been measured, and i moves from 1 to 3 so that "b"
            // starts the next one.
            i += 2;
            start = i;
        }
        else
            ++i;
    }
    return sum + _Measure(text + start, end - start, alignment);
}

int TDxFontData::DrawMarkupTextInRect(const TFontRect* rect, uint32_t color, const char* text, int alignment)
{
    if (Request() != 0 || !rect || !text)
        return 0;
    const int end = Length(text, -1);
    const int lineStart = rect->left;
    int x = lineStart;
    int y = rect->top;
    int tab = lineStart;
    int right = rect->right;
    uint32_t current = color;
    uint32_t saved = color;
    int start = 0;
    // Draws text[start, stop) at x and answers its measured width.
    auto drawSegment = [&](int stop) {
        // The lambda reads the pen, colour and alignment by reference, so a segment must be drawn
        // before its control code changes any of them.
        RECT area = {x, y, right, rect->bottom};
        _Draw(text + start, stop - start, &area, FormatOf(alignment), current);
        return _Measure(text + start, stop - start, alignment);
    };
    int i = 0;
    while (i < end)
    {
        const char c = text[i];
        if (c == '\n')
        {
            drawSegment(i);
            x = lineStart;
            tab = lineStart;
            y += LineAdvance;
            // A line starts afresh: both colours return to the base and the alignment to left,
            // even if the caller passed another one.
            current = saved = color;
            alignment = 0;
            start = ++i;
        }
        else if (c == '|' && i + 3 < end)
        {
            drawSegment(i);
            // Columns count from the line's left edge, not from the pen: with the rectangle at 20,
            // "|100" moves to 120 wherever the text before it ended.
            x = tab + Column(text + i + 1);
            i += 4;
            start = i;
        }
        else if (c == '^' && i + 1 < end)
        {
            const char code = text[i + 1];
            int width = 0;
            if (code == '^')
                width = drawSegment(i + 1);
            else
            {
                width = drawSegment(i);
                if (code == '.')
                {
                    // The colour being left is remembered, so that ":" can return to it: in
                    // "^cA^.B^:C" A is red, B has the base colour and C is red again.
                    saved = current;
                    current = color;
                }
                else if (code == ':')
                {
                    const uint32_t swap = current;
                    current = saved;
                    saved = swap;
                }
                else if (code == '<')
                    alignment = 0;
                else if (code == '|')
                    alignment = 1;
                else if (code == '>')
                {
                    // With the rectangle at 0, "|200^>12" first moves the pen to 200; that becomes
                    // the right edge, the area starts again at the tab origin, and "12" ends at
                    // 200.
                    right = x;
                    x = tab;
                    alignment = 2;
                }
                else if (code >= 'a')
                {
                    saved = current;
                    current = WithBaseAlpha(PaletteColor(code), color);
                }
                else
                {
                    saved = current;
                    // 'A' asks for user colour 0, 'B' for 1. Without a font manager the colour is
                    // white.
                    const TColor user =
                        g_FontManager ? g_FontManager->GetUserColor(code - 'A') : TColor(1.0f, 1.0f, 1.0f, 1.0f);
                    current = WithBaseAlpha(user, color);
                }
            }
            x += width;
            i += 2;
            start = i;
        }
        else
            ++i;
    }
    return x + drawSegment(end) - lineStart;
}

int TDxFontData::DrawText(int x, int y, uint32_t color, const char* text, int alignment)
{
    if (Request() != 0 || !text)
        return 0;
    if (alignment == 2)
        x -= GetMarkupTextWidth(text, -1);
    else if (alignment == 1)
        x -= GetMarkupTextWidth(text, -1) / 2;
    // With DT_NOCLIP and the default left alignment only the top left corner matters, so the other
    // two edges can stay 0. Alignment has already been applied by shifting x.
    RECT area = {x, y, 0, 0};
    const int length = Length(text, -1);
    _Draw(text, length, &area, DT_NOCLIP, color);
    return _Measure(text, length, alignment);
}

int TDxFontData::DrawWideText(int x, int y, uint32_t color, const char16_t* text, int alignment)
{
    if (Request() != 0 || !text)
        return 0;
    // This has to follow Request, since an unloaded font would measure as -1. A text 100 wide
    // centred at 400 starts at 350, and the answer is 50.
    const int width = GetWideTextWidth(text, -1);
    if (alignment == 2)
        x -= width;
    else if (alignment == 1)
        x -= width / 2;
    // The format has no DT_NOCLIP, so text is cut off 1000 pixels to the right of or below its
    // start.
    RECT area = {x, y, x + 1000, y + 1000};
    _DrawWide(text, &area, 0, color);
    return alignment == 1 ? width / 2 : (alignment == 2 ? 0 : width);
}

int TDxFontData::DrawWideTextInRect(const TFontRect* rect, uint32_t color, const char16_t* text, int alignment)
{
    if (Request() != 0 || !rect || !text || !font)
        return 0;
    RECT area = {rect->left, rect->top, rect->right, rect->bottom};
    const DWORD format = DT_WORDBREAK | (alignment == 1 ? DT_CENTER : (alignment == 2 ? DT_RIGHT : 0));
    if (sprite)
        sprite->Begin(SpriteFlags);
    // Lines wrap at word breaks within the rectangle. The font is called directly because the
    // height it returns is the result here, unlike the widths of the other draws, and _DrawWide
    // would drop it.
    const int height = font->DrawTextW(sprite, text, -1, &area, format, color);
    if (sprite)
        sprite->End();
    return height;
}
