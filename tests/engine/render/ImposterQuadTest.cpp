/*
 * Checks how an imposter's colour, world matrix, fade and data index are packed into the six
 * vertices of a quad, and how a matrix is rebuilt from one of those vertices. World builds the
 * input matrices, ImposterQuadPack turns them into integers, and the tests compare fields, raw
 * bytes or the rebuilt matrix with worked values. The position scale is not an argument of the
 * pack call but state on the fixture's imposter manager, so a test that depends on it sets it
 * before packing.
 */
#include "engine/render/imposters/ImposterQuad.h"

#include "ImposterFixture.h"
#include "engine/render/meshes/TVertexFormat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A world matrix with the given third row (direction), second-row length and
// position.
TMatrix World(TVector direction, float scale, TVector position)
{
    // The direction must not be parallel to the y axis, because the cross product with up would
    // then be zero and leave nothing to normalise. For the direction +z and scale 1 the rows come
    // out as the identity.
    TMatrix m(1.0f);
    const TVector up(0.0f, 1.0f, 0.0f, 0.0f);
    TVector third = TVector::Normalized(direction);
    TVector first = TVector::Normalized(TVector::Cross(up, third));
    TVector second = TVector::Normalized(TVector::Cross(third, first));
    first.Scale(scale), second.Scale(scale), third.Scale(scale);
    // Rows 0 to 2 need a zero w for the matrix to stay affine; only the position row carries w =
    // 1.
    first.w = second.w = third.w = 0.0f;
    m.SetRow(0, first);
    m.SetRow(1, second);
    m.SetRow(2, third);
    m.SetRow(3, position);
    return m;
}

// One row of the table: the inputs of a pack call first, then the integers expected in each of the
// quad's vertices.
struct TPackCase
{
    const char* what;
    float color[4];
    TVector direction;
    float scale;
    TVector position;
    float positionScale;
    float fade;
    int dataIndex;
    int16_t x, y, z;
    uint8_t pitch, yaw, scaleByte, index;
    uint8_t rgba[4];
};

using ImposterQuadTest = ImposterTest;

// Fractions are cut off, not rounded. A full turn spans 255 steps, so yaw 90 gives 63.75 and packs
// as 63, while -90 wraps to 270 and gives 191. Scale counts in fiftieths: 2.5 packs as 125, and
// 6.0 would be 300 and stops at 255. The pitch case uses scale 1.01, which gives 50.5, so a
// rounding error in the normalised rows cannot tip the byte down to 49.
TEST_F(ImposterQuadTest, PackedBytesFollowTheVertexTable)
{
    const TVector ahead(0.0f, 0.0f, 1.0f, 0.0f);
    const TPackCase cases[] = {
        {"plain", {1, 1, 1, 1}, ahead, 1.0f, {10, 20, -30, 1}, 1.0f, 1.0f, 0, 10, 20, -30, 0, 0, 50, 0, {255, 255, 255, 255}},
        {"yaw -90 packs as 191", {1, 1, 1, 1}, {-1, 0, 0, 0}, 1.0f, {0, 0, 0, 1}, 1.0f, 1.0f, 0, 0, 0, 0, 0, 191, 50, 0,
         {255, 255, 255, 255}},
        {"yaw 90", {1, 1, 1, 1}, {1, 0, 0, 0}, 1.0f, {0, 0, 0, 1}, 1.0f, 1.0f, 0, 0, 0, 0, 0, 63, 50, 0,
         {255, 255, 255, 255}},
        {"pitch 45 up", {1, 1, 1, 1}, {0, 1, 1, 0}, 1.01f, {0, 0, 0, 1}, 1.0f, 1.0f, 0, 0, 0, 0, 31, 0, 50, 0,
         {255, 255, 255, 255}},
        {"scale byte", {1, 1, 1, 1}, ahead, 2.5f, {0, 0, 0, 1}, 1.0f, 1.0f, 0, 0, 0, 0, 0, 0, 125, 0,
         {255, 255, 255, 255}},
        {"scale byte clamped", {1, 1, 1, 1}, ahead, 6.0f, {0, 0, 0, 1}, 1.0f, 1.0f, 0, 0, 0, 0, 0, 0, 255, 0,
         {255, 255, 255, 255}},
        {"data index", {1, 1, 1, 1}, ahead, 1.0f, {0, 0, 0, 1}, 1.0f, 1.0f, 7, 0, 0, 0, 0, 0, 50, 7,
         {255, 255, 255, 255}},
        {"position over the scale", {1, 1, 1, 1}, ahead, 1.0f, {100, -7, 3, 1}, 0.5f, 1.0f, 0, 200, -14, 6, 0, 0, 50,
         0, {255, 255, 255, 255}},
        {"position clamped", {1, 1, 1, 1}, ahead, 1.0f, {1e6f, -1e6f, 40000, 1}, 1.0f, 1.0f, 0, 32767, -32768, 32767,
         0, 0, 50, 0, {255, 255, 255, 255}},
        {"colour clamped", {2.0f, -1.0f, 0.5f, 0.5f}, ahead, 1.0f, {0, 0, 0, 1}, 1.0f, 1.0f, 0, 0, 0, 0, 0, 0, 50, 0,
         {255, 0, 127, 127}},
        {"fade multiplies alpha", {1, 1, 1, 0.5f}, ahead, 1.0f, {0, 0, 0, 1}, 1.0f, 0.5f, 0, 0, 0, 0, 0, 0, 50, 0,
         {255, 255, 255, 63}},
        {"alpha clamped", {1, 1, 1, 4.0f}, ahead, 1.0f, {0, 0, 0, 1}, 1.0f, 1.0f, 0, 0, 0, 0, 0, 0, 50, 0,
         {255, 255, 255, 255}},
    };
    for (const TPackCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Positions are divided by this scale before packing: 100 at scale 0.5 is stored as 200.
        // It is set anew for each case, so no case inherits the value of the one before.
        imposters->positionScale = c.positionScale;
        TImposterQuad quad{};
        ImposterQuadPack(&quad, c.color, World(c.direction, c.scale, c.position), c.fade, c.dataIndex);
        for (int i = 0; i < TImposterQuad::VertexCount; ++i)
        {
            const TImposterVertex& v = quad.vertices[i];
            // The corner is the only field that differs between the vertices; everything else is
            // repeated in all of them.
            EXPECT_EQ(v.corner, i);
            EXPECT_EQ(v.position[0], c.x);
            EXPECT_EQ(v.position[1], c.y);
            EXPECT_EQ(v.position[2], c.z);
            EXPECT_EQ(v.pitch, c.pitch);
            EXPECT_EQ(v.yaw, c.yaw);
            EXPECT_EQ(v.scale, c.scaleByte);
            EXPECT_EQ(v.dataIndex, c.index);
            // The fade is multiplied into alpha before the conversion: 0.5 * 0.5 * 255 = 63.75,
            // stored as 63.
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(v.color[k], c.rgba[k]) << k;
        }
    }
}

