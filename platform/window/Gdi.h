#pragma once
// GDI's drawing, on CPU bitmaps: memory contexts and the window's context,
// 32-bit device-independent bitmaps, solid brushes, text in the faces the
// text measure uses (GdiText.h), copies, half-tone stretches and blends with
// a constant alpha. Pixels are 32-bit words 0x00RRGGBB (blue, green, red and
// a fourth byte in memory order).
//
// The window's context (GetDC of a window, taken on the thread that owns the
// window) draws into a CPU copy of the window's client area, black until
// drawn. Only the window's thread shows that copy, through the show hook
// the window's device registers: at once when that thread drew it, else at
// its next PeekMessage, GdiFlush or present.
//
// Every call takes one lock, so that contexts and bitmaps may be drawn from
// another thread than the one that made them; one context is meant for one
// thread at a time.

#include "platform/window/GdiText.h"

#include <cstdint>
#include <vector>

QUELLARY_DECLARE_HANDLE(HBITMAP);
QUELLARY_DECLARE_HANDLE(HBRUSH);

using COLORREF = DWORD;

constexpr COLORREF RGB(int red, int green, int blue)
{
    return static_cast<COLORREF>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF color) { return static_cast<int>(color & 0xFF); }
constexpr int GetGValue(COLORREF color) { return static_cast<int>((color >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF color) { return static_cast<int>((color >> 16) & 0xFF); }

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Stretch modes: HALFTONE averages the source area each target pixel
// covers; the others take the source pixel under the target pixel's centre.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

constexpr DWORD SRCCOPY = 0x00CC0020;

// DrawText's formats, GDI's and the fonts' of the Direct3D 9 stand-in.
// GDI draws single lines, left and top aligned; DT_NOCLIP draws past the
// rectangle.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;

constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;

constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;

constexpr BYTE AC_SRC_OVER = 0;
constexpr BYTE AC_SRC_ALPHA = 1;

struct BITMAPINFOHEADER
{
    DWORD biSize;
    LONG biWidth;
    // Negative: rows stored top first; positive: bottom first.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct RGBQUAD
{
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO
{
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

struct BLENDFUNCTION
{
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
};

// A memory context with no bitmap selected: it draws nothing until one is.
HDC CreateCompatibleDC(HDC context);
BOOL DeleteDC(HDC context);
// 32-bit uncompressed bitmaps only (null otherwise, logged); the pixels start
// black and bits receives them, in the rows' stored order.
HBITMAP CreateDIBSection(HDC context, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
// A black 32-bit bitmap, rows top first.
HBITMAP CreateCompatibleBitmap(HDC context, int width, int height);
HBRUSH CreateSolidBrush(COLORREF color);
// The stock brushes; deleting one does nothing.
HGDIOBJ GetStockObject(int object);

// The previous values.
COLORREF SetTextColor(HDC context, COLORREF color);
COLORREF SetBkColor(HDC context, COLORREF color);
int SetBkMode(HDC context, int mode);
int SetStretchBltMode(HDC context, int mode);

// The text in the selected font and the text colour, its first line's top
// at the rectangle's top; the height drawn, 0 on failure.
int DrawTextA(HDC context, LPCSTR text, int count, RECT* rect, UINT format);
int FillRect(HDC context, const RECT* rect, HBRUSH brush);
// SRCCOPY only.
BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
BOOL StretchBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop);
// A constant alpha (AC_SRC_OVER with AlphaFormat 0): target = source x a +
// target x (1 - a), a = SourceConstantAlpha / 255.
BOOL AlphaBlend(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend);
// Drawing is done when a call returns; on a window's thread this shows the
// window's drawn copy.
BOOL GdiFlush();

// The window stand-in's own. The device of a window shows its copy through
// show (called on the registering thread, outside the lock); null forgets it.
using TWindowPictureShow = void (*)(void* user, const uint32_t* pixels, int width, int height);
void __SetWindowPictureShow(HWND window, TWindowPictureShow show, void* user);
// The window's copy when it was drawn since last shown (on the window's
// thread only); it then counts as shown.
bool __TakeWindowPicture(HWND window, std::vector<uint32_t>& pixels, int& width, int& height);
// Shows every drawn copy of the calling thread's windows.
void __ShowWindowPictures();
// The window's copy as it stands, rows top first; false without one.
bool __ReadWindowPicture(HWND window, std::vector<uint32_t>& pixels, int& width, int& height);
// The window's context and copy (GetDC makes them, the window's end drops
// them).
void __OpenWindowContext(HWND window, int width, int height);
void __CloseWindowContext(HWND window);
