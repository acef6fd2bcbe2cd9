// The texture-font manager: registration, the font array, the current font
// and the operations that take texts from the caller.
#include "engine/render/text/TTextureFontManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "core/system/Abort.h"
#include "core/system/Format.h"
#include "core/system/TSystemLog.h"
#include "core/system/WideText.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/system/localization/TLocalizationManager.h"
#include "engine/system/managers/TManagerManager.h"

#include <cstdarg>

TTextureFontManager* g_TextureFontManager = nullptr;

namespace {

// The program's texture-font manager, registered as ("TextureFont",
// "TextureFont").
struct TTextureFontManagerInstance
{
    // Declared before registered so that the manager is fully constructed when its address is
    // passed to RegisterManager. g_ManagerManager must already be set at that point.
    TTextureFontManager manager;
    int registered;
    TTextureFontManagerInstance()
        : registered(g_ManagerManager->RegisterManager("TextureFont", "TextureFont", &g_TextureFontManager, &manager))
    {
    }
    ~TTextureFontManagerInstance()
    {
        // The global is cleared only while it still points here, so a different manager installed
        // since then is left in place.
        if (g_TextureFontManager == &manager)
            g_TextureFontManager = nullptr;
    }
};

TTextureFontManagerInstance s_TextureFontManager;

const char16_t EmptyText[1] = {0};

} // namespace

// A reference to this function from elsewhere makes the linker keep this object file, and with it
// the static instance that registers the manager.
int __TextureFontManagerLinkAnchor()
{
    return s_TextureFontManager.registered;
}

TTextureFontManager::TTextureFontManager()
{
    // The manager joins the cluster only if one exists at construction; there is no later attempt
    // here.
    if (g_Cluster)
        g_Cluster->AddManager(this, &TTextureFont::GetDescription());
}

TTextureFontManager::~TTextureFontManager()
{
    // The current font points into the array, so it is dropped before the array is cleared.
    pCurrentFont = nullptr;
    fonts.Clear();
}

int TTextureFontManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        ClusterArray(TTextureFont::TypeId, fonts, TTextureFont::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TTextureFontManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    if (typeId != TTextureFont::TypeId)
        return 1;
    // Null data or a negative count is treated as an empty array and still succeeds. Only a
    // foreign type id returns 1.
    if (!data || count < 0)
        count = 0;
    // The current font lies in the array being replaced.
    pCurrentFont = nullptr;
    fonts.Attach(static_cast<TTextureFont*>(data), count);
    // An image carries the glyph view its saving program had: none of it
    // exists here.
    for (int i = 0; i < count; ++i)
        fonts[i].__ResetRuntime();
    return 0;
}

// The first font with a matching name becomes current, and its scale and spacing apply to later
// calls until the next SetFont. A size of 24 with a line height of 32 gives a scale of 0.75. An
// unknown name aborts instead of keeping the previous font.
void TTextureFontManager::SetFont(TName fontName, float size, float letterSpacing)
{
    for (int i = 0; i < fonts.Count(); ++i)
    {
        TTextureFont& font = fonts[i];
        if (font.name != fontName)
            continue;
        pCurrentFont = &font;
        if (font.lineHeight > 0)
            scale = size / static_cast<float>(font.lineHeight);
        else
        {
            LOG_ERROR("TTextureFontManager::SetFont(): error: ", "'%s': line height %d, scale 1 used",
                      fontName.asChar(), font.lineHeight);
            scale = 1.0f;
        }
        spacing = letterSpacing;
        return;
    }
    ABORT("TTextureFontManager::SetFont", "'%s': undeclared font", fontName.asChar());
}

// Returns null when no font is selected, so callers must check. A selected font is returned
// whether or not it is loaded yet.
TTextureFont* TTextureFontManager::_RequestFont()
{
    if (pCurrentFont)
        pCurrentFont->Request();
    return pCurrentFont;
}

TCanvasManager* TTextureFontManager::_Canvas()
{
    if (!g_CanvasManager)
        LOG_ERROR("TTextureFontManager: error: ", "no canvas manager draws the text");
    return g_CanvasManager;
}

const char16_t* TTextureFontManager::_Widen(const char* text)
{
    // One buffer serves all calls, so the result is valid only until the next _Widen. Text that
    // must last longer has to be copied.
    static char16_t buffer[WideBufferSize];
    return __ToWideChar(buffer, WideBufferSize, text);
}

// Null means there is nothing to draw. An empty id gives it silently, while a missing localization
// manager is logged; callers handle both alike.
const char16_t* TTextureFontManager::_Localized(TName textId)
{
    if (textId.IsEmpty())
        return nullptr;
    if (!g_LocalizationManager)
    {
        LOG_ERROR("TTextureFontManager: error: ", "no localization manager gives the text of '%s'", textId.asChar());
        return nullptr;
    }
    return g_LocalizationManager->GetText(textId, 1);
}

