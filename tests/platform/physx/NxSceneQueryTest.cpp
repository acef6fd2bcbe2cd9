/*
 * Casts rays, tests overlaps, asks a mesh for triangles and runs batched queries against one small
 * world, and checks which shapes answer and with what data. SetUp builds that world and keeps the
 * shapes' pointers, which the tests compare with the returned ones. The recording classes act as
 * the callbacks and store what arrives for later checks. Only the test with the thrown body steps
 * the scene; in the others the dynamic box and the moving mesh stay in the air where they were
 * placed.
 */
#include "PhysicsFixture.h"

#include "platform/physx/TBulletScene.h"
#include "platform/physx/TCookedMesh.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace {

// Tolerance for distances, points, normals and barycentric coordinates, which come out of float
// arithmetic.
constexpr float Near = 2e-3f;
const NxVec3 Down{0, -1, 0};

// Records what a report receives: hits in order, answering `keepGoing`.
class RecordingRays : public NxUserRaycastReport
{
public:
    std::vector<NxRaycastHit> hits;
    bool keepGoing = true;
    // Copies the hit, so it can be checked after the cast has returned; the result tells the scene
    // whether to go on.
    bool onHit(const NxRaycastHit& hit) override
    {
        hits.push_back(hit);
        return keepGoing;
    }
};

// What is kept of one batched answer: the user data tells which query it belongs to, and the shape
// is null when nothing was hit.
struct QueryAnswer
{
    void* userData;
    NxU32 count;
    NxShape* shape;
};

// Records ray answers only; the other kinds of query are just told to continue.
class RecordingQueries : public NxSceneQueryReport
{
public:
    std::vector<QueryAnswer> answers;
    NxQueryReportResult onBooleanQuery(void*, bool) override { return NX_SQR_CONTINUE; }
    NxQueryReportResult onShapeQuery(void*, NxU32, NxShape**) override { return NX_SQR_CONTINUE; }
    NxQueryReportResult onSweepQuery(void*, NxU32, NxSweepQueryHit*) override { return NX_SQR_CONTINUE; }
    NxQueryReportResult onRaycastQuery(void* userData, NxU32 count, const NxRaycastHit* hits) override
    {
        // A miss arrives with count 0, so the first hit is read only when there is one.
        answers.push_back({userData, count, count ? hits[0].shape : nullptr});
        return NX_SQR_CONTINUE;
    }
};

class RecordingTriangles : public NxUserEntityReport<NxU32>
{
public:
    std::vector<NxU32> triangles;
    bool onEvent(NxU32 count, NxU32* entities) override
    {
        // Appends, so that triangles handed over in several calls add up to one list; true asks
        // for more.
        triangles.insert(triangles.end(), entities, entities + count);
        return true;
    }
};

