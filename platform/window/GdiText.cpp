/*
 * Measures a text with the font selected into a context, the narrow call first widening its text
 * and both then sharing one helper that checks the arguments.
 */
#include "platform/window/GdiText.h"

#include "platform/window/FontFace.h"
#include "platform/window/GdiState.h"

namespace {

BOOL Extent(HDC context, const char16_t* text, int count, SIZE* size)
{
    if (!context || !size || count < 0 || (count > 0 && !text))
        return FALSE;
    // A shared pointer keeps the face alive after the lock is released, even if another thread
    // deletes the font while the text is measured.
    std::shared_ptr<TFontFace> face;
    {
        std::lock_guard<std::mutex> guard(Gdi::Lock());
        TGdiContext* found = Gdi::FindContext(context);
        if (!found)
            return FALSE;
        face = Gdi::FontOf(*found)->face;
    }
    if (!face)
        return FALSE;
    size->cx = face->Width(text, count);
    size->cy = face->LineHeight();
    return TRUE;
}

} // namespace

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
