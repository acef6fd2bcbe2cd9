#pragma once
// D3DX 9's image files as the back end uses them: a surface saved as a JPEG
// file (libjpeg-turbo). Render targets are read back through the device
// first. The formats with 8-bit red, green and blue in 32 bits are written;
// other file formats and surface formats are refused with
// D3DERR_INVALIDCALL and a log line.

#include "platform/d3d9/D3D9.h"

enum D3DXIMAGE_FILEFORMAT
{
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
    D3DXIFF_PPM = 5,
    D3DXIFF_DIB = 6,
    D3DXIFF_HDR = 7,
    D3DXIFF_PFM = 8,
};

struct PALETTEENTRY
{
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

// The whole surface when sourceRect is null; rows top first. A palette is
// never used by the formats written.
HRESULT D3DXSaveSurfaceToFileA(const char* destFile, D3DXIMAGE_FILEFORMAT destFormat, IDirect3DSurface9* source,
                               const PALETTEENTRY* palette, const RECT* sourceRect);