// Pins the byte offsets, which comparing fields by name would not catch if two of them changed
// places. The expected bytes assume a little-endian machine: x = 258 is 0x0102 and lies as 2, 1,
// and z = -1 as 0xFF, 0xFF. The corner of vertex 2 follows, then pitch, yaw 191, scale 50, data
// index 3 and the colour.
TEST_F(ImposterQuadTest, TheBytesLieWhereTheShaderReadsThem)
{
    imposters->positionScale = 1.0f;
    TImposterQuad quad{};
    const float color[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    ImposterQuadPack(&quad, color, World({-1, 0, 0, 0}, 1.0f, {258, 0, -1, 1}), 1.0f, 3);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&quad.vertices[2]);
    const uint8_t expected[16] = {2, 1, 0, 0, 0xFF, 0xFF, 2, 0, 0, 191, 50, 3, 255, 0, 0, 255};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bytes[i], expected[i]) << i;
}

// One yaw step is 360 / 255, about 1.41 degrees, which moves the end of a row of length 1.6 by
// about 0.04, so the rotation rows are held to 0.05. A position loses less than one position step:
// 12.3 / 0.25 = 49.2 is kept as 49 and comes back as 12.25.
TEST_F(ImposterQuadTest, TheInstanceMatrixRebuildsAPackedMatrixWithinTheQuantisation)
{
    imposters->positionScale = 0.25f;
    const float white[4] = {1, 1, 1, 1};
    for (float yawDegrees : {0.0f, 30.0f, -90.0f, 135.0f, 200.0f})
    {
        SCOPED_TRACE(yawDegrees);
        const float yaw = yawDegrees * 3.14159265f / 180.0f;
        const TMatrix world = World({std::sin(yaw), 0.0f, std::cos(yaw), 0.0f}, 1.6f, {12.3f, -4.5f, 100.1f, 1.0f});
        TImposterQuad quad{};
        ImposterQuadPack(&quad, white, world, 1.0f, 0);
        TMatrix rebuilt(1.0f);
        // A single vertex is enough, since each one carries the whole instance.
        ImposterInstanceMatrix(&rebuilt, &quad.vertices[0]);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_NEAR(rebuilt.m[row * 4 + column], world.m[row * 4 + column], 0.05f) << row << "," << column;
        for (int column = 0; column < 3; ++column)
            EXPECT_NEAR(rebuilt.m[12 + column], world.m[12 + column], 0.25f) << column;
        EXPECT_EQ(rebuilt.GetRow(3).w, 1.0f);
    }
}

TEST_F(ImposterQuadTest, SetAlphaWritesAllSixVerticesClamped)
{
    // The element type of the list is deduced from the first entry, so that one has to spell out
    // std::pair; the other braces convert to it.
    for (const auto& [value, alpha] : {std::pair{0.5f, 127}, {1.0f, 255}, {3.0f, 255}, {-2.0f, 0}})
    {
        TImposterQuad quad{};
        ImposterQuadSetAlpha(&quad, value);
        for (const TImposterVertex& vertex : quad.vertices)
            EXPECT_EQ(vertex.color[3], alpha) << value;
    }
}

TEST_F(ImposterQuadTest, TheVertexFormatHasThreeElementsOf16Bytes)
{
    const TVertexFormat& format = ImposterVertexFormat();
    EXPECT_EQ(format.stride, 16);
    ASSERT_EQ(format.count, 3);
    // Each row holds usage, type and usage index, in the order the loop reads them. A change to
    // the vertex layout has to be matched here and in the byte test above.
    const int32_t words[3][3] = {{1, 8, 0}, {1, 6, 1}, {11, 5, 0}};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(format.aElement[i].name, TName());
        EXPECT_EQ(format.aElement[i].usage, words[i][0]);
        EXPECT_EQ(format.aElement[i].type, words[i][1]);
        EXPECT_EQ(format.aElement[i].usageIndex, words[i][2]);
    }
}

} // namespace
