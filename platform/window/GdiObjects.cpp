// GDI's objects and contexts: making, selecting and deleting them, and the
// windows' copies.
#include "platform/window/GdiState.h"

#include "core/system/TSystemLog.h"

#include <cstring>
#include <memory>
#include <set>

namespace {

constexpr const char* DibPrefix = "CreateDIBSection(): error: ";

// Objects made and not yet deleted; the stock objects are not among them.
std::set<TGdiObject*>& Objects()
{
    // Built at the first call, so it is ready however early a caller comes. Changed only under
    // Gdi::Lock().
    static std::set<TGdiObject*> objects;
    return objects;
}

// Owns the contexts. A window's context is keyed by the window's handle, a memory context by its
// own address. The pointers given out hold until the entry is erased, whatever else is added.
std::map<HDC, std::unique_ptr<TGdiContext>>& Contexts()
{
    static std::map<HDC, std::unique_ptr<TGdiContext>> contexts;
    return contexts;
}

// Starts without a face; Gdi::FontOf opens it at first use.
HFONT__& StockFont()
{
    static HFONT__ stock(nullptr);
    return stock;
}

// Any number but BLACK_BRUSH gives the white brush, so GetStockObject checks the number first.
HBRUSH__& StockBrush(int object)
{
    static HBRUSH__ white(RGB(255, 255, 255));
    static HBRUSH__ black(RGB(0, 0, 0));
    return object == BLACK_BRUSH ? black : white;
}

// Compares addresses only and never reads the object, so it can be asked about any handle.
bool IsStock(HGDIOBJ object)
{
    return object == &StockFont() || object == &StockBrush(WHITE_BRUSH) || object == &StockBrush(BLACK_BRUSH);
}

template <class THandle>
THandle Find(HGDIOBJ object, TGdiObject::TKind kind)
{
    auto* base = static_cast<TGdiObject*>(object);
    // The order matters: the kind is read only once the handle is known to be live or stock, so a
    // deleted handle is not dereferenced. A live brush asked for as a font gives null.
    if (!object || (!Objects().count(base) && !IsStock(object)) || base->kind != kind)
        return nullptr;
    return static_cast<THandle>(base);
}

HDC HandleOf(HWND window)
{
    return reinterpret_cast<HDC>(window);
}

// The context's setting becomes the value and the one before is returned;
// refused (and nothing changed) for no context or a value that is not valid.
template <class TValue>
TValue ExchangeSetting(HDC context, TValue TGdiContext::*setting, TValue value, bool valid, TValue refused)
{
    std::lock_guard<std::mutex> guard(Gdi::Lock());
    TGdiContext* found = Gdi::FindContext(context);
    // FindContext makes a context for an unknown handle, so apart from values that are not valid
    // only a null context is refused.
    if (!found || !valid)
        return refused;
    const TValue previous = found->*setting;
    found->*setting = value;
    return previous;
}

} // namespace

namespace Gdi {

// Not recursive: a function that takes it, such as AfterDrawing or CreateDIBSection, must not be
// called by a holder.
std::mutex& Lock()
{
    static std::mutex lock;
    return lock;
}

HFONT FindFont(HGDIOBJ object)
{
    return Find<HFONT>(object, TGdiObject::KindFont);
}

HBITMAP FindBitmap(HGDIOBJ object)
{
    return Find<HBITMAP>(object, TGdiObject::KindBitmap);
}

HBRUSH FindBrush(HGDIOBJ object)
{
    return Find<HBRUSH>(object, TGdiObject::KindBrush);
}

// Needs the lock held. A handle not seen before gets a new context with default settings and no
// bitmap, so null comes back only for a null handle.
TGdiContext* FindContext(HDC context)
{
    if (!context)
        return nullptr;
    auto found = Contexts().find(context);
    if (found != Contexts().end())
        return found->second.get();
    // Other contexts (the desktop's) only measure text.
    return Contexts().emplace(context, std::make_unique<TGdiContext>()).first->second.get();
}

// Never returns null, but the font's face may be null when the stock face could not be opened;
// callers test it. The opening is then tried again at the next call.
HFONT FontOf(TGdiContext& context)
{
    HFONT font = context.font ? context.font : &StockFont();
    if (font == &StockFont() && !font->face)
        font->face = TFontFace::Open("System", 16);
    return font;
}

// Marks the window's copy as drawn and shows it at once if the caller is the owner thread. From
// another thread only the mark is left, for the owner's next __ShowWindowPictures. Memory contexts
// have no window and are passed over.
void AfterDrawing(HDC context)
{
    bool showNow = false;
    {
        std::lock_guard<std::mutex> guard(Lock());
        TGdiContext* found = FindContext(context);
        if (found && found->window)
        {
            found->drawn = true;
            showNow = found->owner == std::this_thread::get_id();
        }
    }
    // Called after the block has released the lock, since __ShowWindowPictures takes it again.
    if (showNow)
        __ShowWindowPictures();
}

} // namespace Gdi

