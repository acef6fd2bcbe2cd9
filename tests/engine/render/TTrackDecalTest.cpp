/*
 * Moves a vehicle node over recorded ground and checks when its track stamps a decal, which
 * triangles are gathered, how they are clipped and what lands in the vertex pools. Start sets the
 * track's first position and each Move gives it one chance to stamp. A stamp queries the collision
 * world with a box, clips the ground triangles to a quad between the last segment and the new one,
 * and writes the result to a pool. So collision.boxes shows that a stamp was tried, and the pools
 * show whether it left anything. Clipping and pool wrapping are also tested on their own.
 */
#include "engine/render/decals/TTrackDecal.h"

#include "DecalFixture.h"
#include "PythonReader.h"
#include "core/math/HalfFloat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Texture coordinate that runs with the driven length, so it continues from one stamp to the next.
float Along(const TDecalVertex& v)
{
    return v.texture0[0];
}

// Texture coordinate across the track; its range also tells which surface column was chosen.
float Across(const TDecalVertex& v)
{
    return v.texture0[1];
}

float HalfValue(uint16_t half)
{
    // The conversion returns the float's bit pattern as an integer, so the bytes are copied; an
    // ordinary cast would convert the number instead.
    const uint32_t bits = __HalfToFloat(half);
    float value;
    memcpy(&value, &bits, 4);
    return value;
}

// One move from the origin and what it should do. With stamps and restarts both false the move is
// too small and the track must stay as it was; the two are not set together.
struct TStampCase
{
    const char* name;
    float distance;
    float turnDegrees;
    bool stamps;
    bool restarts;
};

class TrackStampTest : public DecalTest, public ::testing::WithParamInterface<TStampCase>
{
};

