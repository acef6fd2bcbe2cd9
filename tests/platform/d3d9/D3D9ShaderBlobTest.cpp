/*
 * Checks that a shader blob gives back its stage and text, and that a wrong stage, a short buffer,
 * a damaged header or a zero byte in the text is refused.
 */
#include "platform/d3d9/D3D9ShaderBlob.h"

#include <gtest/gtest.h>

namespace {

TEST(D3D9ShaderBlob, BlobsHoldTheirStageAndTextAndAreCheckedAgainstTheirBytes)
{
    const std::vector<DWORD> blob = D3D9ShaderBlob::Build(D3D9ShaderBlob::Pixel, "void main() {}");
    // The text has 14 characters and so fills 4 DWORDs after the 3 of the header, which makes 7 *
    // 4 = 28 bytes.
    ASSERT_EQ(blob.size(), 3u + 4u);
    EXPECT_EQ(D3D9ShaderBlob::Size(blob.data()), 28u);
    std::string text;
    EXPECT_TRUE(D3D9ShaderBlob::Read(blob.data(), D3D9ShaderBlob::Pixel, text));
    EXPECT_EQ(text, "void main() {}");
    EXPECT_FALSE(D3D9ShaderBlob::Read(blob.data(), D3D9ShaderBlob::Vertex, text));

    EXPECT_TRUE(D3D9ShaderBlob::Fits(blob.data(), 28));
    EXPECT_FALSE(D3D9ShaderBlob::Fits(blob.data(), 27)) << "the text runs past the bytes";
    EXPECT_FALSE(D3D9ShaderBlob::Fits(blob.data(), 8)) << "no whole header";
    std::vector<DWORD> damaged = blob;
    damaged[0] = 0;
    EXPECT_FALSE(D3D9ShaderBlob::Fits(damaged.data(), 28));
    damaged = blob;
    damaged[2] = 0xFFFFFFF0u;
    EXPECT_FALSE(D3D9ShaderBlob::Fits(damaged.data(), 28));
    damaged = blob;
    // Index 4 of the text is the space in "void main".
    reinterpret_cast<char*>(damaged.data() + 3)[4] = 0;
    EXPECT_FALSE(D3D9ShaderBlob::Read(damaged.data(), D3D9ShaderBlob::Pixel, text)) << "a zero byte inside the text";
}

} // namespace
