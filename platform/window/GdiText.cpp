#include "platform/window/GdiText.h"

#include "platform/window/FontFace.h"

#include <map>
#include <memory>
#include <set>

struct HFONT__
{
    std::shared_ptr<TFontFace> face;
};

namespace {

std::set<HFONT>& Fonts()
{
    static std::set<HFONT> fonts;
    return fonts;
}

// The font each context has selected; a context missing here has the stock
// font.
std::map<HDC, HFONT>& Selected()
{
    static std::map<HDC, HFONT> selected;
    return selected;
}

// The stock font: never deleted, its face opened when it first measures.
HFONT StockFont()
{
    static HFONT__ stock;
    return &stock;
}

HFONT SelectedFont(HDC context)
{
    auto found = Selected().find(context);
    return found != Selected().end() ? found->second : StockFont();
}

BOOL Extent(HDC context, const char16_t* text, int count, SIZE* size)
{
    if (!context || !size || count < 0 || (count > 0 && !text))
        return FALSE;
    HFONT font = SelectedFont(context);
    if (font == StockFont() && !font->face)
        font->face = TFontFace::Open("System", 16);
    const std::shared_ptr<TFontFace>& face = font->face;
    if (!face)
        return FALSE;
    size->cx = face->Width(text, count);
    size->cy = face->LineHeight();
    return TRUE;
}

} // namespace

HFONT CreateFontA(int height, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                  LPCSTR faceName)
{
    std::shared_ptr<TFontFace> face = TFontFace::Open(faceName ? faceName : "", height);
    if (!face)
        return nullptr;
    HFONT font = new HFONT__{std::move(face)};
    Fonts().insert(font);
    return font;
}

BOOL DeleteObject(HGDIOBJ object)
{
    HFONT font = static_cast<HFONT>(object);
    if (!Fonts().erase(font))
        return FALSE;
    // A context that still had it selected falls back to the stock font.
    for (auto it = Selected().begin(); it != Selected().end();)
        it = it->second == font ? Selected().erase(it) : std::next(it);
    delete font;
    return TRUE;
}

HGDIOBJ SelectObject(HDC context, HGDIOBJ object)
{
    HFONT font = static_cast<HFONT>(object);
    if (!context || (font != StockFont() && !Fonts().count(font)))
        return nullptr;
    HFONT previous = SelectedFont(context);
    if (font == StockFont())
        Selected().erase(context);
    else
        Selected()[context] = font;
    return previous;
}

BOOL GetTextExtentPoint32A(HDC context, LPCSTR text, int count, SIZE* size)
{
    if (count < 0)
        return FALSE;
    const std::u16string wide = __FontText(text, count);
    return Extent(context, wide.data(), static_cast<int>(wide.size()), size);
}

BOOL GetTextExtentPoint32W(HDC context, LPCWSTR text, int count, SIZE* size)
{
    return Extent(context, text, count, size);
}