HDC CreateCompatibleDC(HDC)
{
    std::lock_guard<std::mutex> guard(Gdi::Lock());
    auto context = std::make_unique<TGdiContext>();
    // The address serves as the handle, unique while the context lives. Moving the pointer into
    // the map does not move the context, so the handle stays right.
    HDC handle = reinterpret_cast<HDC>(context.get());
    Contexts().emplace(handle, std::move(context));
    return handle;
}

// Window contexts are refused; they end with __CloseWindowContext. A bitmap still selected is not
// deleted, because the context only points at it.
BOOL DeleteDC(HDC context)
{
    std::lock_guard<std::mutex> guard(Gdi::Lock());
    auto found = Contexts().find(context);
    if (found == Contexts().end() || found->second->window)
        return FALSE;
    Contexts().erase(found);
    return TRUE;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset)
{
    // Cleared before any check, so the caller sees null after every refusal.
    if (bits)
        *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS || section || offset != 0)
    {
        LOG_ERROR(DibPrefix, "only colour bitmaps in process memory are made");
        return nullptr;
    }
    const BITMAPINFOHEADER& header = info->bmiHeader;
    // Widened before the sign is changed, because the lowest 32-bit height has no positive
    // counterpart in 32 bits. The 64-bit height also keeps the product below from overflowing:
    // 16384 x 8192 is exactly 1 << 27 and still passes.
    const int64_t height = header.biHeight < 0 ? -static_cast<int64_t>(header.biHeight) : header.biHeight;
    // Half a gigabyte of pixels is more than any screen.
    if (header.biBitCount != 32 || header.biCompression != BI_RGB || header.biWidth <= 0 || height == 0 ||
        header.biWidth * height > (int64_t{1} << 27))
    {
        LOG_ERROR(DibPrefix, "%dx%d with %d bits and compression %u is not a 32-bit bitmap",
                  static_cast<int>(header.biWidth), static_cast<int>(header.biHeight), header.biBitCount,
                  header.biCompression);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(Gdi::Lock());
    // A positive biHeight means the bottom row comes first in memory, a negative one the top row.
    // At() hides the difference, but a caller who writes through bits has to follow it.
    HBITMAP bitmap = new HBITMAP__(header.biWidth, static_cast<int>(height), header.biHeight > 0);
    Objects().insert(bitmap);
    // The pointer leads into the bitmap's own pixels: it ends with DeleteObject and must not be
    // freed by the caller.
    if (bits)
        *bits = bitmap->pixels.data();
    return bitmap;
}

HBITMAP CreateCompatibleBitmap(HDC context, int width, int height)
{
    BITMAPINFO info{};
    // The negated height asks for rows from the top down. The width is checked by
    // CreateDIBSection, the height's sign in the return below.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    return height > 0 ? CreateDIBSection(context, &info, DIB_RGB_COLORS, nullptr, nullptr, 0) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    std::lock_guard<std::mutex> guard(Gdi::Lock());
    HBRUSH brush = new HBRUSH__(color & 0xFFFFFF);
    Objects().insert(brush);
    return brush;
}

// Stock brushes belong to nobody: DeleteObject accepts them and leaves them alone.
HGDIOBJ GetStockObject(int object)
{
    if (object == WHITE_BRUSH || object == BLACK_BRUSH)
        return &StockBrush(object);
    return nullptr;
}