// The world: a static ground mesh at y = 0 (two triangles of materials 3
// and 4, triangle 0 where x > z), a dynamic box above it at (-4, 2, 4) and a
// static sphere at (5, 1, 5).
class NxSceneQueryTest : public PhysicsFixture
{
protected:
    void SetUp() override
    {
        // Has to come first, since the sdk and scene are used from here on.
        PhysicsFixture::SetUp();
        // The mesh's vertices lie at y = 1 of an actor placed at y = -1.
        TCookedMesh square;
        square.positions = {-10, 1, -10, 10, 1, -10, 10, 1, 10, -10, 1, 10};
        // Both triangles are wound so that their normals point up, which the rays from above rely
        // on when they expect a normal of y = 1. Triangle 0 has the corners (-10, -10), (10, 10),
        // (10, -10) in x and z.
        square.indices = {0, 2, 1, 0, 3, 2};
        // One material index per triangle; the ray test reads them back from its hits.
        square.materials = {3, 4};
        NxTriangleMesh* mesh = sdk->createTriangleMesh(TMemoryNxStream(square.Write()));
        ASSERT_NE(mesh, nullptr);
        NxTriangleMeshShapeDesc groundShape;
        groundShape.meshData = mesh;
        // Bit 1 marks the ground and the sphere, bit 2 the box, so a groups mask can pick one of
        // them.
        groundShape.groupsMask.bits0 = 1;
        NxActorDesc groundDesc;
        groundDesc.globalPose.t = {0, -1, 0};
        groundDesc.shapes.pushBack(&groundShape);
        ground = scene->createActor(groundDesc)->getShapes()[0];

        // The same square on a moving body at (20, 5, 0): at y = 6 over
        // x 10..30.
        NxBodyDesc body;
        // The descriptor is used again with the same mesh shape. Mass and inertia are given
        // outright and the density is zero, so nothing has to be worked out from the volume of an
        // open mesh.
        body.mass = 1;
        body.massSpaceInertia = {1, 1, 1};
        groundDesc.globalPose.t = {20, 5, 0};
        groundDesc.body = &body;
        groundDesc.density = 0;
        NxActor* raft = scene->createActor(groundDesc);
        ASSERT_NE(raft, nullptr);
        movingMesh = raft->getShapes()[0];

        box = Box({-4, 2, 4}, {0.5f, 0.5f, 0.5f}, true)->getShapes()[0];
        // A group of its own lets a query leave out the box by clearing bit 3 of its groups.
        box->setGroup(3);
        box->setGroupsMask({2, 0, 0, 0});

        NxSphereShapeDesc sphereShape;
        sphereShape.radius = 1;
        sphereShape.groupsMask.bits0 = 1;
        NxActorDesc sphereDesc;
        // Without a body the sphere is static. It touches the ground and its top is at y = 2.
        sphereDesc.globalPose.t = {5, 1, 5};
        sphereDesc.shapes.pushBack(&sphereShape);
        sphere = scene->createActor(sphereDesc)->getShapes()[0];
    }

    NxShape* ground = nullptr;
    NxShape* movingMesh = nullptr;
    NxShape* box = nullptr;
    NxShape* sphere = nullptr;
};

