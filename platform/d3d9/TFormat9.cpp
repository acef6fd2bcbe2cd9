/*
 * Looks up how a Direct3D format is laid out and works out the sizes of its texture levels. A
 * constant table holds one row per format, and Find hands out a pointer to the matching row.
 * RowPitch and RowCount then read that row's kind and bytes, counting pixels for plain formats and
 * 4 x 4 blocks for compressed ones. LevelSize and FullChain need no row: they halve dimensions,
 * rounding down but never going below 1, so a caller can take a level's width and height from
 * LevelSize and pass them to the row's methods.
 */
#include "platform/d3d9/TFormat9.h"

#include <algorithm>

namespace {

// Short names keep the swizzle columns readable. Z and O feed a constant 0 or 1 instead of a
// stored channel: X8R8G8B8 ends in O, so its alpha reads as 1 whatever the spare byte holds, and
// A8 reads as black with its one stored channel as alpha.
constexpr GLint R = GL_RED, G = GL_GREEN, B = GL_BLUE, A = GL_ALPHA, Z = GL_ZERO, O = GL_ONE;

// Colour formats that Direct3D stores as A8R8G8B8 and friends upload unchanged
// as GL_BGRA with the reversed packed types; luminance and alpha formats are
// one- or two-channel textures read through a swizzle.
const TFormat9 formats[] = {
    {D3DFMT_R8G8B8, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, {R, G, B, O}, 3, TFormat9::Colour},
    {D3DFMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, {R, G, B, A}, 4, TFormat9::Colour},
    {D3DFMT_X8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, {R, G, B, O}, 4, TFormat9::Colour},
    {D3DFMT_R5G6B5, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {R, G, B, O}, 2, TFormat9::Colour},
    {D3DFMT_X1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {R, G, B, O}, 2, TFormat9::Colour},
    {D3DFMT_A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {R, G, B, A}, 2, TFormat9::Colour},
    {D3DFMT_A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {R, G, B, A}, 2, TFormat9::Colour},
    {D3DFMT_X4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {R, G, B, O}, 2, TFormat9::Colour},
    {D3DFMT_R3G3B2, GL_R3_G3_B2, GL_RGB, GL_UNSIGNED_BYTE_3_3_2, {R, G, B, O}, 1, TFormat9::Colour},
    {D3DFMT_A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {Z, Z, Z, R}, 1, TFormat9::Colour},
    {D3DFMT_A2B10G10R10, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, {R, G, B, A}, 4, TFormat9::Colour},
    {D3DFMT_A8B8G8R8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, {R, G, B, A}, 4, TFormat9::Colour},
    {D3DFMT_X8B8G8R8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, {R, G, B, O}, 4, TFormat9::Colour},
    {D3DFMT_G16R16, GL_RG16, GL_RG, GL_UNSIGNED_SHORT, {R, G, O, O}, 4, TFormat9::Colour},
    {D3DFMT_A2R10G10B10, GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, {R, G, B, A}, 4, TFormat9::Colour},
    {D3DFMT_A16B16G16R16, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, {R, G, B, A}, 8, TFormat9::Colour},
    {D3DFMT_L8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {R, R, R, O}, 1, TFormat9::Colour},
    {D3DFMT_A8L8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, {R, R, R, G}, 2, TFormat9::Colour},
    {D3DFMT_L16, GL_R16, GL_RED, GL_UNSIGNED_SHORT, {R, R, R, O}, 2, TFormat9::Colour},
    {D3DFMT_V8U8, GL_RG8_SNORM, GL_RG, GL_BYTE, {R, G, O, O}, 2, TFormat9::Colour},
    {D3DFMT_Q8W8V8U8, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, {R, G, B, A}, 4, TFormat9::Colour},
    {D3DFMT_V16U16, GL_RG16_SNORM, GL_RG, GL_SHORT, {R, G, O, O}, 4, TFormat9::Colour},
    {D3DFMT_Q16W16V16U16, GL_RGBA16_SNORM, GL_RGBA, GL_SHORT, {R, G, B, A}, 8, TFormat9::Colour},
    {D3DFMT_R16F, GL_R16F, GL_RED, GL_HALF_FLOAT, {R, O, O, O}, 2, TFormat9::Colour},
    {D3DFMT_G16R16F, GL_RG16F, GL_RG, GL_HALF_FLOAT, {R, G, O, O}, 4, TFormat9::Colour},
    {D3DFMT_A16B16G16R16F, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, {R, G, B, A}, 8, TFormat9::Colour},
    {D3DFMT_R32F, GL_R32F, GL_RED, GL_FLOAT, {R, O, O, O}, 4, TFormat9::Colour},
    {D3DFMT_G32R32F, GL_RG32F, GL_RG, GL_FLOAT, {R, G, O, O}, 8, TFormat9::Colour},
    {D3DFMT_A32B32G32R32F, GL_RGBA32F, GL_RGBA, GL_FLOAT, {R, G, B, A}, 16, TFormat9::Colour},
    // DXT2 and DXT4 hold premultiplied colour in the DXT3 and DXT5 layouts.
    {D3DFMT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, {R, G, B, A}, 8, TFormat9::Compressed},
    {D3DFMT_DXT2, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, {R, G, B, A}, 16, TFormat9::Compressed},
    {D3DFMT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, {R, G, B, A}, 16, TFormat9::Compressed},
    {D3DFMT_DXT4, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, {R, G, B, A}, 16, TFormat9::Compressed},
    {D3DFMT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, {R, G, B, A}, 16, TFormat9::Compressed},
    // Depth: D24S8's depth sits in the high 24 bits and its stencil in the low
    // 8, which is GL_UNSIGNED_INT_24_8's layout.
    {D3DFMT_D16_LOCKABLE, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, {R, R, R, O}, 2,
     TFormat9::Depth},
    {D3DFMT_D16, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, {R, R, R, O}, 2, TFormat9::Depth},
    {D3DFMT_D32, GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, {R, R, R, O}, 4, TFormat9::Depth},
    {D3DFMT_D24X8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, {R, R, R, O}, 4,
     TFormat9::DepthStencil},
    {D3DFMT_D24S8, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, {R, R, R, O}, 4,
     TFormat9::DepthStencil},
    {D3DFMT_D32F_LOCKABLE, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, {R, R, R, O}, 4, TFormat9::Depth},
};

} // namespace

