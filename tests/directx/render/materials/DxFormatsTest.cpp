// The engine format table both ways, bit depths and surface sizes.
#include "directx/render/materials/DxFormats.h"

#include <gtest/gtest.h>

namespace {

struct TFormatCase
{
    int32_t engine;
    D3DFORMAT format;
    // Bits for one pixel; a compressed format gives its average, as DXT1 with 8 bytes for 16
    // pixels gives 4.
    int bits;
};

const TFormatCase FormatCases[] = {
    {0x102, D3DFMT_A8R8G8B8, 32}, {0x106, D3DFMT_R5G6B5, 16},       {0x204, D3DFMT_D24S8, 32},
    {0x209, D3DFMT_D16, 16},      {0x301, D3DFMT_DXT1, 4},          {0x305, D3DFMT_DXT5, 8},
    {0x403, D3DFMT_A16B16G16R16F, 64}, {0x503, D3DFMT_A32B32G32R32F, 128}, {0x801, D3DFMT_R8G8B8, 24},
    {0x811, D3DFMT_A4L4, 8},
};

TEST(DxFormatsTest, EngineCodesMapBothWaysWithTheirBits)
{
    for (const TFormatCase& test : FormatCases)
    {
        // The overload is chosen by the argument: a D3DFORMAT gives the engine code, an integer
        // gives the D3DFORMAT.
        EXPECT_EQ(GetFormat(test.format), test.engine) << test.engine;
        EXPECT_EQ(GetFormat(test.engine), test.format) << test.engine;
        EXPECT_EQ(GetFormatBitDepth(test.format), test.bits) << test.engine;
    }
    EXPECT_TRUE(IsDepthFormat(0x204));
    EXPECT_FALSE(IsDepthFormat(0x102));
}

TEST(DxFormatsTest, UnknownFormatsGiveZeroAndThirtyTwoBits)
{
    EXPECT_EQ(GetFormat(D3DFMT_UYVY), 0);
    EXPECT_EQ(GetFormatBitDepth(D3DFMT_UYVY), 32);
}

TEST(DxFormatsTest, SurfaceSizesCountBlocksForCompressedFormats)
{
    EXPECT_EQ(GetSurfaceByteSize(D3DFMT_A8R8G8B8, 64, 48), 64u * 48 * 4);
    // Rows are not padded: 3 pixels of 3 bytes make 9.
    EXPECT_EQ(GetSurfaceByteSize(D3DFMT_R8G8B8, 3, 1), 9u);
    // 8 by 8 is four blocks of 8 bytes.
    EXPECT_EQ(GetSurfaceByteSize(D3DFMT_DXT1, 8, 8), 32u);
    // 5 by 5 rounds up to two blocks each way, four blocks of 16 bytes.
    EXPECT_EQ(GetSurfaceByteSize(D3DFMT_DXT5, 5, 5), 64u);
    // Empty sizes count as one pixel.
    EXPECT_EQ(GetSurfaceByteSize(D3DFMT_A8, 0, 0), 1u);
}

} // namespace
