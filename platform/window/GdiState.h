#pragma once
// GDI's objects and contexts, shared by the GDI files of this folder only.
// Everything here is read and changed under Lock().

#include "platform/window/FontFace.h"
#include "platform/window/Gdi.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct TGdiObject
{
    enum TKind
    {
        KindFont,
        KindBitmap,
        KindBrush,
    };
    explicit TGdiObject(TKind kind) : kind(kind) {}
    virtual ~TGdiObject() = default;
    const TKind kind;
};

struct HFONT__ : TGdiObject
{
    explicit HFONT__(std::shared_ptr<TFontFace> face) : TGdiObject(KindFont), face(std::move(face)) {}
    std::shared_ptr<TFontFace> face;
};

struct HBITMAP__ : TGdiObject
{
    HBITMAP__(int width, int height, bool bottomUp)
        : TGdiObject(KindBitmap), width(width), height(height), bottomUp(bottomUp),
          pixels(static_cast<size_t>(width) * height, 0u)
    {
    }
    // The pixel at (x, y), y counting from the top.
    uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(bottomUp ? height - 1 - y : y) * width + x]; }

    const int width;
    const int height;
    const bool bottomUp;
    std::vector<uint32_t> pixels;
};

struct HBRUSH__ : TGdiObject
{
    explicit HBRUSH__(COLORREF color) : TGdiObject(KindBrush), color(color) {}
    const COLORREF color;
};

struct TGdiContext
{
    HFONT font = nullptr;
    // A memory context's selected bitmap, or a window's copy.
    HBITMAP bitmap = nullptr;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF backColor = RGB(255, 255, 255);
    int backMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    // A window's context: the window, its copy, whether the copy was drawn
    // since last shown, and who shows it.
    HWND window = nullptr;
    std::unique_ptr<HBITMAP__> picture;
    bool drawn = false;
    TWindowPictureShow show = nullptr;
    void* showUser = nullptr;
    std::thread::id owner;
};

namespace Gdi {

std::mutex& Lock();
// Live objects by kind: null for a handle that is not a live object of it.
HFONT FindFont(HGDIOBJ object);
HBITMAP FindBitmap(HGDIOBJ object);
HBRUSH FindBrush(HGDIOBJ object);
// The context of a handle, or null.
TGdiContext* FindContext(HDC context);
// The font drawn and measured with: the selected one or the stock font.
HFONT FontOf(TGdiContext& context);
// A drawn window copy: shown at the window's thread's next flush, pump or
// present. Call without the lock.
void AfterDrawing(HDC context);

} // namespace Gdi
