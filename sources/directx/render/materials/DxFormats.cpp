/*
 * Translates between engine format codes and Direct3D formats and computes surface sizes, all from
 * one constant table. Lookups walk the table in order and return the first match; a miss is logged
 * and answered with a fallback value, so callers carry on. The size calculation takes its bits per
 * pixel from the same table, so a new row serves all of these functions.
 */
#include "directx/render/materials/DxFormats.h"

#include "core/system/TSystemLog.h"

namespace {

struct TFormatRow
{
    int32_t engine;
    D3DFORMAT format;
    int bits;
};

// The hundreds digit groups the codes, and IsDepthFormat tests for 0x2xx, so the group chosen for
// a new row matters. Bits are per pixel, also for the block formats.
constexpr TFormatRow Formats[] = {
    {0x101, D3DFMT_A2R10G10B10, 32},
    {0x102, D3DFMT_A8R8G8B8, 32},
    {0x103, D3DFMT_X8R8G8B8, 32},
    {0x104, D3DFMT_A1R5G5B5, 16},
    {0x105, D3DFMT_X1R5G5B5, 16},
    {0x106, D3DFMT_R5G6B5, 16},
    {0x201, D3DFMT_D16_LOCKABLE, 16},
    {0x202, D3DFMT_D32, 32},
    {0x203, D3DFMT_D15S1, 16},
    {0x204, D3DFMT_D24S8, 32},
    {0x205, D3DFMT_D24X8, 32},
    {0x206, D3DFMT_D24X4S4, 32},
    {0x207, D3DFMT_D32F_LOCKABLE, 32},
    {0x208, D3DFMT_D24FS8, 32},
    {0x209, D3DFMT_D16, 16},
    {0x20a, D3DFMT_VERTEXDATA, 8},
    {0x20b, D3DFMT_INDEX16, 16},
    {0x20c, D3DFMT_INDEX32, 32},
    {0x301, D3DFMT_DXT1, 4},
    {0x302, D3DFMT_DXT2, 8},
    {0x303, D3DFMT_DXT3, 8},
    {0x304, D3DFMT_DXT4, 8},
    {0x305, D3DFMT_DXT5, 8},
    {0x401, D3DFMT_R16F, 16},
    {0x402, D3DFMT_G16R16F, 32},
    {0x403, D3DFMT_A16B16G16R16F, 64},
    {0x501, D3DFMT_R32F, 32},
    {0x502, D3DFMT_G32R32F, 64},
    {0x503, D3DFMT_A32B32G32R32F, 128},
    {0x601, D3DFMT_L6V5U5, 16},
    {0x602, D3DFMT_X8L8V8U8, 32},
    {0x603, D3DFMT_A2W10V10U10, 32},
    {0x701, D3DFMT_V8U8, 16},
    {0x702, D3DFMT_Q8W8V8U8, 32},
    {0x703, D3DFMT_V16U16, 32},
    {0x704, D3DFMT_Q16W16V16U16, 64},
    {0x705, D3DFMT_CxV8U8, 16},
    {0x801, D3DFMT_R8G8B8, 24},
    {0x802, D3DFMT_A4R4G4B4, 16},
    {0x803, D3DFMT_R3G3B2, 8},
    {0x804, D3DFMT_A8, 8},
    {0x805, D3DFMT_A8R3G3B2, 16},
    {0x806, D3DFMT_X4R4G4B4, 16},
    {0x807, D3DFMT_A2B10G10R10, 32},
    {0x808, D3DFMT_A8B8G8R8, 32},
    {0x809, D3DFMT_X8B8G8R8, 32},
    {0x80a, D3DFMT_G16R16, 32},
    {0x80b, D3DFMT_A16B16G16R16, 64},
    {0x80c, D3DFMT_A8P8, 16},
    {0x80d, D3DFMT_P8, 8},
    {0x80e, D3DFMT_L8, 8},
    {0x80f, D3DFMT_L16, 16},
    {0x810, D3DFMT_A8L8, 16},
    {0x811, D3DFMT_A4L4, 8},
};

const TFormatRow* FindFormat(D3DFORMAT format)
{
    for (const TFormatRow& row : Formats)
    {
        if (row.format == format)
            return &row;
    }
    return nullptr;
}

bool IsBlockFormat(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

} // namespace

// The argument's type picks the direction: a D3DFORMAT gives an engine code, an int32_t gives a
// Direct3D format. A Direct3D format held in a plain integer would be looked up as an engine code.
int32_t GetFormat(D3DFORMAT format)
{
    if (const TFormatRow* row = FindFormat(format))
        return row->engine;
    LOG_ERROR("GetFormat(): error: ", "unknown D3DFORMAT %d", static_cast<int>(format));
    return 0;
}

D3DFORMAT GetFormat(int32_t engineFormat)
{
    for (const TFormatRow& row : Formats)
    {
        if (row.engine == engineFormat)
            return row.format;
    }
    LOG_ERROR("GetFormat(): error: ", "unknown engine format 0x%x", static_cast<unsigned>(engineFormat));
    return D3DFMT_UNKNOWN;
}

int GetFormatBitDepth(D3DFORMAT format)
{
    if (const TFormatRow* row = FindFormat(format))
        return row->bits;
    LOG_ERROR("GetFormatBitDepth(): error: ", "unknown D3DFORMAT %d", static_cast<int>(format));
    // GetSurfaceByteSize goes on with this value, so an unknown format is sized at 4 bytes per
    // pixel.
    return 32;
}

uint32_t GetSurfaceByteSize(D3DFORMAT format, uint32_t width, uint32_t height)
{
    const uint32_t bits = static_cast<uint32_t>(GetFormatBitDepth(format));
    if (IsBlockFormat(format))
    {
        // A row of 4 x 4 blocks: the pitch covers four pixel rows.
        const uint32_t pitch = ((width + 3) / 4) * 4 * bits / 8 * 4;
        // For DXT1 at 10 x 10 the width rounds up to 12, the pitch is 12 * 4 / 8 * 4 = 24, and the
        // size is 24 / 4 * 12 = 72: nine blocks of 8 bytes. A zero side gives 0 here.
        return pitch / 4 * ((height + 3) / 4 * 4);
    }
    // A 3 x 2 surface in R8G8B8 takes 3 * 24 / 8 * 2 = 18 bytes.
    const uint32_t size = width * bits / 8 * height;
    return size > 0 ? size : 1;
}
