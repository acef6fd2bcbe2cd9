// The canvas's texts: the current font of the font manager draws them at
// screen pixels, the aperture's points scaled by the scale factors; without
// a font a text is reported and not drawn.
#include "directx/render/text/TDxCanvasManager.h"

#include "core/system/TSystemLog.h"
#include "engine/render/text/TFontData.h"
#include "engine/renderinterfaces/TFontManager.h"
#include "engine/system/localization/TLocalizationManager.h"

#include <string>

void TDxCanvasManager::SetFont(TName name, float size)
{
    if (!g_FontManager)
    {
        pCurrentFont = nullptr;
        return;
    }
    // The size follows the vertical scale and is truncated to whole pixels: 15 at scaleY 1.5 asks
    // for 22. Sizes that truncate to the same number therefore ask for the same font.
    pCurrentFont = g_FontManager->CreateFont(name, static_cast<int>(size * scaleY));
}

// The width is in screen pixels of the already scaled font and is not converted back to canvas
// units; -1 tells that no font is set.
int TDxCanvasManager::GetWideTextWidth(const char16_t* text, int length)
{
    return pCurrentFont ? pCurrentFont->GetWideTextWidth(text, length) : -1;
}

int TDxCanvasManager::GetMarkupTextWidth(const char* text, int length)
{
    return pCurrentFont ? pCurrentFont->GetMarkupTextWidth(text, length) : -1;
}

int TDxCanvasManager::_ReportNoFont(const char* text)
{
    LOG_WARNING("TFont::Write(): warning: ", "font with no font data (text '%s')", text);
    return 0;
}

namespace {

// A wide text as 8-bit characters for a log line; characters past 0xFF
// become '?'.
std::string Narrow(const char16_t* text)
{
    std::string narrow;
    // A null text gives an empty string, and the result stops at 255 characters. Code 0xE9 is kept
    // as one byte, while 0x20AC becomes '?'.
    for (; text && *text && narrow.size() < 255; ++text)
        narrow += *text < 0x100 ? static_cast<char>(*text) : '?';
    return narrow;
}

TFontRect Scaled(const TCanvasRect& rect, float scaleX, float scaleY)
{
    // Each edge is scaled and truncated towards zero on its own: left 10 and right 101 at scaleX
    // 1.5 become 15 and 151.
    return TFontRect{static_cast<int32_t>(rect.left * scaleX), static_cast<int32_t>(rect.top * scaleY),
                     static_cast<int32_t>(rect.right * scaleX), static_cast<int32_t>(rect.bottom * scaleY)};
}

const char16_t* LocalizedText(TName textId)
{
    if (!g_LocalizationManager)
        return nullptr;
    const char16_t* text = g_LocalizationManager->GetText(textId, 1);
    // An empty text counts as missing, so callers have one null test for both.
    return text && *text ? text : nullptr;
}

} // namespace

void TDxCanvasManager::DrawLocalizedTextInRect(const TCanvasRect& rect, const TColor& color, TName textId,
                                               int alignment)
{
    // The text is looked up before the font is checked, so a missing text returns silently and is
    // never reported as a font problem.
    const char16_t* text = LocalizedText(textId);
    if (!text)
        return;
    if (!pCurrentFont)
    {
        _ReportNoFont(Narrow(text).c_str());
        return;
    }
    const TFontRect scaled = Scaled(rect, scaleX, scaleY);
    pCurrentFont->DrawWideTextInRect(&scaled, color.Pack(), text, alignment);
}

void TDxCanvasManager::DrawLocalizedText(float x, float y, const TColor& color, TName textId, int alignment)
{
    const char16_t* text = LocalizedText(textId);
    if (!text)
        return;
    // The coordinates go on unscaled, since DrawWideText applies the scale factors and also
    // reports a missing font; scaling here would apply them twice.
    DrawWideText(x, y, color, text, alignment);
}

void TDxCanvasManager::DrawTextInRect(const TCanvasRect& rect, const TColor& color, const char* text, int alignment)
{
    if (!pCurrentFont)
    {
        _ReportNoFont(text);
        return;
    }
    // The rectangle must be in screen pixels because the font knows nothing of the canvas scale.
    // The markup in the text is interpreted on this path.
    const TFontRect scaled = Scaled(rect, scaleX, scaleY);
    pCurrentFont->DrawMarkupTextInRect(&scaled, color.Pack(), text, alignment);
}

void TDxCanvasManager::DrawText(float x, float y, const TColor& color, const char* text, int alignment)
{
    if (!pCurrentFont)
    {
        _ReportNoFont(text);
        return;
    }
    // Unlike DrawTextInRect, this hands the text to the font's plain draw, which TDxFontData
    // carries out in a single piece and a single colour.
    pCurrentFont->DrawText(static_cast<int>(x * scaleX), static_cast<int>(y * scaleY), color.Pack(), text,
                           alignment);
}

void TDxCanvasManager::DrawWideText(float x, float y, const TColor& color, const char16_t* text, int alignment)
{
    if (!pCurrentFont)
    {
        _ReportNoFont(Narrow(text).c_str());
        return;
    }
    pCurrentFont->DrawWideText(static_cast<int>(x * scaleX), static_cast<int>(y * scaleY), color.Pack(), text,
                               alignment);
}
