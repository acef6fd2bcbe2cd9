#pragma once
// Reading a half-float render target (A16B16G16R16F) back through a
// system-memory copy: every pixel as four floats in D3D's channel order
// (red, green, blue, alpha), rows from the top.
#include "core/math/HalfFloat.h"
#include "directx/render/TDxRenderTarget.h"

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