HFONT CreateFontA(int height, int, int, int, int, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                  LPCSTR faceName)
{
    // Opened before the lock is taken, so other GDI calls don't wait for the loading. Only the
    // name and the height choose the face.
    std::shared_ptr<TFontFace> face = TFontFace::Open(faceName ? faceName : "", height);
    if (!face)
        return nullptr;
    std::lock_guard<std::mutex> guard(Gdi::Lock());
    HFONT font = new HFONT__(std::move(face));
    Objects().insert(font);
    return font;
}

BOOL DeleteObject(HGDIOBJ object)
{
    // Declared before the guard and so destroyed after it: the object is freed once the lock has
    // been released.
    std::unique_ptr<TGdiObject> gone;
    std::lock_guard<std::mutex> guard(Gdi::Lock());
    auto* base = static_cast<TGdiObject*>(object);
    if (IsStock(object))
        return TRUE;
    // Looks the pointer up by value without reading it, so deleting the same handle twice returns
    // FALSE the second time.
    if (!Objects().erase(base))
        return FALSE;
    gone.reset(base);
    // A context that still has it selected falls back to the stock font, or
    // to no bitmap.
    for (auto& [handle, context] : Contexts())
    {
        if (context->font == object)
            context->font = nullptr;
        if (context->bitmap == object && !context->window)
            context->bitmap = nullptr;
    }
    return TRUE;
}

// Returns what was selected before, so the caller can put it back. Null can also mean that a
// memory context had no bitmap yet. Brushes are not selected; FillRect takes them directly.
HGDIOBJ SelectObject(HDC context, HGDIOBJ object)
{
    std::lock_guard<std::mutex> guard(Gdi::Lock());
    TGdiContext* found = Gdi::FindContext(context);
    if (!found)
        return nullptr;
    if (HFONT font = Gdi::FindFont(object))
    {
        HFONT previous = Gdi::FontOf(*found);
        // The stock font is stored as null, the form in which a new context starts. Selecting font
        // A into a new context returns the stock font, and selecting that again restores the null.
        found->font = font == &StockFont() ? nullptr : font;
        return previous;
    }
    // A window's context keeps its copy.
    if (HBITMAP bitmap = Gdi::FindBitmap(object); bitmap && !found->window)
    {
        HBITMAP previous = found->bitmap;
        found->bitmap = bitmap;
        return previous;
    }
    return nullptr;
}

COLORREF SetTextColor(HDC context, COLORREF color)
{
    // Colours are cut to 24 bits, so 0xFFFFFFFF for a refusal can't be mistaken for a previous
    // colour.
    return ExchangeSetting(context, &TGdiContext::textColor, static_cast<COLORREF>(color & 0xFFFFFF), true,
                           COLORREF{0xFFFFFFFF});
}

COLORREF SetBkColor(HDC context, COLORREF color)
{
    return ExchangeSetting(context, &TGdiContext::backColor, static_cast<COLORREF>(color & 0xFFFFFF), true,
                           COLORREF{0xFFFFFFFF});
}

int SetBkMode(HDC context, int mode)
{
    return ExchangeSetting(context, &TGdiContext::backMode, mode, mode == TRANSPARENT || mode == OPAQUE, 0);
}

int SetStretchBltMode(HDC context, int mode)
{
    // The modes in this range are all stored, but StretchBlt only asks whether the mode is
    // HALFTONE.
    return ExchangeSetting(context, &TGdiContext::stretchMode, mode, mode >= BLACKONWHITE && mode <= HALFTONE, 0);
}

BOOL GdiFlush()
{
    __ShowWindowPictures();
    return TRUE;
}