// The pointer leads into the constant table, so it stays valid while the program runs and must not
// be freed. Callers have to test for null before using the row.
const TFormat9* TFormat9::Find(D3DFORMAT format)
{
    // A plain scan from the top, so if a format were listed twice the first row would win.
    for (const TFormat9& row : formats)
        if (row.format == format)
            return &row;
    return nullptr;
}

// Bytes from one row to the next, without padding. Five R8G8B8 pixels take 15 bytes, whereas GL's
// default unpack alignment of 4 would expect 16.
UINT TFormat9::RowPitch(UINT width) const
{
    // Rounds up to whole blocks: a DXT1 row 5 pixels wide needs (5 + 3) / 4 = 2 blocks, so 16
    // bytes. The lower bound of 1 matters only for width 0.
    if (IsCompressed())
        return std::max(1u, (width + 3) / 4) * bytes;
    return width * bytes;
}

UINT TFormat9::RowCount(UINT height) const
{
    // Must round as RowPitch does, since SliceSize multiplies the two. A 6 x 6 DXT5 level has 2
    // rows of 2 blocks, 2 x 32 = 64 bytes.
    return IsCompressed() ? std::max(1u, (height + 3) / 4) : height;
}

UINT TFormat9::LevelSize(UINT size, UINT level)
{
    // Shifting a 32-bit value by 32 or more is undefined in C++, hence the test on level. A size
    // of 20 gives 2 at level 3, and at level 5 the shift gives 0, which is raised to 1.
    return level >= 32 ? 1 : std::max(1u, size >> level);
}

UINT TFormat9::FullChain(UINT width, UINT height, UINT depth)
{
    // The largest dimension decides the length, as the smaller ones stay at 1 once they get there.
    // The extra 1 makes sizes of zero count as a single level.
    UINT largest = std::max({width, height, depth, 1u});
    UINT levels = 1;
    // Rounds down as LevelSize does, so the last level counted is 1 in each dimension: 20, 10, 5,
    // 2, 1 makes 5 levels.
    while (largest > 1)
    {
        largest >>= 1;
        ++levels;
    }
    return levels;
}