TEST_P(TrackStampTest, PrototypeValuesDecideBetweenNothingStampAndRestart)
{
    const TStampCase& c = GetParam();
    AddGround();
    Start(RotationY(0.0f, 0, 0, 0));
    // The prototype steps at 0.5 and turns at 5 degrees. So 0.3 stamps only with the 6 degree
    // turn, 0.6 stamps by distance alone, and 6.0 lies beyond 10 x 0.5 = 5 and counts as a jump.
    Move(RotationY(c.turnDegrees, 0, 0, c.distance));

    EXPECT_EQ(collision.boxes.size(), c.stamps ? 1u : 0u) << c.name;
    const bool moved = c.stamps || c.restarts;
    // A move that does nothing leaves the old position standing, so small moves add up until one
    // passes the threshold. Element 14 of the matrix is its z translation.
    EXPECT_FLOAT_EQ(track.lastPosition.z, moved ? c.distance : 0.0f) << c.name;
    EXPECT_FLOAT_EQ(track.lastSegment.matrix.m[14], moved ? c.distance : 0.0f) << c.name;
    // A stamp carries the length on; a restart starts from the last one.
    EXPECT_FLOAT_EQ(track.lastSegment.accumulatedLength, c.stamps ? c.distance : 0.0f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, TrackStampTest,
                         ::testing::Values(TStampCase{"short step, 6 degree turn", 0.3f, 6.0f, true, false},
                                           TStampCase{"short step, 4 degree turn", 0.3f, 4.0f, false, false},
                                           TStampCase{"step beyond the step distance", 0.6f, 0.0f, true, false},
                                           TStampCase{"jump beyond 10 steps", 6.0f, 0.0f, false, true}));

TEST_F(DecalTest, PrototypeHoldsTheDocumentedValues)
{
    const TTrackDecal prototype;
    EXPECT_STREQ(prototype.typeName.asChar(), "TTrackDecal");
    EXPECT_EQ(prototype.vScale, 1.0f);
    EXPECT_EQ(prototype.turnThreshold, 5.0f);
    EXPECT_EQ(prototype.stepDistance, 0.5f);
    EXPECT_EQ(prototype.color.ToARGB(), 0xFFFFFFFFu);
    const TDecal fresh;
    EXPECT_EQ(fresh.aWord[0], 0u);
    EXPECT_EQ(fresh.aWord[1], 1u);
}

TEST_F(DecalTest, DisabledNodeStampsNothing)
{
    AddGround();
    Start(RotationY(0.0f, 0, 0, 0));
    vehicle.flags &= ~TNode::FlagEnabled;
    // A step of 0.6 is past the step distance of 0.5, so only the cleared flag keeps the stamp
    // back. The last position does not follow the node either.
    Move(RotationY(0.0f, 0, 0, 0.6f));
    EXPECT_TRUE(collision.boxes.empty());
    EXPECT_EQ(track.lastPosition.z, 0.0f);
}

// A straight 1-unit step along z, forward or back, gives one quad 1 unit long
// and as wide as the stamp box; along runs over one segment from the
// accumulated length.
TEST_F(DecalTest, StraightStepEitherWayMakesOneQuadOfTheStampWidth)
{
    for (float direction : {1.0f, -1.0f})
    {
        SCOPED_TRACE(direction);
        // Empties the pools left by the forward pass, so that the backward pass again finds
        // exactly one.
        decals->OnClusterLoad();
        AddGround();
        track.stepDistance = 0.5f;
        Start(RotationY(0.0f, 0, 0, 0));
        Move(RotationY(0.0f, 0, 0, direction * 0.8f));
        // The first step only sets up the segment. The length is read here so that the second
        // step, exactly 1 unit long, can be measured against it.
        const float before = track.lastSegment.accumulatedLength;
        Move(RotationY(0.0f, 0, 0, direction * 1.8f));
        ASSERT_EQ(decals->GetPoolCount(), 1);
        TDecalPool* pool = decals->GetPool(0);
        ASSERT_GT(pool->lastWritten, 0);
        ASSERT_EQ(pool->lastWritten % 3, 0);
        // writePosition lies just past the newest stamp, so going back by lastWritten finds its
        // first vertex and leaves out the first step's triangles.
        const TDecalVertex* last = pool->Vertices() + pool->writePosition - pool->lastWritten;
        float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f, minAlong = 1e9f, maxAlong = -1e9f;
        for (int i = 0; i < pool->lastWritten; ++i)
        {
            const TDecalVertex& v = last[i];
            minX = std::min(minX, v.position[0]), maxX = std::max(maxX, v.position[0]);
            minZ = std::min(minZ, v.position[2]), maxZ = std::max(maxZ, v.position[2]);
            minAlong = std::min(minAlong, Along(v)), maxAlong = std::max(maxAlong, Along(v));
            // The vertices lie 0.005 above the node's height of 0. Across stays in the first
            // surface column, 0.25 to 0.5.
            EXPECT_NEAR(v.position[1], 0.005f, 1e-6f);
            EXPECT_GE(Across(v), 0.25f - 1e-5f);
            EXPECT_LE(Across(v), 0.5f + 1e-5f);
        }
        // The ground's two triangles are cut at the quad's edges.
        EXPECT_NEAR(minX, -0.2f, 0.001f);
        EXPECT_NEAR(maxX, 0.2f, 0.001f);
        EXPECT_NEAR(maxZ - minZ, 1.0f, 0.001f);
        // Forward the quad runs between the stamps' back edges, backward
        // between their front edges.
        EXPECT_NEAR(minZ, direction > 0 ? 0.8f - 0.1f : -1.8f + 0.1f, 0.001f);
        EXPECT_NEAR(minAlong, before, 0.001f);
        EXPECT_NEAR(maxAlong, before + 1.0f, 0.001f);
        // The frame vectors are the node's y axis, its x axis negated and
        // its z axis.
        EXPECT_EQ(HalfValue(last[0].frame0[1]), 1.0f);
        EXPECT_EQ(HalfValue(last[0].frame1[0]), -1.0f);
        EXPECT_EQ(HalfValue(last[0].frame2[2]), 1.0f);
        EXPECT_EQ(last[0].color, 0xFFFFFFFFu);
        // The collision query asks for group bit 32 alone.
        EXPECT_EQ(collision.masks.back(), 32u);
        // The query box: the quad widened by the half height.
        const TBox& box = collision.boxes.back();
        EXPECT_NEAR(box.minimum.y, -0.5f, 1e-6f);
        EXPECT_NEAR(box.maximum.y, 0.5f, 1e-6f);
        EXPECT_NEAR(box.size.z, 1.0f, 1e-5f);
        // The ground is added anew in each pass, so the old shapes must go or the second pass
        // would find two of them.
        collision.shapes.clear();
        collision.boxes.clear();
    }
}

TEST_F(DecalTest, NodeTiltedMoreThanSixtyDegreesDecoratesNothing)
{
    AddGround();
    Start(RotationZ(61.0f, 0, 0, 0));
    Move(RotationZ(61.0f, 0, 0, 0.8f));
    // The tilt does not stop the stamp itself: the collision query is still made, and only the
    // drawing of vertices is refused.
    ASSERT_EQ(collision.boxes.size(), 1u);
    for (int i = 0; i < decals->GetPoolCount(); ++i)
        EXPECT_EQ(decals->GetPool(i)->validCount, 0);

    // At 59 degrees the same step decorates.
    decals->OnClusterLoad();
    Start(RotationZ(59.0f, 0, 0, 0));
    Move(RotationZ(59.0f, 0, 0, 0.8f));
    ASSERT_EQ(decals->GetPoolCount(), 1);
    EXPECT_GT(decals->GetPool(0)->validCount, 0);
}

TEST_F(DecalTest, SurfaceMatchingTheThirdNameUsesTheThirdColumn)
{
    // "Mud" is the third surface name of the decal, which selects the column; the motion is the
    // same plain step as elsewhere.
    AddGround(10.0f, "Mud");
    Start(RotationY(0.0f, 0, 0, 0));
    Move(RotationY(0.0f, 0, 0, 0.8f));
    const std::vector<TDecalVertex> vertices = PoolVertices(0);
    ASSERT_FALSE(vertices.empty());
    for (const TDecalVertex& v : vertices)
    {
        // Columns are 0.25 wide from 0.25: the third is 0.75 .. 1.0.
        EXPECT_GE(Across(v), 0.75f - 1e-5f);
        EXPECT_LE(Across(v), 1.0f + 1e-5f);
    }
}

TEST_F(DecalTest, FifthSurfaceNodeAndTrianglesPastTheEightyFifthAreIgnored)
{
    for (int i = 0; i < 5; ++i)
        AddGround();
    // Many small triangles inside the quad on the first node.
    auto& dense = collision.shapes[0].triangles;
    // These triangles are tiny and lie well inside the quad, which spans z -0.1 to 0.7, so
    // clipping leaves each with its three vertices and the counts below can be worked out exactly.
    dense.clear();
    for (int i = 0; i < 100; ++i)
        dense.push_back({TVector(-0.01f, 0, 0.3f, 0), TVector(0, 0, 0.31f, 0), TVector(0.01f, 0, 0.3f, 0)});
    Start(RotationY(0.0f, 0, 0, 0));
    Move(RotationY(0.0f, 0, 0, 0.8f));
    // Each of the first four nodes gets a pool of its own. The fifth is still offered by the query
    // but has none of its triangles accepted, and the dense node is stopped after 85 of its 100.
    EXPECT_EQ(decals->GetPoolCount(), 4);
    ASSERT_EQ(collision.acceptedTriangles.size(), 5u);
    EXPECT_EQ(collision.acceptedTriangles[0], 85);
    EXPECT_EQ(collision.acceptedTriangles[4], 0);
    // The clipper fans at most 128 vertices back.
    EXPECT_EQ(decals->GetPool(0)->validCount, 126);
}

TEST_F(DecalTest, OnlyGroundOfGroupBit32IsGathered)
{
    // Group 1 shares no bit with the query mask 32, so the ground is not found and no pool is
    // made.
    AddGround().groups = 1;
    Start(RotationY(0.0f, 0, 0, 0));
    Move(RotationY(0.0f, 0, 0, 0.8f));
    EXPECT_EQ(decals->GetPoolCount(), 0);
}

// A way in which the decal of a track can be unusable: absent, without data, or with a type index
// outside the data's types.
struct TBadDecalCase
{
    const char* name;
    bool withDecal;
    bool withData;
    int typeIndex;
};

class BadDecalTest : public DecalTest, public ::testing::WithParamInterface<TBadDecalCase>
{
};

TEST_P(BadDecalTest, NothingIsStamped)
{
    const TBadDecalCase& c = GetParam();
    AddGround();
    decal.typeIndex = c.typeIndex;
    if (!c.withData)
        decal.pDecalData = nullptr;
    if (!c.withDecal)
        track.pDecal = nullptr;
    // The decal is spoiled before Start, so the step meets it in that state. The check comes
    // before the collision query, which is why no box is recorded.
    Start(RotationY(0.0f, 0, 0, 0));
    Move(RotationY(0.0f, 0, 0, 0.8f));
    EXPECT_TRUE(collision.boxes.empty()) << c.name;
    EXPECT_EQ(decals->GetPoolCount(), 0) << c.name;
    // The track goes on from where the node is.
    EXPECT_FLOAT_EQ(track.lastPosition.z, 0.8f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, BadDecalTest,
                         ::testing::Values(TBadDecalCase{"no decal", false, true, 0},
                                           TBadDecalCase{"no data", true, false, 0},
                                           TBadDecalCase{"type past the count", true, true, 1},
                                           TBadDecalCase{"type past the room", true, true, 16},
                                           TBadDecalCase{"negative type", true, true, -1}));

// ClipPolygonToPlane against the plane x = 0 (keeping x >= 0).
struct TClipCase
{
    // The vertices' x values stand for their signed distance from the plane. For a removed or too
    // small polygon the expected count is the input's 3, as the polygon is then left uncut.
    const char* name;
    std::vector<float> xs;
    int result;
    int count;
};

class ClipTest : public ::testing::TestWithParam<TClipCase>
{
};

TEST_P(ClipTest, ClassifiesAndCutsWithInterpolatedWords)
{
    const TClipCase& c = GetParam();
    TDecalPolygon polygon;
    TDecalPolygon scratch;
    for (size_t i = 0; i < c.xs.size(); ++i)
    {
        TDecalWorkVertex v{};
        // Every word is tied to the position: normal.z equals x, across is twice x, and along is
        // ten times z. A cut halfway between x 1 at z 0 and x -1 at z 1 must then give z 0.5 and
        // along 5, so a word left out of the interpolation shows up.
        v.position = TVector(c.xs[i], 0.0f, static_cast<float>(i), 1.0f);
        v.normal = TVector(0.0f, 1.0f, c.xs[i], 1.0f);
        v.across = c.xs[i] * 2.0f;
        v.along = static_cast<float>(i) * 10.0f;
        v.surface = 77;
        polygon.Add(v);
    }
    EXPECT_EQ(ClipPolygonToPlane(&polygon, &scratch, TVector(1.0f, 0.0f, 0.0f, 0.0f)), c.result) << c.name;
    EXPECT_EQ(polygon.count, c.count) << c.name;
    // The vertices are checked only when the polygon was kept; the other results just report
    // through the return value and the count.
    for (int i = 0; c.result == ClipKept && i < polygon.count; ++i)
    {
        const TDecalWorkVertex& v = polygon.aVertex[i];
        // The margin matches the clipper's idea of lying on the plane, within which the 0.0005
        // case falls. The surface is the same at both ends of an edge, so a cut must hand it on as
        // it is.
        EXPECT_GE(v.position.x, -0.001f) << c.name;
        // Every word follows the same interpolation.
        EXPECT_NEAR(v.normal.z, v.position.x, 1e-5f) << c.name;
        EXPECT_NEAR(v.across, v.position.x * 2.0f, 1e-5f) << c.name;
        EXPECT_NEAR(v.along, v.position.z * 10.0f, 1e-4f) << c.name;
        EXPECT_EQ(v.surface, 77u) << c.name;
    }
    // Both polygons are released by hand, the scratch one too, since the clipper may have used it.
    polygon.Free();
    scratch.Free();
}

// A cut adds a vertex on each of the two edges that cross the plane: one vertex in front gives 1 +
// 2 = 3, two in front give 2 + 2 = 4. A single vertex on the plane with the rest behind leaves no
// area, hence too few.
INSTANTIATE_TEST_SUITE_P(
    Table, ClipTest,
    ::testing::Values(TClipCase{"all in front: kept", {1.0f, 2.0f, 3.0f}, ClipKept, 3},
                      TClipCase{"front and on the plane: kept", {0.0f, 1.0f, 0.0005f}, ClipKept, 3},
                      TClipCase{"all behind: removed", {-1.0f, -2.0f, -3.0f}, ClipRemoved, 3},
                      TClipCase{"one on the plane, rest behind: too few", {0.0f, -1.0f, -2.0f}, ClipTooFew, 3},
                      TClipCase{"one in front: cut to a triangle", {1.0f, -1.0f, -1.0f}, ClipKept, 3},
                      TClipCase{"two in front: cut to a quad", {1.0f, 1.0f, -1.0f}, ClipKept, 4}));

TEST(DecalPoolTest, StampThatDoesNotFitStartsAtZeroAndTheHighestCountStays)
{
    TDecalPool pool(nullptr, nullptr);
    std::vector<TDecalVertex> stamp(15990);
    // Each vertex is marked with its index, so that later it can be told which were overwritten.
    for (size_t i = 0; i < stamp.size(); ++i)
        stamp[i].position[0] = static_cast<float>(i);
    pool.Write(stamp.data(), static_cast<int>(stamp.size()));
    EXPECT_EQ(pool.validCount, 15990);
    std::vector<TDecalVertex> next(20);
    for (TDecalVertex& v : next)
        v.position[0] = -1.0f;
    // The 20 vertices do not fit behind the first 15990, and the stamp is not split: it goes to
    // the start as a whole. validCount stays at 15990 because the older vertices from index 20 on
    // are still to be drawn. Only Clear brings it back to 0.
    pool.Write(next.data(), 20);
    EXPECT_EQ(pool.writePosition, 20);
    EXPECT_EQ(pool.validCount, 15990);
    EXPECT_EQ(pool.Vertices()[0].position[0], -1.0f);
    EXPECT_EQ(pool.Vertices()[20].position[0], 20.0f);
    pool.Clear();
    EXPECT_EQ(pool.validCount, 0);
    EXPECT_EQ(pool.writePosition, 0);
}

} // namespace

namespace {

// An independent reader: the 64-byte vertex as Python's struct module sees
// it (little-endian floats, IEEE halves, then the A8R8G8B8 colour word).
TEST_F(DecalTest, VertexBytesReadBackByAnIndependentReader)
{
    AddGround();
    // Four different channel values make a swapped order visible. Truncation gives 0.5 x 255 =
    // 127, 0.25 x 255 = 63 and 0.75 x 255 = 191, which is the BFFF7F3F expected below.
    track.color = TColor(1.0f, 0.5f, 0.25f, 0.75f);
    Start(RotationY(0.0f, 0, 0, 0));
    Move(RotationY(0.0f, 0, 0, 0.8f));
    ASSERT_EQ(decals->GetPoolCount(), 1);
    const TDecalVertex& vertex = decals->GetPool(0)->Vertices()[0];
    {
        // The file is closed before Python runs, as buffered bytes might otherwise not have
        // reached it yet.
        FILE* file = fopen("vertex.bin", "wb");
        ASSERT_NE(file, nullptr);
        fwrite(&vertex, sizeof(vertex), 1, file);
        fclose(file);
    }
    // The leading '<' turns off padding, so the fields must add up by themselves: 12 bytes of
    // position, 24 of half floats, 24 of texture coordinates and 4 of colour make 64.
    const std::string script = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert len(data) == 64, len(data)
v = struct.unpack('<3f4e4e4e2f2f2fI', data)
print('y=%.3f' % v[1])
print('frames=' + ','.join('%g' % f for f in v[3:15]))
print('uv1=%g,%g uv2=%g,%g' % v[17:21])
c = v[21]
print('argb=%08X a=%d r=%d g=%d b=%d' % (c, c >> 24, (c >> 16) & 255, (c >> 8) & 255, c & 255))
print('pos=%.4f,%.4f uv0=%.4f,%.4f' % (v[0], v[2], v[15], v[16]))
)";
    const std::string output = RunPython(script, "vertex.bin");
    EXPECT_NE(output.find("y=0.005\n"), std::string::npos) << output;
    // The three frame vectors are y, negated x and z, each with a fourth word of 0. The %g format
    // prints a negative zero as -0, so the string fixes the signs of the zeros too.
    EXPECT_NE(output.find("frames=0,1,0,0,-1,0,0,0,0,0,1,0\n"), std::string::npos) << output;
    EXPECT_NE(output.find("uv1=0,0 uv2=1,1\n"), std::string::npos) << output;
    EXPECT_NE(output.find("argb=BFFF7F3F a=191 r=255 g=127 b=63\n"), std::string::npos) << output;
    // Position and first texture coordinate are taken from the vertex itself, so this line
    // compares the two readers, while the strings above fix the values outright.
    char expected[96];
    snprintf(expected, sizeof(expected), "pos=%.4f,%.4f uv0=%.4f,%.4f", vertex.position[0], vertex.position[2],
             vertex.texture0[0], vertex.texture0[1]);
    EXPECT_NE(output.find(expected), std::string::npos) << output;
}

} // namespace
