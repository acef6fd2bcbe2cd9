#pragma once
// Reading a render target back through a system-memory copy: a half-float
// one (A16B16G16R16F), or the back buffer (8 bits a channel) after the
// frame drew into it; every pixel as four floats in D3D's channel order
// (red, green, blue, alpha), rows from the top.
#include "core/math/HalfFloat.h"
#include "directx/render/renderers/TDxRenderTarget.h"

#include <array>
#include <cstring>
#include <vector>

using THalfPixels = std::vector<std::array<float, 4>>;

inline THalfPixels ReadHalfTarget(IDirect3DDevice9* device, TDxRenderTarget* target)
{
    THalfPixels pixels;
    IDirect3DSurface9* copy = nullptr;
    if (FAILED(device->CreateOffscreenPlainSurface(target->width, target->height, D3DFMT_A16B16G16R16F,
                                                   D3DPOOL_SYSTEMMEM, &copy, nullptr)))
        return pixels;
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(device->GetRenderTargetData(target->GetSurface(), copy)) &&
        SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        for (int y = 0; y < target->height; ++y)
        {
            const auto* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
            for (int x = 0; x < target->width; ++x)
            {
                std::array<float, 4> pixel{};
                for (int c = 0; c < 4; ++c)
                {
                    uint16_t half = 0;
                    std::memcpy(&half, row + x * 8 + c * 2, sizeof(half));
                    const uint32_t bits = __HalfToFloat(half);
                    std::memcpy(&pixel[c], &bits, sizeof(float));
                }
                pixels.push_back(pixel);
            }
        }
        copy->UnlockRect();
    }
    copy->Release();
    return pixels;
}

// An 8-bit target (X8R8G8B8 or A8R8G8B8, as the back buffer is) with each
// channel as a float from 0 to 1; X8R8G8B8 reads alpha 1.
inline THalfPixels ReadByteTarget(IDirect3DDevice9* device, TDxRenderTarget* target)
{
    THalfPixels pixels;
    D3DSURFACE_DESC desc{};
    IDirect3DSurface9* copy = nullptr;
    if (!target->GetSurface() || FAILED(target->GetSurface()->GetDesc(&desc)) ||
        FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                   nullptr)))
        return pixels;
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(device->GetRenderTargetData(target->GetSurface(), copy)) &&
        SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        for (UINT y = 0; y < desc.Height; ++y)
        {
            const auto* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
            for (UINT x = 0; x < desc.Width; ++x)
            {
                // Bytes in memory: blue, green, red, alpha.
                const uint8_t* bytes = row + x * 4;
                const float alpha = desc.Format == D3DFMT_X8R8G8B8 ? 1.0f : bytes[3] / 255.0f;
                pixels.push_back({bytes[2] / 255.0f, bytes[1] / 255.0f, bytes[0] / 255.0f, alpha});
            }
        }
        copy->UnlockRect();
    }
    copy->Release();
    return pixels;
}
