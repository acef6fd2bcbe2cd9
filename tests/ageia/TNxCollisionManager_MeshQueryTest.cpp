// Queries against collision meshes: rays fill the collision mesh field and
// the surface coordinates, node filters see the meshes' nodes, and
// OverlapBox hands their triangles to the caller's callback.

#include "CollisionMeshFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TCollisionResult Cleared(uint32_t mask)
{
    TCollisionResult result;
    // Zero leaves the pointers null, so a test that wants to see one cleared must first set it
    // itself.
    std::memset(&result, 0, sizeof(result));
    result.mask = mask;
    return result;
}

// A box of the size around the point, placed by an identity matrix.
TBox BoxAt(float x, float y, float z, float size)
{
    TBox box;
    box.centre = TVector(x, y, z, 1.0f);
    // size is the full edge length: 0.2 reaches 0.1 to either side of the point.
    box.size = TVector(size, size, size, 0.0f);
    box.minimum = TVector(x - size / 2, y - size / 2, z - size / 2, 1.0f);
    box.maximum = TVector(x + size / 2, y + size / 2, z + size / 2, 1.0f);
    return box;
}

// One call of OverlapBox's callback, and what the recorder answers.
struct TOverlapCall
{
    // The number of triangles found in a mesh's first call, the triangle's index in the calls that
    // follow.
    int32_t value;
    TNode* node;
    // kind and object are filled for a mesh's first call, points and normals for a triangle's. The
    // other pair stays zero.
    intptr_t kind;
    const void* object;
    TVector points[3];
    TVector normals[3];
    uint32_t material;
};

struct TOverlapRecorder
{
    std::vector<TOverlapCall> calls;
    // Answer nonzero at the first call of this node's mesh, or at this
    // triangle index.
    TNode* stopAtMeshOf = nullptr;
    // Indices start at 0, so -1 matches no triangle.
    int32_t stopAtTriangle = -1;

    // The node tells the two sorts of call apart. With a node, the third and fourth arguments are
    // the tag's kind and the mesh; with a null node, the same arguments are addresses of three
    // corners and three normals.
    static int Callback(int32_t value, TNode* node, intptr_t kindOrPoints, const void* objectOrNormals,
                        uint32_t material, void* user)
    {
        auto* recorder = static_cast<TOverlapRecorder*>(user);
        TOverlapCall call{value, node, 0, nullptr, {}, {}, material};
        if (node)
        {
            call.kind = kindOrPoints;
            call.object = objectOrNormals;
        }
        else
        {
            // Copied by value, so that the later checks do not depend on the caller's arrays
            // outliving the call.
            std::memcpy(call.points, reinterpret_cast<const TVector*>(kindOrPoints), sizeof(call.points));
            std::memcpy(call.normals, objectOrNormals, sizeof(call.normals));
        }
        recorder->calls.push_back(call);
        if (node)
            return node == recorder->stopAtMeshOf ? 1 : 0;
        return value == recorder->stopAtTriangle ? 1 : 0;
    }
};

void ExpectVector(const TVector& v, float x, float y, float z, const char* what)
{
    EXPECT_EQ(v.x, x) << what;
    EXPECT_EQ(v.y, y) << what;
    EXPECT_EQ(v.z, z) << what;
    // Corners and normals both arrive with w = 0, unlike the points passed into queries, which
    // have w = 1.
    EXPECT_EQ(v.w, 0.0f) << what;
}

class CollisionMeshQueryTest : public CollisionMeshTest
{
protected:
    bool Overlap(const TBox& box, uint32_t mask, TOverlapRecorder& recorder)
    {
        // With an identity matrix the box's own coordinates are world coordinates.
        const TMatrix identity(1.0f);
        return collision->OverlapBox(&identity, box, mask, &TOverlapRecorder::Callback, &recorder);
    }
};

