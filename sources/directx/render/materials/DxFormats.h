#pragma once
// The engine's texture format codes and Direct3D's formats, one to one, with
// the bits a pixel of each takes.

#include "platform/d3d9/D3D9.h"

#include <cstdint>

// The engine code of a Direct3D format; 0, with an error line, for one the
// engine has no code for.
int32_t GetFormat(D3DFORMAT format);
// The Direct3D format of an engine code; D3DFMT_UNKNOWN, with an error line,
// for an unknown code.
D3DFORMAT GetFormat(int32_t engineFormat);
// Depth formats have the codes 0x2xx.
inline bool IsDepthFormat(int32_t engineFormat) { return (engineFormat & 0xF00) == 0x200; }
// Bits per pixel (4 for DXT1, 8 for the other DXT formats); 32, with an
// error line, for a format not in the table.
int GetFormatBitDepth(D3DFORMAT format);
// Bytes of a surface: DXT formats by 4 x 4 blocks, the others
// width x bits / 8 x height, at least 1.
uint32_t GetSurfaceByteSize(D3DFORMAT format, uint32_t width, uint32_t height);
