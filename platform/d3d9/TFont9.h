#pragma once
// The font behind D3DXCreateFontA: a TFontFace, its glyphs packed row by row
// into managed textures of the device, and the layout of DrawText (lines,
// word breaks, alignment, clipping) drawn through a sprite.

#include "platform/d3d9/D3DX9Font.h"
#include "platform/win32/TComObject.h"
#include "platform/window/FontFace.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TFont9 final : public TComObject<ID3DXFont>
{
public:
    // Holds a reference on the device.
    TFont9(IDirect3DDevice9* device, std::shared_ptr<TFontFace> face, const D3DXFONT_DESCA& desc);

    HRESULT QueryInterface(REFIID riid, void** object) override;

    HRESULT GetDevice(IDirect3DDevice9** result) override;
    HRESULT GetDescA(D3DXFONT_DESCA* result) override;
    HRESULT PreloadCharacters(UINT first, UINT last) override;
    HRESULT PreloadGlyphs(UINT first, UINT last) override;
    INT DrawTextA(ID3DXSprite* sprite, LPCSTR text, INT count, RECT* rect, DWORD format, D3DCOLOR color) override;
    INT DrawTextW(ID3DXSprite* sprite, LPCWSTR text, INT count, RECT* rect, DWORD format, D3DCOLOR color) override;
    HRESULT OnLostDevice() override;
    HRESULT OnResetDevice() override;

    // How many textures the glyphs fill so far.
    size_t PageCount() const { return pages.size(); }

private:
    // Where a glyph lies in the textures.
    struct TPlaced
    {
        int page = -1;
        RECT source{};
        int left = 0;
        int top = 0;
        int advance = 0;
    };
    struct TPage
    {
        IDirect3DTexture9* texture = nullptr;
        int size = 0;
        int x = 0;
        int y = 0;
        int rowHeight = 0;
    };
    struct TLine
    {
        size_t start;
        size_t end;
        int width;
    };

    ~TFont9() override;
    const TPlaced* _Place(unsigned glyph);
    bool _Reserve(int width, int height, int* page, int* x, int* y);
    std::vector<TLine> _Lines(const std::u16string& text, DWORD format, int width);
    INT _Draw(ID3DXSprite* sprite, const std::u16string& text, RECT* rect, DWORD format, D3DCOLOR color);

    IDirect3DDevice9* device;
    std::shared_ptr<TFontFace> face;
    D3DXFONT_DESCA desc;
    std::vector<TPage> pages;
    std::unordered_map<unsigned, TPlaced> placed;
    // The sprite the font draws with when the caller gives none.
    ID3DXSprite* ownSprite = nullptr;
};
