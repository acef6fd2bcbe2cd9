#pragma once
// D3DX 9's sprites and fonts as the back end uses them.
//
// A sprite batches textured screen-space quads between Begin and End and
// draws them through the device's own calls (declaration, programs, a
// dynamic default-pool vertex buffer), one texel a pixel. Unless told not
// to, it saves the device state it changes and puts it back after drawing.
// Its default-pool buffer goes in OnLostDevice and comes back in
// OnResetDevice, so a device holding it can still be reset. Quads are drawn
// in screen space in the order given, or grouped by texture with
// D3DXSPRITE_SORT_TEXTURE; object space, billboards and depth sorting are
// not offered.
//
// A font is a face at a pixel size (platform/window/FontFace.h: "Arial" is
// Liberation Sans, other faces DejaVu Sans). Glyphs are rendered by FreeType
// into A8R8G8B8 textures of the device (managed; dynamic default-pool ones
// on an Ex device, whose default pool outlives resets), white with the
// coverage in alpha, and drawn as alpha-blended quads through a sprite: the
// caller's, begun, or the font's own. 8-bit texts are Windows-1252.

#include "platform/d3d9/D3D9.h"
#include "platform/window/Gdi.h"
#include "platform/window/GdiText.h"

QUELLARY_DEFINE_IID(IID_ID3DXSprite, 0xBA0B762D, 0x7D28, 0x43EC, 0xB9, 0xDC, 0x2F, 0x84, 0x44, 0x3B, 0x06, 0x14);
QUELLARY_DEFINE_IID(IID_ID3DXFont, 0xD79DBB70, 0x5F21, 0x4D36, 0xBB, 0xC2, 0xFF, 0x52, 0x5C, 0x21, 0x3C, 0xDC);

constexpr DWORD D3DXSPRITE_DONOTSAVESTATE = 1 << 0;
constexpr DWORD D3DXSPRITE_DONOTMODIFY_RENDERSTATE = 1 << 1;
constexpr DWORD D3DXSPRITE_OBJECTSPACE = 1 << 2;
constexpr DWORD D3DXSPRITE_BILLBOARD = 1 << 3;
constexpr DWORD D3DXSPRITE_ALPHABLEND = 1 << 4;
constexpr DWORD D3DXSPRITE_SORT_TEXTURE = 1 << 5;
constexpr DWORD D3DXSPRITE_SORT_DEPTH_FRONTTOBACK = 1 << 6;
constexpr DWORD D3DXSPRITE_SORT_DEPTH_BACKTOFRONT = 1 << 7;
constexpr DWORD D3DXSPRITE_DO_NOT_ADDREF_TEXTURE = 1 << 8;

// DrawText formats: platform/window/Gdi.h.

struct D3DXVECTOR3
{
    float x, y, z;
};

struct D3DXFONT_DESCA
{
    INT Height;
    UINT Width;
    UINT Weight;
    UINT MipLevels;
    BOOL Italic;
    BYTE CharSet;
    BYTE OutputPrecision;
    BYTE Quality;
    BYTE PitchAndFamily;
    char FaceName[32];
};

struct ID3DXSprite : IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    // D3DERR_INVALIDCALL when already begun.
    virtual HRESULT Begin(DWORD flags) = 0;
    // Queues the texture's source rectangle (the whole texture when null)
    // with its top left at position minus center, modulated by colour.
    virtual HRESULT Draw(IDirect3DTexture9* texture, const RECT* sourceRect, const D3DXVECTOR3* center,
                         const D3DXVECTOR3* position, D3DCOLOR color) = 0;
    // Draws what is queued.
    virtual HRESULT Flush() = 0;
    virtual HRESULT End() = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;

protected:
    ~ID3DXSprite() = default;
};

struct ID3DXFont : IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual HRESULT GetDescA(D3DXFONT_DESCA* desc) = 0;
    // Renders the characters (or the face's glyph numbers) into the font's
    // textures ahead of drawing.
    virtual HRESULT PreloadCharacters(UINT first, UINT last) = 0;
    virtual HRESULT PreloadGlyphs(UINT first, UINT last) = 0;
    // count -1: up to the terminator. Lines end at '\n'; DT_WORDBREAK also
    // breaks them between words that would pass the rectangle's right edge
    // (tabs are drawn as the face's glyph, not expanded). Without DT_NOCLIP
    // nothing is drawn outside the rectangle; DT_CALCRECT only sets the
    // rectangle's right and bottom. Returns the height of the text, 0 on
    // failure.
    virtual INT DrawTextA(ID3DXSprite* sprite, LPCSTR text, INT count, RECT* rect, DWORD format,
                          D3DCOLOR color) = 0;
    virtual INT DrawTextW(ID3DXSprite* sprite, LPCWSTR text, INT count, RECT* rect, DWORD format,
                          D3DCOLOR color) = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;

protected:
    ~ID3DXFont() = default;
};

// E_FAIL (logged) when the face has no font file; D3DERR_INVALIDCALL for a
// null device or result.
HRESULT D3DXCreateFontA(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT mipLevels, BOOL italic,
                        DWORD charSet, DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName,
                        ID3DXFont** font);
HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite);