// (-1, 0, 1) lies on triangle 0 (vertices 0, 3, 2) at u = 0.5, v = 0.25.
TEST_F(CollisionMeshQueryTest, RaysOnAMeshFillTheMeshFieldAndTheSurfaceCoordinates)
{
    TNxCollisionMesh& mesh = MakeMesh(NewSquareData(), 0.0f, 0.0f, 0.0f);
    // The point is (1 - u - v) * corner 0 + u * corner 1 + v * corner 2. With corners (-2, -2),
    // (-2, 2) and (2, 2) in x and z, x = -0.5 - 1 + 0.5 = -1 and z = -0.5 + 1 + 0.5 = 1.
    const TCollisionRay ray = Down(-1.0f, 1.0f);
    for (int filtered = 0; filtered < 2; ++filtered)
    {
        TCollisionResult result = Cleared(1);
        // Some non-null address, so that the nullptr expected below shows the query cleared the
        // field.
        result.pGeometry = reinterpret_cast<TDynamicsGeometry*>(&result);
        const int answer = filtered ? collision->Raycast(&ray, &result, nullptr)
                                    : collision->RaycastClosest(&ray, &result);
        ASSERT_EQ(answer, 1) << filtered;
        EXPECT_EQ(result.hit, 1);
        EXPECT_EQ(result.pCollisionMesh, &mesh);
        EXPECT_EQ(result.pGeometry, nullptr);
        EXPECT_NEAR(result.point.x, -1.0f, 1e-4f);
        EXPECT_NEAR(result.point.y, 0.0f, 1e-4f);
        EXPECT_NEAR(result.point.z, 1.0f, 1e-4f);
        EXPECT_NEAR(result.surface.x, 0.5f, 1e-4f);
        EXPECT_NEAR(result.surface.y, 0.25f, 1e-4f);
        EXPECT_EQ(result.surface.z, 0.0f);
        EXPECT_EQ(result.surface.w, 1.0f);
    }
}

TEST_F(CollisionMeshQueryTest, NodeFiltersAndShapeQueriesSeeMeshes)
{
    TNode& parent = MakeNode(0.0f, 0.0f, 0.0f);
    TNxCollisionMesh& mesh = MakeMesh(NewSquareData(), 0.0f, 0.0f, 0.0f);
    mesh.pNode->SetParent(&parent);
    const TCollisionRay ray = Down(1.0f, 0.0f);
    TCollisionResult result = Cleared(1);
    // The mesh is the one thing under the ray, so excluding its parent leaves nothing to hit.
    EXPECT_EQ(collision->RaycastExcludingNode(&ray, &result, &parent), 0);
    ASSERT_EQ(collision->RaycastExcludingNode(&ray, &result, mesh.pNode), 1);
    EXPECT_EQ(result.pCollisionMesh, &mesh);

    const TVector centre(1.0f, 0.0f, 1.0f, 1.0f);
    const TMatrix identity(1.0f);
    // Cleared between queries, so that the mesh pointer must come from the query just made.
    result = Cleared(1);
    ASSERT_EQ(collision->FindSphereShape(&centre, 0.5f, &result), 1);
    EXPECT_EQ(result.pCollisionMesh, &mesh);
    result = Cleared(1);
    ASSERT_EQ(collision->FindBoxShape(&identity, BoxAt(1, 0, 1, 1), &result), 1);
    EXPECT_EQ(result.pCollisionMesh, &mesh);
    EXPECT_TRUE(collision->CheckBox(&identity, BoxAt(1, 0, 1, 1), 1));

    // A disabled node's mesh is skipped by the filtered rays.
    mesh.pNode->flags &= ~TNode::FlagEnabled;
    result = Cleared(1);
    EXPECT_EQ(collision->Raycast(&ray, &result, nullptr), 0);
}

