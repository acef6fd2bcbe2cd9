#pragma once
// How each Direct3D 9 format is held in OpenGL: one row per format with the
// GL internal format, the upload format and type, the swizzle that makes GL
// read the channels as Direct3D does, and the size of a pixel (or of a 4 x 4
// block). Sizes, pitches, locks and uploads all read the same row. Whether the
// driver can use a row is asked of the driver (TFormatProbe9).

#include "platform/d3d9/D3D9Types.h"
#include "platform/d3d9/GLHeaders.h"

#include <cstdint>

struct TFormat9
{
    enum Kind : uint8_t
    {
        Colour,
        Compressed,
        Depth,
        DepthStencil,
    };

    D3DFORMAT format;
    GLenum internalFormat;
    GLenum uploadFormat;
    GLenum uploadType;
    GLint swizzle[4];
    uint8_t bytes; // per pixel, or per 4 x 4 block when compressed
    Kind kind;

    bool IsCompressed() const { return kind == Compressed; }
    bool IsDepth() const { return kind == Depth || kind == DepthStencil; }
    // D24X8 shares D24S8's GL format, but its stencil bits are not there.
    bool HasStencil() const { return kind == DepthStencil && format != D3DFMT_D24X8; }

    // Null for a format GL 3.3 cannot hold.
    static const TFormat9* Find(D3DFORMAT format);

    // Packed rows: bytes per pixel x width, or one row of blocks.
    UINT RowPitch(UINT width) const;
    UINT RowCount(UINT height) const;
    UINT SliceSize(UINT width, UINT height) const { return RowPitch(width) * RowCount(height); }
    // Width and height of a level of a chain whose top is size.
    static UINT LevelSize(UINT size, UINT level);
    // Levels of a full chain down to 1 x 1 (x 1).
    static UINT FullChain(UINT width, UINT height, UINT depth);
};
