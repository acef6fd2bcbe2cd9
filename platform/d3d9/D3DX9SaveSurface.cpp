/*
 * Saves a 32-bit surface as a JPEG in two stages: ReadRgb copies the wanted rectangle into a
 * packed RGB array, then WriteJpeg compresses that array row by row into the file. The arguments
 * are checked before either stage runs, and the file is opened only once the pixels are in memory,
 * so a failed read leaves an existing file untouched. Each failure logs its reason and comes back
 * as D3DERR_INVALIDCALL.
 */
#include "platform/d3d9/D3DX9Image.h"

#include "platform/d3d9/D3D9Log.h"

#include <cstdio>
#include <csetjmp>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int JpegQuality = 90;

// libjpeg hands its callbacks only the jpeg_error_mgr pointer. With manager as the first member,
// that address is also the address of the whole struct, which lets OnJpegError cast back to reach
// jump; keep it first.
struct TJpegFailure
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's default handler, which would end the process. It must not return to libjpeg,
// so it logs the message and jumps back to the setjmp in WriteJpeg.
[[noreturn]] void OnJpegError(j_common_ptr info)
{
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    D3D9_ERROR("JPEG: %s", text);
    std::longjmp(reinterpret_cast<TJpegFailure*>(info->err)->jump, 1);
}

// Rows top first as red, green, blue bytes.
bool ReadRgb(IDirect3DSurface9* source, const RECT& rect, std::vector<uint8_t>& rgb)
{
    D3DSURFACE_DESC desc{};
    source->GetDesc(&desc);
    IDirect3DSurface9* readable = source;
    IDirect3DDevice9* device = nullptr;
    // A render target's pixels live on the device: read them back first.
    if (desc.Pool == D3DPOOL_DEFAULT)
    {
        source->GetDevice(&device);
        readable = nullptr;
        // GetRenderTargetData copies a whole surface into a system-memory one of equal size and
        // format, so the copy is made at full size and the rectangle is applied only when locking.
        if (!device || FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                                  D3DPOOL_SYSTEMMEM, &readable, nullptr)) ||
            FAILED(device->GetRenderTargetData(source, readable)))
        {
            D3D9_ERROR("the surface could not be read back");
            if (readable)
                readable->Release();
            if (device)
                device->Release();
            return false;
        }
        // GetDevice added a reference, which is given back here; the failure path above does the
        // same.
        device->Release();
    }
    D3DLOCKED_RECT locked{};
    const bool ok = SUCCEEDED(readable->LockRect(&locked, &rect, D3DLOCK_READONLY));
    if (ok)
    {
        const LONG width = rect.right - rect.left;
        for (LONG row = 0; row < rect.bottom - rect.top; ++row)
        {
            // pBits already points at the rectangle's top left pixel, so rows and columns count
            // from 0. Pitch is in bytes and may exceed the row's width, hence the byte pointer
            // before the cast.
            const auto* line =
                static_cast<const uint32_t*>(static_cast<const void*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                      row * locked.Pitch));
            for (LONG column = 0; column < width; ++column)
            {
                // The pixel 0xFF102030 gives the bytes 10, 20, 30 in hexadecimal; the top byte,
                // alpha or unused, is dropped.
                rgb.push_back(static_cast<uint8_t>(line[column] >> 16));
                rgb.push_back(static_cast<uint8_t>(line[column] >> 8));
                rgb.push_back(static_cast<uint8_t>(line[column]));
            }
        }
        readable->UnlockRect();
    }
    else
        D3D9_ERROR("the surface could not be locked");
    if (readable != source)
        readable->Release();
    return ok;
}

bool WriteJpeg(const char* path, const std::vector<uint8_t>& rgb, int width, int height)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
    {
        D3D9_ERROR("unable to open '%s' for writing", path);
        return false;
    }
    jpeg_compress_struct info{};
    TJpegFailure failure{};
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = OnJpegError;
    // setjmp returns 0 at first and 1 when OnJpegError jumps here. It has to come before the first
    // libjpeg call that can fail, and info starts zeroed so that destroying it is valid even if
    // creation failed.
    if (setjmp(failure.jump))
    {
        jpeg_destroy_compress(&info);
        std::fclose(file);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, JpegQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        // libjpeg advances next_scanline with each row written. At a width of 4, row 2 starts at
        // byte 2 * 4 * 3 = 24. The cast only satisfies libjpeg's non-const row type.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + static_cast<size_t>(info.next_scanline) * width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // A full disk shows only when the file is closed.
    const bool written = std::ferror(file) == 0;
    if (std::fclose(file) != 0 || !written)
    {
        D3D9_ERROR("unable to write '%s'", path);
        return false;
    }
    return true;
}

} // namespace

HRESULT D3DXSaveSurfaceToFileA(const char* destFile, D3DXIMAGE_FILEFORMAT destFormat, IDirect3DSurface9* source,
                               const PALETTEENTRY*, const RECT* sourceRect)
{
    if (!destFile || !source)
    {
        D3D9_ERROR("a file name and a surface are needed");
        return D3DERR_INVALIDCALL;
    }
    if (destFormat != D3DXIFF_JPG)
    {
        D3D9_ERROR("image file format %d is not written", static_cast<int>(destFormat));
        return D3DERR_INVALIDCALL;
    }
    D3DSURFACE_DESC desc{};
    source->GetDesc(&desc);
    if (desc.Format != D3DFMT_X8R8G8B8 && desc.Format != D3DFMT_A8R8G8B8)
    {
        D3D9_ERROR("surface format %u is not written as JPEG", static_cast<unsigned>(desc.Format));
        return D3DERR_INVALIDCALL;
    }
    const RECT whole{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    const RECT rect = sourceRect ? *sourceRect : whole;
    // Right and bottom are exclusive, so they may equal the surface's size; empty or inverted
    // rectangles are refused too.
    if (rect.left < 0 || rect.top < 0 || rect.right > whole.right || rect.bottom > whole.bottom ||
        rect.left >= rect.right || rect.top >= rect.bottom)
    {
        D3D9_ERROR("the rectangle lies outside the surface");
        return D3DERR_INVALIDCALL;
    }
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(rect.right - rect.left) * (rect.bottom - rect.top) * 3);
    if (!ReadRgb(source, rect, rgb))
        return D3DERR_INVALIDCALL;
    if (!WriteJpeg(destFile, rgb, rect.right - rect.left, rect.bottom - rect.top))
        return D3DERR_INVALIDCALL;
    return D3D_OK;
}