TEST_F(NxSceneQueryTest, TheClosestRayGivesShapePointNormalDistanceFaceAndUv)
{
    struct Case
    {
        const char* name;
        NxVec3 origin;
        NxShapesType types;
        NxU32 groups;
        NxShape* expected;
        float distance;
        NxU32 face;
        float u, v;
        NxMaterialIndex material;
    };
    // u weighs the triangle's second corner and v its third. For (5, -5) on triangle 0 the offset
    // from the first corner is (15, 5); the edges are (20, 20) and (20, 0), so u = 5 / 20 = 0.25
    // and v = (15 - 5) / 20 = 0.5. The moving mesh gives the same values, since x = 25 is 5 in its
    // own space.
    const Case cases[] = {
        {"ground, triangle 0", {5, 10, -5}, NX_ALL_SHAPES, ~0u, ground, 10, 0, 0.25f, 0.5f, 3},
        {"ground, triangle 1", {-6, 10, 2}, NX_ALL_SHAPES, ~0u, ground, 10, 1, 0.4f, 0.2f, 4},
        {"moving mesh, triangle 0", {25, 10, -5}, NX_DYNAMIC_SHAPES, ~0u, movingMesh, 4, 0, 0.25f, 0.5f, 3},
        {"box top", {-4, 10, 4}, NX_ALL_SHAPES, ~0u, box, 7.5f, 0, 0, 0, 0},
        {"sphere top", {5, 10, 5}, NX_ALL_SHAPES, ~0u, sphere, 8, 0, 0, 0, 0},
        {"static shapes only", {-4, 10, 4}, NX_STATIC_SHAPES, ~0u, ground, 10, 1, 0.4f, 0.3f, 4},
        {"box's group off", {-4, 10, 4}, NX_ALL_SHAPES, ~0u & ~(1u << 3), ground, 10, 1, 0.4f,
         0.3f, 4},
        {"dynamic shapes only", {5, 10, -5}, NX_DYNAMIC_SHAPES, ~0u, nullptr, 0, 0, 0, 0, 0},
        {"past the end", {5, 30, -5}, NX_ALL_SHAPES, ~0u, nullptr, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NxRaycastHit hit;
        // The ray is 20 long: from y = 10 it reaches the ground, from y = 30 it ends at y = 10
        // above it.
        NxShape* found = scene->raycastClosestShape({c.origin, Down}, c.types, hit, c.groups, 20);
        EXPECT_EQ(found, c.expected);
        if (!found)
            continue;
        EXPECT_EQ(hit.shape, found);
        EXPECT_NEAR(hit.distance, c.distance, Near);
        EXPECT_NEAR(hit.worldImpact.x, c.origin.x, Near);
        EXPECT_NEAR(hit.worldImpact.y, c.origin.y - c.distance, Near);
        EXPECT_NEAR(hit.worldImpact.z, c.origin.z, Near);
        // Every ray comes down on a flat top or on the sphere's highest point, so all the normals
        // point straight up.
        EXPECT_NEAR(hit.worldNormal.y, 1, Near);
        EXPECT_EQ(hit.faceID, c.face);
        EXPECT_NEAR(hit.u, c.u, Near);
        EXPECT_NEAR(hit.v, c.v, Near);
        // The box and the sphere have no per-triangle materials and answer with the default, 0.
        EXPECT_EQ(hit.materialIndex, c.material);
    }
}

TEST_F(NxSceneQueryTest, ShapeFlagsAndGroupsMasksTakeShapesOutOfQueries)
{
    NxRaycastHit hit;
    // Lies wholly inside the box and far from the ground, so only the box can make this overlap
    // true.
    NxSphere onBox{{-4, 2, 4}, 0.1f};
    box->setFlag(NX_SF_DISABLE_RAYCASTING, true);
    // With the box left out, the ray goes on to the ground below it.
    EXPECT_EQ(scene->raycastClosestShape({{-4, 10, 4}, Down}, NX_ALL_SHAPES, hit), ground);
    EXPECT_TRUE(scene->checkOverlapSphere(onBox)) << "rays only";
    // Cleared before the next flag is set, so each flag is tested alone.
    box->setFlag(NX_SF_DISABLE_RAYCASTING, false);
    box->setFlag(NX_SF_DISABLE_SCENE_QUERIES, true);
    EXPECT_EQ(scene->raycastClosestShape({{-4, 10, 4}, Down}, NX_ALL_SHAPES, hit), ground);
    EXPECT_FALSE(scene->checkOverlapSphere(onBox));
    box->setFlag(NX_SF_DISABLE_SCENE_QUERIES, false);

    // Masks pass when they share a bit.
    scene->setFilterOps(NX_FILTEROP_OR, NX_FILTEROP_OR, NX_FILTEROP_AND);
    // The outcome a shape's mask test must have for the shape to stay in the query.
    scene->setFilterBool(true);
    // The box's bits 2 & 2 = 2 pass while the ground's 1 & 2 = 0 don't; with groundBit it is the
    // other way round, and the ray passes through the box.
    const NxGroupsMask boxBit{2, 0, 0, 0}, groundBit{1, 0, 0, 0};
    EXPECT_EQ(scene->raycastClosestShape({{-4, 10, 4}, Down}, NX_ALL_SHAPES, hit, ~0u, 20, 0, &boxBit), box);
    EXPECT_EQ(scene->raycastClosestShape({{-4, 10, 4}, Down}, NX_ALL_SHAPES, hit, ~0u, 20, 0, &groundBit), ground);
    EXPECT_FALSE(scene->checkOverlapSphere(onBox, NX_ALL_SHAPES, ~0u, &groundBit));
}

// A body of two shapes answers with the shape the ray meets; a body
// thrown through the air is met where it is after the step.
TEST_F(NxSceneQueryTest, RaysMeetTheShapeOfAManyShapedBodyAndAMovingBodyWhereItIs)
{
    NxBoxShapeDesc left, right;
    // The boxes stand at x = 39 and x = 41 with their tops at y = 3.5, which gives the distance 10
    // - 3.5 = 6.5 below.
    left.dimensions = right.dimensions = {0.5f, 0.5f, 0.5f};
    left.localPose.t = {-1, 0, 0};
    right.localPose.t = {1, 0, 0};
    NxBodyDesc body;
    body.flags |= NX_BF_DISABLE_GRAVITY;
    NxActorDesc pair;
    pair.globalPose.t = {40, 3, 0};
    pair.shapes.pushBack(&left);
    pair.shapes.pushBack(&right);
    pair.body = &body;
    pair.density = 1;
    NxActor* twoShapes = scene->createActor(pair);
    ASSERT_NE(twoShapes, nullptr);
    NxRaycastHit hit;
    // The actor keeps its shapes in the order they were pushed, so index 1 is the right one.
    EXPECT_EQ(scene->raycastClosestShape({{41, 10, 0}, Down}, NX_ALL_SHAPES, hit), twoShapes->getShapes()[1]);
    EXPECT_EQ(scene->raycastClosestShape({{39, 10, 0}, Down}, NX_ALL_SHAPES, hit), twoShapes->getShapes()[0]);
    EXPECT_NEAR(hit.distance, 6.5f, Near);

    NxActor* thrown = Box({60, 3, 0}, {0.5f, 0.5f, 0.5f}, true);
    thrown->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    // 60 m/s for 1/60 s moves the box 1 m.
    thrown->setLinearVelocity({0, 0, 60});
    Run(1.0f / 60.0f);
    const NxVec3 at = thrown->getGlobalPosition();
    // Makes sure the box has left its old place: at z = 1 it covers 0.5 to 1.5, so a ray at z = 0
    // must miss it.
    ASSERT_GT(at.z, 0.9f);
    EXPECT_EQ(scene->raycastClosestShape({{60, 10, at.z}, Down}, NX_ALL_SHAPES, hit), thrown->getShapes()[0]);
    EXPECT_EQ(scene->raycastClosestShape({{60, 10, 0}, Down}, NX_DYNAMIC_SHAPES, hit), nullptr);
}

TEST_F(NxSceneQueryTest, AllShapesRaysReportNearestFirstUntilTheReportStops)
{
    RecordingRays report;
    EXPECT_EQ(scene->raycastAllShapes({{-4, 10, 4}, Down}, report, NX_ALL_SHAPES), 2u);
    ASSERT_EQ(report.hits.size(), 2u);
    EXPECT_EQ(report.hits[0].shape, box);
    EXPECT_EQ(report.hits[1].shape, ground);
    EXPECT_NEAR(report.hits[1].distance, 10, Near);

    RecordingRays first;
    first.keepGoing = false;
    // The return value is still 2, the number of shapes on the ray, although the report stopped
    // after the first.
    EXPECT_EQ(scene->raycastAllShapes({{-4, 10, 4}, Down}, first, NX_ALL_SHAPES), 2u);
    EXPECT_EQ(first.hits.size(), 1u);
}

TEST_F(NxSceneQueryTest, OverlapsTestBoundsWhenCoarseAndShapesWhenAccurate)
{
    // Both the sine and the cosine of 45 degrees.
    const float c = std::sqrt(0.5f);
    NxMat33 turned;  // 45 degrees about y
    turned.setRow(0, {c, 0, c});
    turned.setRow(2, {-c, 0, c});
    NxCapsule aboveSphere, onGround;
    // The lower cap ends at 2.5 - 0.4 = 2.1, just above the sphere's top at 2, so even the bounds
    // stay apart.
    aboveSphere.p0 = {5, 2.5f, 5};
    aboveSphere.p1 = {5, 4, 5};
    aboveSphere.radius = 0.4f;
    // The capsule reaches down to 0.2 - 0.3 = -0.1, through the ground's surface.
    onGround.p0 = {-8, 0.2f, -8};
    onGround.p1 = {-6, 0.2f, -8};
    onGround.radius = 0.3f;

    struct Case
    {
        const char* name;
        // Takes the accurate flag and room for four shapes, and returns how many were found. The
        // lambdas hold the capsules and the rotation by reference, so these may change only after
        // the loop.
        std::function<NxU32(bool, NxShape**)> query;
        std::vector<NxShape*> coarse, accurate;
    };
    const std::vector<Case> cases = {
        {"sphere beside the box's corner",
         [&](bool accurate, NxShape** out) {
             // The sphere's bounds start at x = -3.6 and overlap the box, which ends at -3.5. The
             // box's corner is 0.3 away on each axis, 0.52 in all, which is more than the radius
             // 0.4.
             return scene->overlapSphereShapes({{-3.2f, 2.8f, 4.8f}, 0.4f}, NX_ALL_SHAPES, 4, out, nullptr, ~0u,
                                               nullptr, accurate);
         },
         {box}, {}},
        {"turned box beside the box's corner",
         [&](bool accurate, NxShape** out) {
             // Turned by 45 degrees the box reaches 0.71 along x and z, so its bounds overlap.
             // Towards the other box's corner, 0.71 away, it shows a face only 0.5 from its
             // centre.
             return scene->overlapOBBShapes({{-3, 2, 5}, {0.5f, 0.5f, 0.5f}, turned}, NX_ALL_SHAPES, 4, out,
                                            nullptr, ~0u, nullptr, accurate);
         },
         {box}, {}},
        {"turned box on the box",
         [&](bool accurate, NxShape** out) {
             // An edge of the turned box reaches x = -3.2 - 0.71 = -3.91, well inside the other
             // box.
             return scene->overlapOBBShapes({{-3.2f, 2, 4}, {0.5f, 0.5f, 0.5f}, turned}, NX_ALL_SHAPES, 4, out,
                                            nullptr, ~0u, nullptr, accurate);
         },
         {box}, {box}},
        {"capsule above the sphere",
         [&](bool accurate, NxShape** out) {
             return scene->overlapCapsuleShapes(aboveSphere, NX_ALL_SHAPES, 4, out, nullptr, ~0u, nullptr, accurate);
         },
         {}, {}},
        {"capsule on the ground",
         [&](bool accurate, NxShape** out) {
             return scene->overlapCapsuleShapes(onGround, NX_ALL_SHAPES, 4, out, nullptr, ~0u, nullptr, accurate);
         },
         {ground}, {ground}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        for (bool accurate : {false, true})
        {
            NxShape* found[4] = {};
            NxU32 count = test.query(accurate, found);
            EXPECT_EQ(std::vector<NxShape*>(found, found + count), accurate ? test.accurate : test.coarse)
                << (accurate ? "accurate" : "coarse");
        }
    }
    // Now the lower cap ends at 1.9, below the sphere's top at 2.
    aboveSphere.radius = 0.6f;
    EXPECT_TRUE(scene->checkOverlapCapsule(aboveSphere));
    // The sphere is static, so asking for dynamic shapes alone finds nothing.
    EXPECT_FALSE(scene->checkOverlapCapsule(aboveSphere, NX_DYNAMIC_SHAPES));
    EXPECT_TRUE(scene->checkOverlapOBB({{-3.2f, 2, 4}, {0.5f, 0.5f, 0.5f}, turned}));
    // Admits group 0 only, and the box is in group 3.
    EXPECT_FALSE(scene->checkOverlapOBB({{-3.2f, 2, 4}, {0.5f, 0.5f, 0.5f}, turned}, NX_ALL_SHAPES, 1u << 0));
}

TEST_F(NxSceneQueryTest, MeshShapesHandOutTheTrianglesInsideBounds)
{
    NxTriangleMeshShape* mesh = ground->isTriangleMesh();
    ASSERT_NE(mesh, nullptr);
    struct Case
    {
        const char* name;
        NxBounds3 bounds;
        NxU32 flags;
        std::vector<NxU32> triangles;
    };
    // The mesh lies at y = 0 in the world but at y = 1 in its own space, so the same bounds find
    // both triangles with one flag and none without it. Bounds around the origin cross the
    // diagonal x = z that the triangles share.
    const Case cases[] = {
        {"world, triangle 0", {{4, -0.5f, -6}, {6, 0.5f, -4}}, NX_QUERY_WORLD_SPACE, {0}},
        {"world, triangle 1", {{-6, -0.5f, 4}, {-4, 0.5f, 6}}, NX_QUERY_WORLD_SPACE, {1}},
        {"world, both", {{-1, -0.5f, -1}, {1, 0.5f, 1}}, NX_QUERY_WORLD_SPACE, {0, 1}},
        {"world, above", {{-1, 0.5f, -1}, {1, 1.5f, 1}}, NX_QUERY_WORLD_SPACE, {}},
        {"shape space, above", {{-1, -0.5f, -1}, {1, 0.5f, 1}}, 0, {}},
        {"shape space, both", {{-1, 0.5f, -1}, {1, 1.5f, 1}}, 0, {0, 1}},
        {"first only", {{-1, -0.5f, -1}, {1, 0.5f, 1}}, NX_QUERY_WORLD_SPACE | NX_QUERY_FIRST_CONTACT, {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingTriangles report;
        // The return value says whether there was any triangle at all.
        EXPECT_EQ(mesh->overlapAABBTriangles(c.bounds, c.flags, &report), !c.triangles.empty());
        // Which of the two triangles comes first is left open; only their number is checked.
        if (c.flags & NX_QUERY_FIRST_CONTACT)
            EXPECT_EQ(report.triangles.size(), 1u);
        else
            EXPECT_EQ(report.triangles, c.triangles);
    }
}

TEST_F(NxSceneQueryTest, BatchedRaysAnswerWhenExecutedAndReportFromFinish)
{
    RecordingQueries report;
    NxSceneQueryDesc desc;
    desc.report = &report;
    desc.executeMode = NX_SQE_ASYNCHRONOUS;
    NxSceneQuery* query = scene->createSceneQuery(desc);
    ASSERT_NE(query, nullptr);
    // Only the addresses of these are used, as user data to tell the answers apart.
    int onBox = 0, intoNothing = 0;
    EXPECT_TRUE(query->raycastClosestShape({{-4, 10, 4}, Down}, NX_ALL_SHAPES, ~0u, 20, 0, nullptr, &onBox));
    EXPECT_TRUE(query->raycastClosestShape({{50, 10, 50}, Down}, NX_ALL_SHAPES, ~0u, 20, 0, nullptr, &intoNothing));
    // Nothing has been executed yet, so there is nothing to wait for and finish succeeds without
    // an answer.
    EXPECT_TRUE(query->finish(false));
    EXPECT_TRUE(report.answers.empty()) << "nothing runs before execute";

    {
        // The worker reads the scene under its lock, so it waits for a step.
        std::unique_lock stepping(static_cast<TBulletScene*>(scene)->Lock());
        query->execute();
        // The held lock keeps the worker from completing, and without waiting finish has to say
        // so. The block must end before the waiting finish below, which would otherwise wait for
        // good.
        EXPECT_FALSE(query->finish(false));
    }
    EXPECT_TRUE(query->finish(true));
    ASSERT_EQ(report.answers.size(), 2u);
    // Answers come in the order in which the rays were added, and a ray that hits nothing gets one
    // too, with count 0.
    EXPECT_EQ(report.answers[0].userData, &onBox);
    EXPECT_EQ(report.answers[0].count, 1u);
    EXPECT_EQ(report.answers[0].shape, box);
    EXPECT_EQ(report.answers[1].userData, &intoNothing);
    EXPECT_EQ(report.answers[1].count, 0u);
    EXPECT_TRUE(scene->releaseSceneQuery(*query));

    RecordingQueries now;
    desc.report = &now;
    desc.executeMode = NX_SQE_SYNCHRONOUS;
    query = scene->createSceneQuery(desc);
    // In synchronous mode the answer arrives within this call, with no execute or finish.
    query->raycastClosestShape({{5, 10, 5}, Down}, NX_ALL_SHAPES);
    ASSERT_EQ(now.answers.size(), 1u) << "answered at once";
    EXPECT_EQ(now.answers[0].shape, sphere);

    // A query without a report would have nowhere to send its answers and isn't created.
    desc.report = nullptr;
    EXPECT_EQ(scene->createSceneQuery(desc), nullptr);
}

}  // namespace
