#pragma once
// GDI's fonts as far as text is measured: a font made by name and height,
// selected into a drawing context, and the extent of a text in it. The font
// is the TFontFace of the same name and height, so the measure matches what
// the Direct3D fonts draw. Contexts are those GetDC gives (Monitor.h) and
// GDI's memory contexts (Gdi.h); a context starts with a 16-pixel "System"
// font selected. The calls take GDI's lock: any thread may measure.

#include "platform/win32/WinTypes.h"

QUELLARY_DECLARE_HANDLE(HFONT);
using HGDIOBJ = void*;

constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr DWORD ANSI_CHARSET = 0;
constexpr DWORD DEFAULT_CHARSET = 1;
constexpr DWORD OUT_DEFAULT_PRECIS = 0;
constexpr DWORD OUT_TT_ONLY_PRECIS = 7;
constexpr DWORD CLIP_DEFAULT_PRECIS = 0;
constexpr DWORD DEFAULT_QUALITY = 0;
constexpr DWORD ANTIALIASED_QUALITY = 4;
constexpr DWORD CLEARTYPE_QUALITY = 5;
constexpr DWORD DEFAULT_PITCH = 0;
constexpr DWORD FF_DONTCARE = 0;

// Null when the face cannot be loaded (logged). Weight, italics, underline
// and the precision words are accepted; the regular face is used.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);
// Fonts, bitmaps and brushes (Gdi.h). A deleted font or bitmap still
// selected into a context is replaced by the stock font, or by none.
BOOL DeleteObject(HGDIOBJ object);
// Fonts, and bitmaps into memory contexts: the object selected before, or
// null for a context or object we do not know.
HGDIOBJ SelectObject(HDC context, HGDIOBJ object);
// Width of count characters and the font's cell height.
BOOL GetTextExtentPoint32A(HDC context, LPCSTR text, int count, SIZE* size);
BOOL GetTextExtentPoint32W(HDC context, LPCWSTR text, int count, SIZE* size);
