#pragma once
// TDxRenderTarget: a render target over a Direct3D surface. The device wraps
// its own back buffer and depth-stencil buffer in two of them (".backbuffer"
// and ".depthstencil"); binding makes the surface an output of the device.

#include "engine/render/TRenderTarget.h"
#include "platform/d3d9/D3D9.h"

#include <cstdint>

class TDxRenderTarget : public TRenderTarget
{
public:
    static constexpr int MaxOutputs = 4;

    TDxRenderTarget() = default;

    // Takes the name, size, format and surface (holding no reference of its
    // own: the owner keeps one) and counts as loaded.
    void WrapSurface(TName newName, int newWidth, int newHeight, int32_t newEngineFormat, IDirect3DSurface9* newSurface);
    // Forgets the surface; the target is unloaded.
    void ForgetSurface();

    IDirect3DSurface9* GetSurface() const { return surface; }

    int ActivateMultiple(TRenderTarget* second, TRenderTarget* third, TRenderTarget* fourth,
                         TRenderTarget* depthStencil) override;
    int Activate(TRenderTarget* depthStencil) override;

    int32_t flags = 0;
    // The engine format is a depth format.
    int32_t depthFlag = 0;
    int32_t shareable = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t engineFormat = 0;
    int32_t referenceCount = 0;

private:
    IDirect3DSurface9* surface = nullptr;
};