// Makes the window's context or fits its copy to a new size. The selected font, colours and modes
// survive a change of size.
void __OpenWindowContext(HWND window, int width, int height)
{
    std::lock_guard<std::mutex> guard(Gdi::Lock());
    std::unique_ptr<TGdiContext>& context = Contexts()[HandleOf(window)];
    if (!context)
        context = std::make_unique<TGdiContext>();
    context->window = window;
    // Without a show function the latest thread to open the context owns it. With one, the owner
    // set by __SetWindowPictureShow stays.
    if (!context->show)
        context->owner = std::this_thread::get_id();
    // A copy has at least one pixel, even for a window of no size.
    width = width < 1 ? 1 : width;
    height = height < 1 ? 1 : height;
    // The same size keeps what was drawn. Another size starts with all pixels 0 and frees the old
    // copy, so bitmap must be pointed at the new one.
    if (!context->picture || context->picture->width != width || context->picture->height != height)
    {
        context->picture = std::make_unique<HBITMAP__>(width, height, false);
        context->bitmap = context->picture.get();
    }
}

// Frees the copy together with the context; a drawing not yet shown is dropped.
void __CloseWindowContext(HWND window)
{
    std::lock_guard<std::mutex> guard(Gdi::Lock());
    Contexts().erase(HandleOf(window));
}

void __SetWindowPictureShow(HWND window, TWindowPictureShow show, void* user)
{
    std::lock_guard<std::mutex> guard(Gdi::Lock());
    // Taking away a show function must not create a context for a window that has none.
    if (!show && !Contexts().count(HandleOf(window)))
        return;
    // The copy itself comes with the first GetDC.
    std::unique_ptr<TGdiContext>& context = Contexts()[HandleOf(window)];
    if (!context)
        context = std::make_unique<TGdiContext>();
    context->window = window;
    context->show = show;
    context->showUser = user;
    // The calling thread becomes the owner, the only one on which __ShowWindowPictures calls the
    // function.
    context->owner = std::this_thread::get_id();
}

// Hands each drawing out once, and only to the owner thread: the mark is cleared, so a second call
// returns false until something is drawn again.
bool __TakeWindowPicture(HWND window, std::vector<uint32_t>& pixels, int& width, int& height)
{
    std::lock_guard<std::mutex> guard(Gdi::Lock());
    auto found = Contexts().find(HandleOf(window));
    if (found == Contexts().end() || !found->second->picture || !found->second->drawn ||
        found->second->owner != std::this_thread::get_id())
        return false;
    TGdiContext& context = *found->second;
    context.drawn = false;
    pixels = context.picture->pixels;
    width = context.picture->width;
    height = context.picture->height;
    return true;
}

// Collects the calling thread's drawn pictures under the lock, then shows them without it, so a
// show function may itself use GDI.
void __ShowWindowPictures()
{
    struct TShow
    {
        TWindowPictureShow show;
        void* user;
        std::unique_ptr<uint32_t[]> pixels;
        int width;
        int height;
    };
    std::vector<TShow> shows;
    {
        std::lock_guard<std::mutex> guard(Gdi::Lock());
        for (auto& [handle, context] : Contexts())
            if (context->window && context->picture && context->show && context->drawn &&
                context->owner == std::this_thread::get_id())
            {
                // Cleared before the picture is shown, so anything drawn from now on counts as
                // new.
                context->drawn = false;
                // Shown outside the lock from a copy. The copy is a memcpy:
                // a picture a frame, a vector's copy under the sanitizers
                // moved it a byte at a time.
                const std::vector<uint32_t>& pixels = context->picture->pixels;
                auto copy = std::make_unique_for_overwrite<uint32_t[]>(pixels.size());
                std::memcpy(copy.get(), pixels.data(), pixels.size() * sizeof(uint32_t));
                shows.push_back({context->show, context->showUser, std::move(copy), context->picture->width,
                                 context->picture->height});
            }
    }
    // The copies are freed when this function returns, so a show function must not keep the pixel
    // pointer.
    for (const TShow& each : shows)
        each.show(each.user, each.pixels.get(), each.width, each.height);
}

// Unlike __TakeWindowPicture it serves any thread, drawn or not, and leaves the mark alone, so the
// picture is still shown later.
bool __ReadWindowPicture(HWND window, std::vector<uint32_t>& pixels, int& width, int& height)
{
    std::lock_guard<std::mutex> guard(Gdi::Lock());
    auto found = Contexts().find(HandleOf(window));
    if (found == Contexts().end() || !found->second->picture)
        return false;
    pixels = found->second->picture->pixels;
    width = found->second->picture->width;
    height = found->second->picture->height;
    return true;
}
