// The decal vertex format on the back end: accepted, and its declaration
// lays the elements where the 64-byte decal vertex holds them.
#include "directx/render/meshes/DxVertexDeclaration.h"
#include "engine/render/decals/TDecal.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

TEST(DxDecalDeclarationTest, DecalFormatMatchesTheDecalVertex)
{
    TVertexFormat format;
    MakeDecalVertexFormat(&format);
    char reason[96] = {};
    EXPECT_EQ(DxVertexDeclaration::Check(format, reason, sizeof(reason)), nullptr) << reason;
    EXPECT_EQ(format.stride, static_cast<int32_t>(sizeof(TDecalVertex)));
    D3DVERTEXELEMENT9 elements[TVertexFormat::MaxElements + 1] = {};
    ASSERT_EQ(DxVertexDeclaration::Build(format, elements), 9);
    const size_t offsets[8] = {offsetof(TDecalVertex, position), offsetof(TDecalVertex, frame0),
                               offsetof(TDecalVertex, frame1),   offsetof(TDecalVertex, frame2),
                               offsetof(TDecalVertex, texture0), offsetof(TDecalVertex, texture1),
                               offsetof(TDecalVertex, texture2), offsetof(TDecalVertex, color)};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(elements[i].Offset, offsets[i]) << i;
}

} // namespace
