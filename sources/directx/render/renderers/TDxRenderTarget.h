#pragma once
// TDxRenderTarget: a render target over a Direct3D surface: level 0 of a
// render-target texture, held by the embedded texture so shaders can read
// it, or a depth-stencil surface. The device wraps its own back buffer and
// depth-stencil buffer in two of them (".backbuffer" and ".depthstencil");
// binding makes the surface an output of the device. Targets made by the
// render target manager create their surfaces when requested and lose them
// with the device.

#include "directx/render/materials/TDxTexture.h"
#include "engine/render/renderers/TRenderTarget.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>

class TDxRenderTarget : public TRenderTarget
{
public:
    static constexpr int MaxOutputs = 4;
    static constexpr int FlagAutoMipmaps = 0x1;

    TDxRenderTarget() = default;

    // Takes the name, size, format and surface (holding no reference of its
    // own: the owner keeps one) and counts as loaded.
    void WrapSurface(TName newName, int newWidth, int newHeight, int32_t newEngineFormat, IDirect3DSurface9* newSurface);
    // Forgets the surface; the target is unloaded.
    void ForgetSurface();

    IDirect3DSurface9* GetSurface() const { return surface; }

    int OnResourceLoad() override;
    int OnResourceUnload() override;
    void OnDeviceLost() override;

    TTexture* GetTexture() override;
    // Mode 0 reads the target, 1 writes it at the unlock, others both.
    void* Lock(int* size, int mode) override;
    void Unlock() override;
    int ActivateMultiple(TRenderTarget* second, TRenderTarget* third, TRenderTarget* fourth,
                         TRenderTarget* depthStencil) override;
    int Activate(TRenderTarget* depthStencil) override;
    void ReleaseReference() override;

    // Releases the system-memory surfaces locks use.
    static void ReleaseLockSurfaces();

    int32_t flags = 0;
    // The engine format is a depth format.
    int32_t depthFlag = 0;
    int32_t shareable = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t engineFormat = 0;
    int32_t referenceCount = 0;
    // Holds the colour texture.
    TDxTexture texture;

private:
    uint32_t _ByteSize();

    IDirect3DSurface9* surface = nullptr;
    // The surface belongs to the device manager.
    bool wrapped = false;
};