void TTextureFontManager::Printf(float x, float y, const TColor& color, int align, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const char* text = __VFormat(format, arguments);
    va_end(arguments);
    TTextureFont* font = _RequestFont();
    // The text is widened only once a font is known, and drawn at once from the shared wide
    // buffer. The last style value, the width limit that Print passes on, is 0 here.
    if (font)
        _DrawRun(*font, x, y, color, _Widen(text), 0, align, TRunStyle{scale, spacing, 0.0f, 0.0f});
}

void TTextureFontManager::PrintfRect(const TCanvasRect& rect, const TColor& color, int align, int justify,
                                     float paragraphSpacing, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const char* text = __VFormat(format, arguments);
    va_end(arguments);
    TTextureFont* font = _RequestFont();
    if (font)
        _DrawWrapped(*font, rect, color, _Widen(text), align, 0.0f, justify != 0, paragraphSpacing);
}

void TTextureFontManager::Print(float x, float y, const TColor& color, const char16_t* text, int align,
                                float maxWidth)
{
    TTextureFont* font = _RequestFont();
    // Null text draws nothing, yet the font has already been requested by then.
    if (font && text)
        _DrawRun(*font, x, y, color, text, 0, align, TRunStyle{scale, spacing, 0.0f, maxWidth});
}

void TTextureFontManager::PrintRect(const TCanvasRect& rect, const TColor& color, const char16_t* text, int align,
                                    float lineSpacing, int justify, float paragraphSpacing)
{
    TTextureFont* font = _RequestFont();
    if (font && text)
        _DrawWrapped(*font, rect, color, text, align, lineSpacing, justify != 0, paragraphSpacing);
}

void TTextureFontManager::PrintLocalized(float x, float y, const TColor& color, TName textId, int align, float width)
{
    TTextureFont* font = _RequestFont();
    if (!font)
        return;
    const char16_t* text = _Localized(textId);
    if (!text)
        return;
    // The sign of width selects the style. A negative width uses the scale and spacing from
    // SetFont and passes no limit. Zero or more passes width as the limit and ignores both, using
    // scale 1 and spacing 0, so a width of 200 draws at the font's nominal size.
    if (width < 0.0f)
        _DrawRun(*font, x, y, color, text, 0, align, TRunStyle{scale, spacing, 0.0f, 0.0f});
    else
        _DrawRun(*font, x, y, color, text, 0, align, TRunStyle{1.0f, 0.0f, 0.0f, width});
}

void TTextureFontManager::PrintLocalizedRect(const TCanvasRect& rect, const TColor& color, TName textId, int align)
{
    TTextureFont* font = _RequestFont();
    if (!font)
        return;
    if (const char16_t* text = _Localized(textId))
        _DrawWrapped(*font, rect, color, text, align, 0.0f, false, 0.0f);
}

float TTextureFontManager::GetTextWidth(const char* text, int count)
{
    // Checked before widening, so a call without a font leaves the shared buffer untouched.
    if (!pCurrentFont)
        return -1.0f;
    return GetTextWidthW(_Widen(text), count);
}

float TTextureFontManager::GetTextWidthW(const char16_t* text, int count)
{
    TTextureFont* font = _RequestFont();
    if (!font)
        return -1.0f;
    if (!text)
        text = EmptyText;
    int length = 0;
    while (text[length])
        ++length;
    // A count of zero or less, or one beyond the end, means the whole text. For "hello", 3
    // measures three characters, while 0, -1 and 9 all measure five.
    if (count <= 0 || count > length)
        count = length;
    return _TextWidth(*font, text, count, scale, spacing);
}

float TTextureFontManager::GetFontHeight()
{
    TTextureFont* font = _RequestFont();
    if (!font)
        return -1.0f;
    // With a positive line height this gives back the size passed to SetFont: 32 at scale 0.75 is
    // 24. A missing font gives -1, which callers must tell apart from a height.
    return static_cast<float>(font->lineHeight) * scale;
}

TTextMeasure TTextureFontManager::MeasureText(float width, const char16_t* text, float lineSpacing,
                                              float paragraphSpacing)
{
    TTextureFont* font = _RequestFont();
    // The result for nothing to measure is not all zeros: its last value is 1.
    if (!font || !text || !text[0])
        return TTextMeasure{0.0f, 0.0f, 0.0f, 1.0f};
    // The font's own extra spacing is added here as for wrapped text, but not in GetTextWidthW, so
    // the two can give different widths for the same line.
    return _Measure(*font, text, width, scale, spacing + font->extraSpacing, lineSpacing, paragraphSpacing, true);
}

TTextMeasure TTextureFontManager::MeasureLocalized(float width, TName textId, float lineSpacing,
                                                   float paragraphSpacing)
{
    // Tested first so that no text is looked up without a font. A null text from _Localized needs
    // no check here, as MeasureText answers it with the same empty result.
    if (!pCurrentFont)
        return TTextMeasure{0.0f, 0.0f, 0.0f, 1.0f};
    return MeasureText(width, _Localized(textId), lineSpacing, paragraphSpacing);
}
