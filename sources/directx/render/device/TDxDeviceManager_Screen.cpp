// The scissor rectangle, the gamma ramp, the window capture and the copy of
// loading-screen pixels into the back buffer.
#include "directx/render/device/TDxDeviceManager.h"

#include "core/system/TrackedMemory.h"
#include "directx/render/device/DxState.h"
#include "engine/system/commands/TCommandManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// The answer is 0 even without a device, when nothing is set.
int TDxDeviceManager::EnableScissor(int flag)
{
    if (g_Dx.device)
        g_Dx.device->SetRenderState(D3DRS_SCISSORTESTENABLE, flag != 0 ? TRUE : FALSE);
    return 0;
}

// Without a device the four values are 0. The caller's array must hold four floats, and the same
// pointer is returned.
float* TDxDeviceManager::GetScissorRect(float* rect)
{
    RECT scissor{};
    if (g_Dx.device)
        g_Dx.device->GetScissorRect(&scissor);
    rect[0] = static_cast<float>(scissor.left);
    rect[1] = static_cast<float>(scissor.top);
    rect[2] = static_cast<float>(scissor.right);
    rect[3] = static_cast<float>(scissor.bottom);
    return rect;
}

int TDxDeviceManager::SetScissorRect(float left, float top, float right, float bottom)
{
    // The casts drop the fraction, so 10.9 becomes 10.
    const RECT scissor{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right),
                       static_cast<LONG>(bottom)};
    if (g_Dx.device)
        g_Dx.device->SetScissorRect(&scissor);
    return 0;
}

// Answers 0 when the ramp was handed to the device, 1 when the device has no full-screen gamma and
// 3 without a device. Windowed mode prints a notice but does not stop the call.
int TDxDeviceManager::SetGamma(float gamma)
{
    if (!g_Dx.device)
        return 3;
    if (currentSettings.present.Windowed && g_CommandManager)
        g_CommandManager->Print("gamma correction works only in full-screen mode.");
    // The zeroed caps make a failed GetDeviceCaps read as no gamma support.
    D3DCAPS9 caps{};
    g_Dx.device->GetDeviceCaps(&caps);
    if (!(caps.Caps2 & D3DCAPS2_FULLSCREENGAMMA))
        return 1;
    D3DGAMMARAMP ramp{};
    // The base is i / 256: entry 255 stays below full scale.
    for (int i = 0; i < 256; ++i)
    {
        // With gamma 1, entry 128 is 0.5 * 65535 + 0.5 = 32768 and entry 255 is 65279. The added
        // 0.5 makes the later cast round to nearest.
        double value = std::pow(i / 256.0, static_cast<double>(gamma)) * 65535.0 + 0.5;
        // With gamma 0 each power is 1 and the sum 65535.5; a negative gamma makes entry 0
        // infinite. Both are held to 65535 before the cast to 16 bits.
        value = value < 0.0 ? 0.0 : (value > 65535.0 ? 65535.0 : value);
        const WORD entry = static_cast<WORD>(value);
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = entry;
    }
    g_Dx.device->SetGammaRamp(0, D3DSGR_CALIBRATE, &ramp);
    return 0;
}

// The pixels come back as bottom-up rows of blue, green and red bytes. The buffer belongs to the
// manager and is reused by the next capture, so callers must not free it or keep it past a change
// of size. Null means no device or an empty size; a failed read gives an all-zero image instead.
const uint8_t* TDxDeviceManager::CaptureWindow()
{
    const int width = GetWidth();
    const int height = GetHeight();
    if (!g_Dx.device || width <= 0 || height <= 0)
        return nullptr;
    // Rows are padded to 4 bytes, as a 24-bit device-independent bitmap's.
    const int rowBytes = CaptureRowBytes(width);
    const int size = rowBytes * height;
    if (size != captureSize)
    {
        TrackedFree(captureBuffer);
        captureBuffer = static_cast<uint8_t*>(TrackedMalloc(static_cast<size_t>(size)));
        captureSize = size;
    }
    // Clearing the buffer also zeroes the padding bytes at the row ends and leaves no part of an
    // earlier capture behind if the read fails.
    std::memset(captureBuffer, 0, static_cast<size_t>(size));

    IDirect3DSurface9* surface = nullptr;
    // GetFrontBufferData writes to a system-memory surface in A8R8G8B8, whatever the back buffer's
    // format is.
    if (FAILED(g_Dx.device->CreateOffscreenPlainSurface(static_cast<UINT>(width), static_cast<UINT>(height),
                                                        D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface, nullptr)))
        return captureBuffer;
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(g_Dx.device->GetFrontBufferData(0, surface)) &&
        SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
    {
        for (int row = 0; row < height; ++row)
        {
            // Source rows are stepped by the locked pitch, which can be larger than width * 4.
            const auto* source =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + row * locked.Pitch);
            // Row 0, the top one, goes to the last row of the buffer: with height 600 it lands at
            // row 599.
            uint8_t* target = captureBuffer + static_cast<size_t>(height - 1 - row) * rowBytes;
            for (int column = 0; column < width; ++column)
            {
                // The low byte of an A8R8G8B8 pixel is blue, then come green and red; alpha is
                // dropped.
                target[column * 3 + 0] = static_cast<uint8_t>(source[column]);
                target[column * 3 + 1] = static_cast<uint8_t>(source[column] >> 8);
                target[column * 3 + 2] = static_cast<uint8_t>(source[column] >> 16);
            }
        }
        surface->UnlockRect();
    }
    surface->Release();
    return captureBuffer;
}

