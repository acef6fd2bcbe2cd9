#pragma once
// A surface: a view of one level (and face) of a texture, which counts its
// references on the texture, or a standalone surface (render target,
// depth-stencil, off-screen plain, back buffer) that owns a one-level store.

#include "platform/d3d9/TDeviceChild9.h"
#include "platform/d3d9/TTextureStore9.h"

#include <memory>

class TSurface9 final : public TDeviceChild9<IDirect3DSurface9>
{
public:
    // A level of a texture.
    TSurface9(TDevice9* device, TTextureStore9* store, UINT face, UINT level, TChild9* container,
              IUnknown* containerInterface);
    // A standalone surface.
    TSurface9(TDevice9* device, std::unique_ptr<TTextureStore9> store);
    ~TSurface9() override;

    HRESULT GetDevice(IDirect3DDevice9** result) override;
    DWORD SetPriority(DWORD) override { return 0; }
    DWORD GetPriority() override { return 0; }
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
    HRESULT GetContainer(REFIID riid, void** container) override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    TTextureStore9& Store() const { return *store; }
    UINT Face() const { return face; }
    UINT Level() const { return level; }
    UINT Width() const { return store->Width(level); }
    UINT Height() const { return store->Height(level); }
    D3DFORMAT Format() const { return store->Desc().format; }
    bool IsRenderTarget() const { return (store->Desc().usage & D3DUSAGE_RENDERTARGET) != 0; }
    bool IsDepthStencil() const { return (store->Desc().usage & D3DUSAGE_DEPTHSTENCIL) != 0; }
    // Attaches the level to the bound draw framebuffer.
    void Attach(GLenum target, GLenum attachment) { store->Attach(target, attachment, face, level); }
    void GpuWritten() { store->GpuWritten(face, level); }

protected:
    bool _Implements(REFIID riid) const override
    {
        return riid == IID_IDirect3DSurface9 || riid == IID_IDirect3DResource9;
    }
    TChild9* _Owner() override { return container ? container : this; }

private:
    std::unique_ptr<TTextureStore9> owned;
    TTextureStore9* store;
    UINT face = 0;
    UINT level = 0;
    TChild9* container = nullptr;
    IUnknown* containerInterface = nullptr;
};

// The device's surface behind an interface pointer (every surface is ours).
inline TSurface9* SurfaceOf(IDirect3DSurface9* surface) { return static_cast<TSurface9*>(surface); }
