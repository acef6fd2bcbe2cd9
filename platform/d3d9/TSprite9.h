#pragma once
// The sprite behind D3DXCreateSprite: quads queued between Begin and End,
// drawn through the device's public calls in runs of one texture.

#include "platform/d3d9/D3DX9Font.h"
#include "platform/win32/TComObject.h"

#include <vector>

class TSprite9 final : public TComObject<ID3DXSprite>
{
public:
    // Holds a reference on the device.
    explicit TSprite9(IDirect3DDevice9* device);

    HRESULT QueryInterface(REFIID riid, void** object) override;

    HRESULT GetDevice(IDirect3DDevice9** result) override;
    HRESULT Begin(DWORD flags) override;
    HRESULT Draw(IDirect3DTexture9* texture, const RECT* sourceRect, const D3DXVECTOR3* center,
                 const D3DXVECTOR3* position, D3DCOLOR color) override;
    HRESULT Flush() override;
    HRESULT End() override;
    HRESULT OnLostDevice() override;
    HRESULT OnResetDevice() override;

    bool Begun() const { return begun; }

private:
    struct TVertex
    {
        float x, y, z;
        D3DCOLOR color;
        float u, v;
    };
    struct TQuad
    {
        IDirect3DTexture9* texture;
        TVertex corners[4];
    };
    // The device state a flush changes, to put back afterwards.
    struct TSavedState;

    ~TSprite9() override;
    // The declaration and programs (kept for the sprite's life) and the
    // vertex buffer (default pool: dropped with the device).
    HRESULT _CreateObjects();
    void _ReleaseQuads();
    void _SetState();
    HRESULT _DrawQuads();

    IDirect3DDevice9* device;
    IDirect3DVertexDeclaration9* declaration = nullptr;
    IDirect3DVertexShader9* vertexProgram = nullptr;
    IDirect3DPixelShader9* pixelProgram = nullptr;
    IDirect3DVertexBuffer9* buffer = nullptr;
    bool lost = false;
    bool begun = false;
    DWORD flags = 0;
    std::vector<TQuad> quads;
};