void TDxDeviceManager::_ReleaseStaging()
{
    if (staging)
        staging->Release();
    staging = nullptr;
    // The zeroed size goes with the null texture, so CopyToBackBuffer makes a new one at its next
    // use.
    stagingWidth = stagingRows = 0;
}

void TDxDeviceManager::_ReleaseCapture()
{
    TrackedFree(captureBuffer);
    captureBuffer = nullptr;
    // A size of 0 matches no capture, so the next CaptureWindow allocates again.
    captureSize = 0;
}

// Copies the block through a system-memory texture that is kept between calls and remade when the
// block's size changes. A block with null pixels is the request to free that texture.
void TDxDeviceManager::CopyToBackBuffer(const TPixelBlock* block)
{
    // A negative height: the source rows are stored bottom-up.
    const bool bottomUp = block->height < 0;
    const int rows = std::abs(block->height);
    // This test comes before the device test, so the staging texture can be freed even when the
    // device is gone.
    if (!block->pixels)
    {
        _ReleaseStaging();
        return;
    }
    if (!g_Dx.device || !backBufferSurface || block->width <= 0 || rows == 0)
        return;
    if (!staging || stagingWidth != block->width || stagingRows != rows)
    {
        _ReleaseStaging();
        // UpdateSurface needs a system-memory source. On failure staging stays null, so the next
        // call tries again.
        if (FAILED(g_Dx.device->CreateTexture(static_cast<UINT>(block->width), static_cast<UINT>(rows), 1, 0,
                                              D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &staging, nullptr)))
            return;
        stagingWidth = block->width;
        stagingRows = rows;
    }
    D3DLOCKED_RECT locked{};
    if (FAILED(staging->LockRect(0, &locked, nullptr, 0)))
        return;
    // The rows fill the staging texture from its origin; the block's place
    // is where the copy lands.
    for (int row = 0; row < rows; ++row)
    {
        // With 4 bottom-up rows, texture row 0 takes source row 3.
        const int source = bottomUp ? rows - 1 - row : row;
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch,
                    block->pixels + static_cast<size_t>(source) * block->width,
                    static_cast<size_t>(block->width) * 4);
    }
    staging->UnlockRect(0);

    D3DSURFACE_DESC desc{};
    backBufferSurface->GetDesc(&desc);
    // UpdateSurface does not clip, so the block is cut to the back buffer here. A block at left
    // -10 and 100 wide on an 800-wide buffer keeps 0 to 90, read from source columns 10 to 90.
    const int left = block->left < 0 ? 0 : block->left;
    const int top = block->top < 0 ? 0 : block->top;
    const int right = std::min(block->left + block->width, static_cast<int>(desc.Width));
    const int bottom = std::min(block->top + rows, static_cast<int>(desc.Height));
    // The block lies wholly outside the back buffer, or only touches its edge.
    if (right <= left || bottom <= top)
        return;
    const RECT sourceRect{left - block->left, top - block->top, right - block->left, bottom - block->top};
    const POINT destPoint{left, top};
    IDirect3DSurface9* level = nullptr;
    if (SUCCEEDED(staging->GetSurfaceLevel(0, &level)))
    {
        g_Dx.device->UpdateSurface(level, &sourceRect, backBufferSurface, &destPoint);
        // GetSurfaceLevel added a reference, which is given back here; the texture keeps its own.
        level->Release();
    }
}
