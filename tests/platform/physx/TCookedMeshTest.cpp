/*
 * Tests the cooked mesh format from both ends: the bytes that TCookedMesh writes and parses, and
 * the meshes the SDK cooks into and creates from memory streams. Square and CookedCube supply the
 * sample data, one a hand-built triangle mesh and the other the output of the convex cooker. The
 * first tests work on bytes alone, while those on NxMeshTest use the fixture's SDK and scene to
 * check error reports, mass, contact and the release of meshes that shapes still use.
 */
#include "PhysicsFixture.h"

#include "platform/physx/TCookedMesh.h"

#include <cstring>

namespace {

// A unit cube around the origin with one point inside it.
const float CubePoints[] = {-0.5f, -0.5f, -0.5f, 0.5f,  -0.5f, -0.5f, -0.5f, 0.5f, -0.5f, 0.5f,  0.5f, -0.5f,
                            -0.5f, -0.5f, 0.5f,  0.5f,  -0.5f, 0.5f,  -0.5f, 0.5f, 0.5f,  0.5f,  0.5f, 0.5f,
                            0.1f,  0.1f,  0.1f};

// A square and a slanted triangle over it, with materials 3, 9 and 5 (the
// materials take 6 bytes and 2 of padding).
TCookedMesh Square()
{
    // Written out, this takes 24 bytes of header, 48 of positions, 36 of indices and 8 of
    // materials with padding, 116 in all. The tests below patch and compare at offsets that follow
    // from these sizes, so a change here moves them.
    TCookedMesh mesh;
    mesh.kind = TCookedMeshKind::Triangles;
    mesh.positions = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
    mesh.indices = {0, 2, 1, 0, 3, 2, 1, 2, 3};
    mesh.materials = {3, 9, 5};
    return mesh;
}

std::vector<uint8_t> CookedCube()
{
    NxConvexMeshDesc desc;
    desc.numVertices = 9;
    // Three packed floats per point.
    desc.pointStrideBytes = 12;
    desc.points = CubePoints;
    TMemoryNxStream stream;
    // An expectation rather than an assertion, since a fatal assertion cannot be used in a
    // function that returns a value. If cooking fails, the caller still gets whatever the stream
    // holds.
    EXPECT_TRUE(NxCookConvexMesh(desc, stream));
    return stream.Bytes();
}

TEST(TCookedMeshTest, TheSquareIsWrittenByteForByte)
{
    std::vector<uint8_t> bytes = Square().Write();
    // After the magic come six-byte-free little-endian 32-bit fields: version 1 at offset 4, kind
    // 2 at 8, 4 vertices at 12, 3 triangles at 16 and flags at 20, where bit 0 says that materials
    // follow.
    const uint8_t header[] = {'Q', 'M', 'S', 'H', 1, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0};
    ASSERT_EQ(bytes.size(), 24u + 4 * 12 + 3 * 12 + 8);
    EXPECT_EQ(memcmp(bytes.data(), header, sizeof(header)), 0);
    const uint8_t materials[] = {3, 0, 9, 0, 5, 0, 0, 0};
    EXPECT_EQ(memcmp(bytes.data() + bytes.size() - 8, materials, 8), 0);
    // The indices start at 24 + 48 = 72, and the first triangle is 0, 2, 1.
    const uint8_t firstIndices[] = {0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(memcmp(bytes.data() + 24 + 48, firstIndices, 12), 0);
}

TEST(TCookedMeshTest, MalformedFilesAreRefusedWithTheirReason)
{
    std::vector<uint8_t> good = Square().Write();
    // Overwrites bytes in a copy of the good file and leaves its length alone, so a patch must fit
    // inside the file.
    auto edited = [&](size_t offset, std::vector<uint8_t> patch) {
        std::vector<uint8_t> bytes = good;
        std::copy(patch.begin(), patch.end(), bytes.begin() + long(offset));
        return bytes;
    };
    std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    // Clearing the flag and dropping the last 8 bytes leaves 108, a whole file without materials.
    // It is the one case that must parse.
    std::vector<uint8_t> noMaterials = edited(20, {0});
    noMaterials.erase(noMaterials.end() - 8, noMaterials.end());
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // The reasons also pin the order of the checks. No triangles and too many vertices both change
    // the size the file ought to have, yet the counts are what is reported, so they are judged
    // before the size. The index patch at 24 + 48 + 16 hits the fifth index, the second corner of
    // triangle 1, and turns its 3 into a 4, one past the last vertex. The bytes 0, 0, 0xC0, 0x7F
    // are a NaN in little-endian order.
    const Case cases[] = {
        {{'Q', 'M'}, "2 bytes are too short for a header"},
        {edited(0, {'Q', 'M', 'S', 'X'}), "bad magic"},
        {edited(4, {2}), "unsupported version 2"},
        {edited(8, {3}), "unknown kind 3"},
        {edited(16, {0}), "no triangles"},
        {edited(20, {3}), "unknown flags 0x3"},
        {edited(12, {1, 0, 0x40, 0}), "4194305 vertices and 3 triangles are too many"},
        {truncated, "116 bytes expected, 115 given"},
        {trailing, "116 bytes expected, 117 given"},
        {edited(24 + 48 + 16, {4}), "triangle 1 uses vertex 4 of 4"},
        {edited(good.size() - 1, {1}), "nonzero padding"},
        {edited(24, {0, 0, 0xC0, 0x7F}), "vertex 0 is not finite"},
        {noMaterials, ""},
    };
    for (const Case& c : cases)
    {
        TCookedMesh mesh;
        std::string error;
        // An empty expected reason means that Parse must succeed and leave error empty.
        EXPECT_EQ(TCookedMesh::Parse(c.bytes.data(), c.bytes.size(), mesh, error), !*c.error) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

using NxMeshTest = PhysicsFixture;

TEST_F(NxMeshTest, TriangleMeshesRoundTripThroughTheStream)
{
    TCookedMesh square = Square();
    NxTriangleMeshDesc desc;
    desc.numVertices = square.VertexCount();
    desc.numTriangles = square.TriangleCount();
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 12;
    desc.points = square.positions.data();
    desc.triangles = square.indices.data();
    // Materials are 16-bit values, hence a stride of 2.
    desc.materialIndexStride = 2;
    desc.materialIndices = square.materials.data();
    TMemoryNxStream cooked;
    ASSERT_TRUE(NxCookTriangleMesh(desc, cooked));
    EXPECT_EQ(cooked.Bytes(), square.Write()) << "the cooker keeps vertex and triangle order";

    NxTriangleMesh* mesh = sdk->createTriangleMesh(TMemoryNxStream(cooked.Bytes()));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getCount(0, NX_ARRAY_VERTICES), 4u);
    EXPECT_EQ(mesh->getCount(0, NX_ARRAY_TRIANGLES), 3u);
    // Comparing raw memory works because the order is kept and both arrays are packed: 4 vertices
    // and 3 triangles at 12 bytes each give 48 and 36.
    EXPECT_EQ(memcmp(mesh->getBase(0, NX_ARRAY_VERTICES), square.positions.data(), 48), 0);
    EXPECT_EQ(memcmp(mesh->getBase(0, NX_ARRAY_TRIANGLES), square.indices.data(), 36), 0);
    EXPECT_EQ(mesh->getTriangleMaterial(1), 9);
    EXPECT_EQ(sdk->getNbTriangleMeshes(), 1u);
    sdk->releaseTriangleMesh(*mesh);
    EXPECT_EQ(sdk->getNbTriangleMeshes(), 0u);
}

TEST_F(NxMeshTest, StreamsThatDoNotHoldExactlyOneMeshAreRefused)
{
    std::vector<uint8_t> bytes = Square().Write();
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<uint8_t> longer = bytes;
    longer.push_back(7);
    // A header announcing the most vertices there may be, over the square's
    // few bytes.
    std::vector<uint8_t> announcingMore = bytes;
    // Only the vertex count at offset 12 changes. The expected size becomes 24 + 4194304 * 12 + 36
    // + 8 = 50331716, and the stream must be refused for ending early although the count itself is
    // allowed.
    const uint32_t most = TCookedMesh::MaxCount;
    memcpy(announcingMore.data() + 12, &most, sizeof(most));
    // A stream is read without knowing its length beforehand, so the reasons differ from those of
    // Parse: three bytes count as bad magic here, not as a short header. The cooked cube is well
    // formed and fails only for its kind.
    const Case cases[] = {
        {std::vector<uint8_t>(bytes.begin(), bytes.end() - 5),
         "createTriangleMesh: cooked mesh: 116 bytes expected, the stream ended early"},
        {longer, "createTriangleMesh: cooked mesh: 1 bytes follow the mesh"},
        {announcingMore, "createTriangleMesh: cooked mesh: 50331716 bytes expected, the stream ended early"},
        {CookedCube(), "createTriangleMesh: cooked mesh: kind 1 where 2 was expected"},
        {std::vector<uint8_t>(bytes.begin(), bytes.begin() + 3), "createTriangleMesh: cooked mesh: bad magic"},
    };
    for (const Case& c : cases)
    {
        // Drops the previous case's report, so that the count of 1 below belongs to this case
        // alone.
        output.errors.clear();
        EXPECT_EQ(sdk->createTriangleMesh(TMemoryNxStream(c.bytes)), nullptr) << c.message;
        ASSERT_EQ(output.errors.size(), 1u) << c.message;
        EXPECT_EQ(output.errors[0].code, NXE_INVALID_PARAMETER);
        EXPECT_EQ(output.errors[0].message, c.message);
    }
}

TEST_F(NxMeshTest, ConvexCookingKeepsTheHullFacingOutwards)
{
    std::vector<uint8_t> bytes = CookedCube();
    TCookedMesh hull;
    std::string error;
    ASSERT_TRUE(TCookedMesh::Parse(bytes.data(), bytes.size(), hull, error)) << error;
    EXPECT_EQ(hull.kind, TCookedMeshKind::Convex);
    EXPECT_EQ(hull.VertexCount(), 8u) << "the inner point is not on the hull";
    // Six square faces of two triangles each.
    EXPECT_EQ(hull.TriangleCount(), 12u);
    const float* p = hull.positions.data();
    for (uint32_t t = 0; t < hull.TriangleCount(); ++t)
    {
        const float* a = p + 3 * hull.indices[3 * t];
        const float* b = p + 3 * hull.indices[3 * t + 1];
        const float* c = p + 3 * hull.indices[3 * t + 2];
        // The cross product of two edges follows the winding. The origin lies inside the cube, so
        // an outward normal and the triangle's centre point the same way: each half of a unit face
        // has a normal of length 1 and lies 0.5 out, giving a dot product of 0.5. A reversed
        // triangle gives -0.5.
        NxVec3 normal = NxVec3(b[0] - a[0], b[1] - a[1], b[2] - a[2]).cross({c[0] - a[0], c[1] - a[1], c[2] - a[2]});
        NxVec3 centre((a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3);
        EXPECT_GT(normal.dot(centre), 0) << "triangle " << t;
    }
}

TEST_F(NxMeshTest, AConvexHullWeighsLikeTheSolidItBounds)
{
    NxConvexShapeDesc shape;
    shape.meshData = sdk->createConvexMesh(TMemoryNxStream(CookedCube()));
    ASSERT_NE(shape.meshData, nullptr);
    shape.density = 6;
    shape.localPose.t = {1, 0, 0};
    NxBodyDesc body;
    NxActorDesc desc;
    desc.body = &body;
    desc.shapes.pushBack(&shape);
    NxActor* actor = scene->createActor(desc);
    ASSERT_NE(actor, nullptr);
    // A unit cube of density 6: mass 6, inertia 6 / 6 = 1 about each axis.
    EXPECT_NEAR(actor->getMass(), 6, 1e-4f);
    // Taken about the centre of mass, so the shape's offset must not show. About the actor's
    // origin, y and z would read 1 + 6 * 1 = 7.
    NxVec3 inertia = actor->getMassSpaceInertiaTensor();
    EXPECT_NEAR(inertia.x, 1, 1e-4f);
    EXPECT_NEAR(inertia.y, 1, 1e-4f);
    EXPECT_NEAR(inertia.z, 1, 1e-4f);
    EXPECT_NEAR(actor->getCMassLocalPose().t.x, 1, 1e-5f);
}

TEST_F(NxMeshTest, ShapesOfEveryKindRestOnTheGround)
{
    NxConvexMesh* hull = sdk->createConvexMesh(TMemoryNxStream(CookedCube()));
    ASSERT_NE(hull, nullptr);
    // The cube's hull as a closed triangle mesh, for a moving mesh shape.
    const TCookedMesh* cube = nullptr;
    std::vector<uint8_t> cubeBytes = CookedCube();
    TCookedMesh cubeMesh;
    std::string error;
    ASSERT_TRUE(TCookedMesh::Parse(cubeBytes.data(), cubeBytes.size(), cubeMesh, error));
    // Only the kind changes; the hull's vertices and outward winding serve the triangle mesh as
    // they are.
    cubeMesh.kind = TCookedMeshKind::Triangles;
    cube = &cubeMesh;
    NxTriangleMesh* closed = sdk->createTriangleMesh(TMemoryNxStream(cube->Write()));
    ASSERT_NE(closed, nullptr);

    NxBoxShapeDesc box;
    box.dimensions = {0.5f, 0.5f, 0.5f};
    NxSphereShapeDesc sphere;
    sphere.radius = 0.5f;
    NxCapsuleShapeDesc capsule;
    // The height leaves out the round ends, so an upright capsule's centre rests at 1 / 2 + 0.3 =
    // 0.8.
    capsule.radius = 0.3f;
    capsule.height = 1;
    NxConvexShapeDesc convex;
    convex.meshData = hull;
    NxTriangleMeshShapeDesc moving;
    moving.meshData = closed;
    struct Case
    {
        NxShapeDesc* shape;
        float restingHeight;
    };
    const Case cases[] = {{&box, 0.5f}, {&sphere, 0.5f}, {&capsule, 0.8f}, {&convex, 0.5f}, {&moving, 0.5f}};
    for (const Case& c : cases)
    {
        NxBodyDesc body;
        // Without rotation the capsule cannot tip over, nor a box come to rest on an edge, so the
        // heights in the table hold.
        body.flags |= NX_BF_FROZEN_ROT;
        NxActorDesc desc;
        desc.globalPose.t = {0, 1.5f, 0};
        desc.body = &body;
        desc.shapes.pushBack(c.shape);
        NxActor* actor = scene->createActor(desc);
        ASSERT_NE(actor, nullptr) << "shape type " << c.shape->type;
        EXPECT_EQ(actor->getShapes()[0]->getType(), c.shape->type);
        NxActor* ground = Ground();
        Run(2);
        EXPECT_NEAR(actor->getGlobalPosition().y, c.restingHeight, 0.03f) << "shape type " << c.shape->type;
        // Both actors go before the next case, which would otherwise drop its shape onto this one.
        scene->releaseActor(*actor);
        scene->releaseActor(*ground);
    }
    // Releasing the convex actor must have given back its shape's reference to the hull.
    EXPECT_EQ(hull->getReferenceCount(), 0u);
}

TEST_F(NxMeshTest, ABoxLandsOnAStaticTriangleMeshAndMeshesInUseStay)
{
    TCookedMesh floor;
    floor.kind = TCookedMeshKind::Triangles;
    floor.positions = {-5, 0, -5, 5, 0, -5, 5, 0, 5, -5, 0, 5};
    // Wound to face up: for the first triangle, the edges (10, 0, 10) and (10, 0, 0) have the
    // cross product (0, 100, 0), towards the falling box.
    floor.indices = {0, 2, 1, 0, 3, 2};
    NxTriangleMesh* mesh = sdk->createTriangleMesh(TMemoryNxStream(floor.Write()));
    ASSERT_NE(mesh, nullptr);
    NxTriangleMeshShapeDesc shape;
    shape.meshData = mesh;
    NxActorDesc desc;
    desc.shapes.pushBack(&shape);
    NxActor* ground = scene->createActor(desc);
    ASSERT_NE(ground, nullptr);
    NxActor* box = Box({1, 1, 1}, {0.5f, 0.5f, 0.5f}, true);
    Run(2);
    EXPECT_NEAR(box->getGlobalPosition().y, 0.5f, 0.03f);

    // Refused while the ground's shape uses the mesh, which stays valid. The actor has to be
    // released first; then the same call succeeds and the count drops to zero.
    sdk->releaseTriangleMesh(*mesh);
    ASSERT_EQ(output.errors.size(), 1u);
    EXPECT_EQ(output.errors[0].code, NXE_INVALID_OPERATION);
    EXPECT_EQ(output.errors[0].message, "releaseTriangleMesh: the mesh is used by 1 shapes");
    scene->releaseActor(*ground);
    sdk->releaseTriangleMesh(*mesh);
    EXPECT_EQ(sdk->getNbTriangleMeshes(), 0u);
}

}  // namespace