// The mesh's node is away from the origin: the corners come in the mesh's
// own space, the normals from its data, the material per triangle.
TEST_F(CollisionMeshQueryTest, OverlapBoxHandsOverEachMeshThenItsTriangles)
{
    TNxCollisionMesh& mesh = MakeMesh(NewSquareData(), 10.0f, 0.0f, 0.0f);
    TOverlapRecorder recorder;
    // The box sits on the diagonal that the two triangles share, so both are found: one call for
    // the mesh and two for its triangles.
    ASSERT_TRUE(Overlap(BoxAt(10.0f, 0.0f, 0.0f, 1.0f), 1, recorder));
    ASSERT_EQ(recorder.calls.size(), 3u);
    const TOverlapCall& first = recorder.calls[0];
    EXPECT_EQ(first.value, 2);
    EXPECT_EQ(first.node, mesh.pNode);
    EXPECT_EQ(first.kind, TNxUserTag::KindCollisionMesh);
    EXPECT_EQ(first.object, &mesh);
    EXPECT_EQ(first.material, 0u);

    const TOverlapCall& t0 = recorder.calls[1];
    EXPECT_EQ(t0.value, 0);
    EXPECT_EQ(t0.node, nullptr);
    // In world space this corner would be at x = 8; the node's offset of 10 is not added.
    ExpectVector(t0.points[0], -2, 0, -2, "corner 0");
    ExpectVector(t0.points[1], -2, 0, 2, "corner 1");
    ExpectVector(t0.points[2], 2, 0, 2, "corner 2");
    ExpectVector(t0.normals[0], 0, 1, 0, "normal 0");
    // The normals are handed over as stored, without being scaled to unit length. In this data
    // vertex n has the normal (n, 1, -n), so corner 1 shows vertex 3 and corner 2 vertex 2.
    ExpectVector(t0.normals[1], 3, 1, -3, "normal 1");
    ExpectVector(t0.normals[2], 2, 1, -2, "normal 2");
    EXPECT_EQ(t0.material, 7u);
    const TOverlapCall& t1 = recorder.calls[2];
    EXPECT_EQ(t1.value, 1);
    ExpectVector(t1.points[2], 2, 0, -2, "corner 2 of triangle 1");
    ExpectVector(t1.normals[2], 1, 1, -1, "normal 2 of triangle 1");
    EXPECT_EQ(t1.material, 9u);

    // Only the triangles inside the box: (10.5, 0, -1.5) lies on triangle 1.
    recorder.calls.clear();
    // In the mesh's space the box spans x from 1.4 to 1.6 and z from -1.6 to -1.4, well on
    // triangle 1's side of the diagonal x = z.
    ASSERT_TRUE(Overlap(BoxAt(11.5f, 0.0f, -1.5f, 0.2f), 1, recorder));
    ASSERT_EQ(recorder.calls.size(), 2u);
    // The same number with two meanings: here one triangle was found, in the next call it is the
    // triangle with index 1.
    EXPECT_EQ(recorder.calls[0].value, 1);
    EXPECT_EQ(recorder.calls[1].value, 1);
}

TEST_F(CollisionMeshQueryTest, OverlapBoxStopsOneMeshOnANonzeroAnswer)
{
    TNxCollisionMeshData& data = NewSquareData();
    TNxCollisionMesh& lower = MakeMesh(data, 0.0f, 0.0f, 0.0f);
    MakeMesh(data, 0.0f, 0.2f, 0.0f);
    struct Case
    {
        const char* name;
        TNode* stopAtMeshOf;
        int32_t stopAtTriangle;
        size_t calls;
    };
    // Per mesh: one first call and two triangles, unless answered nonzero.
    const Case cases[] = {
        {"first call of the lower mesh", lower.pNode, -1, 1 + 3},
        {"first triangle of both meshes", nullptr, 0, 2 + 2},
        {"no stop", nullptr, -1, 3 + 3},
    };
    for (const Case& c : cases)
    {
        TOverlapRecorder recorder;
        recorder.stopAtMeshOf = c.stopAtMeshOf;
        recorder.stopAtTriangle = c.stopAtTriangle;
        // The box spans y from -0.4 to 0.6 and so takes in both meshes, at 0 and 0.2. Being
        // stopped by the callback does not turn the answer to false.
        EXPECT_TRUE(Overlap(BoxAt(0.0f, 0.1f, 0.0f, 1.0f), 1, recorder)) << c.name;
        EXPECT_EQ(recorder.calls.size(), c.calls) << c.name;
        int firstCalls = 0;
        for (const TOverlapCall& call : recorder.calls)
            firstCalls += call.node ? 1 : 0;
        // A nonzero answer ends the current mesh and not the whole query, so the other mesh still
        // gets its first call.
        EXPECT_EQ(firstCalls, 2) << c.name;
    }
}

TEST_F(CollisionMeshQueryTest, OverlapBoxAnswersWhetherAnyShapeWasThere)
{
    MakeMesh(NewSquareData(), 0.0f, 0.0f, 0.0f);
    MakeBox(20.0f, 0.0f, 0.0f, 0.5f, false);
    dynamics->OnClusterLoad();
    collision->OnClusterLoad();
    TOverlapRecorder recorder;
    // A body counts towards the answer but has no triangles to hand over, so the callback stays
    // silent.
    EXPECT_TRUE(Overlap(BoxAt(20.0f, 0.0f, 0.0f, 1.0f), 1, recorder)) << "a body only";
    // The mask keeps the mesh from the callback, yet the answer is still true. A true answer
    // therefore does not promise that the callback ran.
    EXPECT_TRUE(Overlap(BoxAt(0.0f, 0.0f, 0.0f, 1.0f), 2, recorder)) << "a mesh of other groups";
    EXPECT_FALSE(Overlap(BoxAt(40.0f, 0.0f, 0.0f, 1.0f), 1, recorder)) << "nothing";
    // The recorder is shared by the three queries, so this covers them together.
    EXPECT_TRUE(recorder.calls.empty());
}

} // namespace
