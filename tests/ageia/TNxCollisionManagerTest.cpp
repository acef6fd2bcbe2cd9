// Scene queries of the collision manager against bodies made through the
// dynamics manager; a cluster load makes their actors.

#include "DynamicsFixture.h"
#include "FatalMatcher.h"
#include "WaitUntil.h"

#include "ageia/LinkAnchorPhysics.h"
#include "ageia/TNxCollisionManager.h"
#include "ageia/TSceneQueryReport.h"
#include "engine/system/nodes/TNode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A result with every field set to something no query writes.
TCollisionResult Sentinel(uint32_t mask)
{
    TCollisionResult result;
    // The pattern also fills the pointer fields, so they start non-null and a later nullptr shows
    // that a query cleared them.
    std::memset(&result, 0x5a, sizeof(result));
    // The queries read their mask from the result, so it has to be set before the call. hit starts
    // at 0 so that a 1 can come only from the query.
    result.mask = mask;
    result.hit = 0;
    return result;
}

// Comparing raw bytes catches a write to any field, without a list of fields to keep in step with
// the struct.
bool SameBytes(const TCollisionResult& a, const TCollisionResult& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// A unit box (size 1) around the point, placed by an identity matrix.
TBox UnitBoxAt(float x, float y, float z)
{
    TBox box;
    box.centre = TVector(x, y, z, 1.0f);
    // size is the full edge length, so the corners below lie half of it from the centre: a box at
    // x = 3 spans 2.5 to 3.5. Points carry w = 1, the size w = 0.
    box.size = TVector(1.0f, 1.0f, 1.0f, 0.0f);
    box.minimum = TVector(x - 0.5f, y - 0.5f, z - 0.5f, 1.0f);
    box.maximum = TVector(x + 0.5f, y + 0.5f, z + 0.5f, 1.0f);
    return box;
}

} // namespace

class CollisionQueryTest : public DynamicsTest
{
protected:
    // Needs at least one geometry. It returns the newest, so call it right after the MakeBox or
    // MakeGround it is meant for; the next one made takes its place.
    TDynamicsGeometry* LastGeometry() { return dynamics->GetGeometry(dynamics->GetGeometryCount() - 1); }

    // A manager of the test's own, separate from g_CollisionManager. Its queries still reach the
    // scene that the fixture's dynamics manager owns.
    TNxCollisionManager collision;
};

TEST_F(CollisionQueryTest, ClosestRayOnABodyFillsTheGeometryAndNotTheMesh)
{
    // The fourth argument is the half extent: a box centred at y = 1 has its top face at 1.5,
    // where the downward ray lands.
    MakeBox(2.0f, 1.0f, 0.0f, 0.5f, false);
    TDynamicsGeometry* geometry = LastGeometry();
    dynamics->OnClusterLoad();
    const TCollisionRay ray = Down(2.0f, 0.0f);
    TCollisionResult result = Sentinel(1);

    ASSERT_EQ(collision.RaycastClosest(&ray, &result), 1);
    EXPECT_EQ(result.hit, 1);
    EXPECT_NEAR(result.point.x, 2.0f, 1e-4f);
    EXPECT_NEAR(result.point.y, 1.5f, 1e-4f);
    EXPECT_NEAR(result.point.z, 0.0f, 1e-4f);
    EXPECT_NEAR(result.normal.y, 1.0f, 1e-4f);
    // z and w are fixed at 0 and 1 even on a box. x and y are left unchecked here, as they are
    // coordinates on a triangle.
    EXPECT_EQ(result.surface.z, 0.0f);
    EXPECT_EQ(result.surface.w, 1.0f);
    EXPECT_EQ(result.pGeometry, geometry);
    // The sentinel pointer was not null, so this proves the query cleared the field and did not
    // just leave it alone.
    EXPECT_EQ(result.pCollisionMesh, nullptr);
}

TEST_F(CollisionQueryTest, QueriesThatFindNothingAnswerZeroAndLeaveTheResult)
{
    MakeBox(0.0f, 1.0f, 0.0f, 0.5f, false);
    dynamics->OnClusterLoad();
    const TCollisionRay miss = Down(5.0f, 5.0f);
    const TCollisionResult before = Sentinel(1);
    TCollisionResult result = before;
    const TVector far(9.0f, 9.0f, 9.0f, 1.0f);
    const TMatrix identity(1.0f);
    // The fields are one end point, the radius, then the other end point: a segment from x = 8 to
    // x = 9, thickened by 0.5 and far from the body.
    const TCollisionCapsule capsule{{8.0f, 8.0f, 8.0f}, 0.5f, {9.0f, 8.0f, 8.0f}};

    EXPECT_EQ(collision.RaycastClosest(&miss, &result), 0);
    EXPECT_EQ(collision.Raycast(&miss, &result, nullptr), 0);
    EXPECT_EQ(collision.FindSphereShape(&far, 1.0f, &result), 0);
    EXPECT_EQ(collision.FindBoxShape(&identity, UnitBoxAt(9, 9, 9), &result), 0);
    EXPECT_EQ(collision.FindBoxShapeFiltered(&identity, UnitBoxAt(9, 9, 9), &result, nullptr), 0);
    EXPECT_EQ(collision.FindCapsuleShape(&capsule, &result), 0);
    // The six queries share one result, so a single comparison at the end covers them together.
    EXPECT_TRUE(SameBytes(result, before));
}

// The box's groups mask is 1 and its collision group 0: rays and the
// groups-mask queries need a shared mask bit, the active-group queries
// group 0's bit.
TEST_F(CollisionQueryTest, MasksChooseTheShapesQueriesSee)
{
    MakeBox(0.0f, 1.0f, 0.0f, 0.5f, false);
    dynamics->OnClusterLoad();
    const TCollisionRay ray = Down(0.0f, 0.0f);
    const TVector centre(0.0f, 1.0f, 0.0f, 1.0f);
    const TMatrix identity(1.0f);
    // Runs through the body along x, from -1 to 1 at the height of its centre.
    const TCollisionCapsule capsule{{-1.0f, 1.0f, 0.0f}, 0.25f, {1.0f, 1.0f, 0.0f}};
    struct Case
    {
        uint32_t mask;
        int groupsMaskFinds;
        int activeGroupsFinds;
    };
    // The two columns agree because group 0's bit, 1 << 0, equals the groups mask 1. Both rules
    // then come down to bit 0: 3 & 1 is 1 and finds the box, while 2 & 1 and 0xfffffffe & 1 are 0
    // and miss it. Mask 0 matches nothing; it does not mean "no filter".
    const Case cases[] = {{0u, 0, 0}, {1u, 1, 1}, {2u, 0, 0}, {3u, 1, 1}, {0xfffffffeu, 0, 0}, {0xffffffffu, 1, 1}};
    for (const Case& c : cases)
    {
        // The rays and Find queries take the mask from the result, the Check queries below as an
        // argument.
        TCollisionResult result = Sentinel(c.mask);
        EXPECT_EQ(collision.RaycastClosest(&ray, &result), c.groupsMaskFinds) << c.mask;
        EXPECT_EQ(collision.Raycast(&ray, &result, nullptr), c.groupsMaskFinds) << c.mask;
        EXPECT_EQ(collision.FindBoxShapeFiltered(&identity, UnitBoxAt(0, 1, 0), &result, nullptr), c.groupsMaskFinds)
            << c.mask;
        EXPECT_EQ(collision.FindCapsuleShape(&capsule, &result), c.groupsMaskFinds) << c.mask;
        EXPECT_EQ(collision.FindSphereShape(&centre, 0.25f, &result), c.activeGroupsFinds) << c.mask;
        EXPECT_EQ(collision.FindBoxShape(&identity, UnitBoxAt(0, 1, 0), &result), c.activeGroupsFinds) << c.mask;
        EXPECT_EQ(collision.CheckSphere(&centre, 0.25f, c.mask), c.activeGroupsFinds != 0) << c.mask;
        EXPECT_EQ(collision.CheckBox(&identity, UnitBoxAt(0, 1, 0), c.mask), c.activeGroupsFinds != 0) << c.mask;
        // The two capsule queries follow different rules: this one goes by active groups,
        // FindCapsuleShape above by the groups mask.
        EXPECT_EQ(collision.CheckCapsule(&capsule, c.mask), c.activeGroupsFinds != 0) << c.mask;
    }
}

TEST_F(CollisionQueryTest, ShapeQueriesFindABodyAndWriteOnlyTheMeshField)
{
    MakeBox(3.0f, 1.0f, 0.0f, 0.5f, false);
    dynamics->OnClusterLoad();
    // Added to the query box's centre (0, 1, 0), this gives (3, 1, 0), the centre of the body.
    const TMatrix moved = Translation(3.0f, 0.0f, 0.0f);
    const TVector centre(3.0f, 1.0f, 0.2f, 1.0f);
    const TCollisionCapsule capsule{{3.0f, 0.0f, 0.0f}, 0.1f, {3.0f, 3.0f, 0.0f}};
    TCollisionResult before = Sentinel(1);
    // Shape queries must leave hit alone. 7 is neither of the values a ray test would expect, so
    // writing 0 or 1 would show up in the byte comparison.
    before.hit = 7;
    TCollisionResult result = before;

    // The box's centre is moved by the matrix's translation.
    EXPECT_EQ(collision.FindBoxShape(&moved, UnitBoxAt(0, 1, 0), &result), 1);
    EXPECT_EQ(collision.FindSphereShape(&centre, 0.1f, &result), 1);
    EXPECT_EQ(collision.FindCapsuleShape(&capsule, &result), 1);
    EXPECT_EQ(result.pCollisionMesh, nullptr);  // a body's shape is not a collision mesh
    // Put the one written field back, so that the comparison covers the rest of the struct.
    result.pCollisionMesh = before.pCollisionMesh;
    EXPECT_TRUE(SameBytes(result, before));
    EXPECT_TRUE(collision.CheckBox(&moved, UnitBoxAt(0, 1, 0), 1));
    // Moved, this box spans y from 2.5 to 3.5, clear of the body's top at 1.5.
    EXPECT_FALSE(collision.CheckBox(&moved, UnitBoxAt(0, 3, 0), 1));
}

// A box turned by the matrix reaches shapes the unturned box misses.
TEST_F(CollisionQueryTest, TheBoxIsTurnedByTheMatrix)
{
    MakeBox(0.0f, 0.0f, 2.0f, 0.25f, false);
    dynamics->OnClusterLoad();
    TBox longBox = UnitBoxAt(0, 0, 0);
    // Changing size alone is enough, although minimum and maximum still describe the unit box: the
    // query goes by centre and size. The box now reaches 2.5 along x but 0.25 along z, and the
    // body starts at z = 1.75.
    longBox.size = TVector(5.0f, 0.5f, 0.5f, 0.0f);
    TMatrix turned(1.0f);
    // The angle is in degrees. A quarter turn about y lays the long side along z, where 2.5 passes
    // 1.75. The box reaches equally far both ways, so the direction of the turn does not matter.
    turned.SetRotationY(90.0f);

    const TMatrix identity(1.0f);
    EXPECT_TRUE(collision.CheckBox(&turned, longBox, 1));
    EXPECT_FALSE(collision.CheckBox(&identity, longBox, 1));
}

// A box on a child node of a parent at the origin, above a ground body.
TEST_F(CollisionQueryTest, ExcludingANodeSkipsShapesBelowItButNotOnIt)
{
    MakeGround();
    TDynamicsGeometry* ground = LastGeometry();
    TNode& parent = MakeNode(0, 0, 0);
    TNxDynamicsBody& box = MakeBox(0.0f, 2.0f, 0.0f, 0.5f, false);
    TDynamicsGeometry* boxGeometry = LastGeometry();
    box.pNode->SetParent(&parent);
    dynamics->OnClusterLoad();
    const TCollisionRay ray = Down(0.0f, 0.0f);
    // A node list ends with a null entry; no count is passed.
    TNode* parentList[] = {&parent, nullptr};
    TNode* boxList[] = {box.pNode, nullptr};
    struct Case
    {
        const char* name;
        TNode* node;
        TNode** list;
        TDynamicsGeometry* expected;
    };
    // Excluding the parent drops the box, a child of it, and the ray goes on to the ground.
    // Excluding the box's own node drops nothing, so the box on top still wins.
    const Case cases[] = {
        {"below the excluded node", &parent, parentList, ground},
        {"on the excluded node", box.pNode, boxList, boxGeometry},
    };
    for (const Case& c : cases)
    {
        // Start afresh before each of the two calls, so that the second cannot pass on the
        // geometry the first one wrote.
        TCollisionResult result = Sentinel(1);
        ASSERT_EQ(collision.RaycastExcludingNode(&ray, &result, c.node), 1) << c.name;
        EXPECT_EQ(result.pGeometry, c.expected) << c.name;
        result = Sentinel(1);
        ASSERT_EQ(collision.RaycastExcludingNodes(&ray, &result, c.list), 1) << c.name;
        EXPECT_EQ(result.pGeometry, c.expected) << c.name;
    }
}

TEST_F(CollisionQueryTest, FilteredRaysSkipDisabledNodesAndKeepTheNearest)
{
    MakeGround();
    TDynamicsGeometry* ground = LastGeometry();
    // The ray meets three bodies in a column: this box with its top at 4.5, the lower box with its
    // top at 2.5, then the ground.
    TNxDynamicsBody& high = MakeBox(0.0f, 4.0f, 0.0f, 0.5f, false);
    TDynamicsGeometry* highGeometry = LastGeometry();
    MakeBox(0.0f, 2.0f, 0.0f, 0.5f, false);
    TDynamicsGeometry* lowGeometry = LastGeometry();
    dynamics->OnClusterLoad();
    const TCollisionRay ray = Down(0.0f, 0.0f);

    TCollisionResult result = Sentinel(1);
    // A null list excludes no node; the nearest body is the answer.
    ASSERT_EQ(collision.Raycast(&ray, &result, nullptr), 1);
    EXPECT_EQ(result.pGeometry, highGeometry);
    EXPECT_NEAR(result.point.y, 4.5f, 1e-4f);

    // No cluster load follows, so the filter has to read the node's flags at the time of the
    // query.
    high.pNode->flags &= ~TNode::FlagEnabled;
    ASSERT_EQ(collision.Raycast(&ray, &result, nullptr), 1);
    EXPECT_EQ(result.pGeometry, lowGeometry);
    // The closest ray does not look at nodes.
    ASSERT_EQ(collision.RaycastClosest(&ray, &result), 1);
    EXPECT_EQ(result.pGeometry, highGeometry);

    TNode* lowNode = lowGeometry->pNode;
    // A null node excludes nothing by itself, but the high box is still disabled and stays
    // skipped.
    ASSERT_EQ(collision.RaycastExcludingNode(&ray, &result, nullptr), 1);
    EXPECT_EQ(result.pGeometry, lowGeometry);
    // The filter needs both flags: this node still has FlagEnabled, yet clearing FlagParentEnabled
    // is enough to drop it. With both boxes out, the ground is left.
    lowNode->flags &= ~TNode::FlagParentEnabled;
    ASSERT_EQ(collision.Raycast(&ray, &result, nullptr), 1);
    EXPECT_EQ(result.pGeometry, ground);
}

TEST_F(CollisionQueryTest, FilteredBoxSearchTakesTheFirstAcceptedShape)
{
    TNode& parent = MakeNode(0, 0, 0);
    TNxDynamicsBody& box = MakeBox(0.0f, 1.0f, 0.0f, 0.5f, false);
    box.pNode->SetParent(&parent);
    dynamics->OnClusterLoad();
    const TMatrix identity(1.0f);
    TCollisionResult result = Sentinel(1);

    // The box is the one body in the scene, so 0 here means it was filtered out. The same query
    // with the box's own node finds it, as exclusion starts below the given node.
    EXPECT_EQ(collision.FindBoxShapeExcludingNode(&identity, UnitBoxAt(0, 1, 0), &result, &parent), 0);
    EXPECT_EQ(collision.FindBoxShapeExcludingNode(&identity, UnitBoxAt(0, 1, 0), &result, box.pNode), 1);
    TNode* list[] = {&parent, nullptr};
    EXPECT_EQ(collision.FindBoxShapeExcludingNodes(&identity, UnitBoxAt(0, 1, 0), &result, list), 0);
}

TEST_F(CollisionQueryTest, BatchedRaysAreFilledWhenTheBatchFinishes)
{
    MakeBox(0.0f, 1.0f, 0.0f, 0.5f, false);
    dynamics->OnClusterLoad();
    const TCollisionRay hit = Down(0.0f, 0.0f);
    const TCollisionRay miss = Down(6.0f, 0.0f);
    // Queued results are written through their pointers when the batch finishes, so they must stay
    // in place until FinishQueries returns.
    TCollisionResult first = Sentinel(1);
    TCollisionResult second = Sentinel(1);
    const TCollisionResult untouched = second;
    const TDynamicsGeometry* geometryBefore = first.pGeometry;

    ASSERT_EQ(collision.QueueRaycast(&hit, &first), 1);
    // The 1 says that the ray was queued, not that it hit: this one goes on to miss.
    ASSERT_EQ(collision.QueueRaycast(&miss, &second), 1);
    EXPECT_EQ(first.hit, 0);
    collision.ExecuteQueries();
    EXPECT_TRUE(collision.FinishQueries(1));
    EXPECT_EQ(first.hit, 1);
    EXPECT_NEAR(first.point.y, 1.5f, 1e-4f);
    EXPECT_EQ(first.pCollisionMesh, nullptr);
    EXPECT_EQ(first.pGeometry, geometryBefore);  // batched rays report the mesh only
    // A batched miss writes nothing at all, so hit has to be cleared before queueing, as Sentinel
    // does.
    EXPECT_TRUE(SameBytes(second, untouched));
}

TEST_F(CollisionQueryTest, SetGroupCollisionSetsTheScenesFlag)
{
    // Switch the pair off first, so that the later true cannot simply be the scene's starting
    // state.
    collision.SetGroupCollision(3, 5, 0);
    EXPECT_FALSE(dynamics->GetScene()->getGroupCollisionFlag(3, 5));
    collision.SetGroupCollision(3, 5, 1);
    // Set as (3, 5) and read as (5, 3): the flag belongs to the pair, whatever its order.
    EXPECT_TRUE(dynamics->GetScene()->getGroupCollisionFlag(5, 3));
}

// Rays cast from worker threads while the scene steps all see the ground.
TEST_F(CollisionQueryTest, RaysFromWorkersWhileTheSceneSteps)
{
    MakeGround();
    // The boxes stand at z = 2 and the rays go down at z = -3, so the rays should meet nothing but
    // the ground, whose top is at 0.5.
    for (int i = 0; i < 8; ++i)
        MakeBox(float(i) - 4.0f, 3.0f, 2.0f, 0.25f);
    dynamics->OnClusterLoad();
    std::atomic<bool> stop{false};
    std::atomic<int> misses{0};
    std::atomic<int> casts{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
    {
        // t is copied because the loop changes it. The rest is captured by reference, so the
        // threads must be joined before these locals go away.
        workers.emplace_back([&, t] {
            const TCollisionRay ray = Down(float(t), -3.0f);
            while (!stop)
            {
                TCollisionResult result = Sentinel(1);
                // The height is looked at only after a hit, since a miss leaves the sentinel in
                // point.
                if (collision.RaycastClosest(&ray, &result) != 1 || std::abs(result.point.y - 0.5f) > 1e-3f)
                    ++misses;
                ++casts;
                // A breath between rays, as a game step casts a few at a
                // time: readers back to back would hold the step off.
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
    }
    // The steps start once the workers are casting.
    EXPECT_TRUE(WaitUntil([&] { return casts >= 4; }));
    // At least 30 steps, and on until 40 rays were cast during the steps.
    const int castsBefore = casts;
    // After 30 steps with, say, 25 casts the loop goes on until 40. The upper limit ends it even
    // if the workers stall.
    for (int i = 0; i < 30 || (casts - castsBefore < 40 && i < 100000); ++i)
        dynamics->ThreadUpdateManager(Frame);
    // Read before stop is set, so casts made after the last step are hardly counted.
    const int castsDuring = casts - castsBefore;
    stop = true;
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(misses, 0);
    EXPECT_GE(castsDuring, 40);
}

using CollisionQueryDeathTest = CollisionQueryTest;

// The alias gives the suite a name ending in DeathTest. GoogleTest runs such suites first, so
// before the test above starts its threads.
TEST_F(CollisionQueryDeathTest, OperationsNotOfferedAreFatal)
{
    EXPECT_FATAL(collision.Sphere(), "TNxCollisionManager::Sphere", "unimplemented");
    EXPECT_FATAL(collision.Capsule(), "TNxCollisionManager::Capsule", "unimplemented");
}

// A body's shape retagged as a collision mesh stands for a mesh here: the
// queries go by the tag's kind.
TEST_F(CollisionQueryTest, AShapeTaggedAsACollisionMeshFillsTheMeshFieldOnly)
{
    TNxDynamicsBody& box = MakeBox(0.0f, 1.0f, 0.0f, 0.5f, false);
    dynamics->OnClusterLoad();
    ASSERT_NE(box.actor, nullptr);
    NxShape* shape = box.actor->getShapes()[0];
    // Kept so that the shape can get its own tag back at the end.
    void* geometryTag = shape->userData;
    int meshStandIn = 0;
    TNxUserTag meshTag{TNxUserTag::KindCollisionMesh, &meshStandIn};
    shape->userData = &meshTag;
    // Just an address to recognise in the results. The test compares it and does not look behind
    // it.
    auto* mesh = reinterpret_cast<TCollisionMesh*>(&meshStandIn);
    const TCollisionRay ray = Down(0.0f, 0.0f);
    const TVector centre(0.0f, 1.0f, 0.0f, 1.0f);

    TCollisionResult result = Sentinel(1);
    ASSERT_EQ(collision.RaycastClosest(&ray, &result), 1);
    EXPECT_EQ(result.pCollisionMesh, mesh);
    EXPECT_EQ(result.pGeometry, nullptr);
    result = Sentinel(1);
    ASSERT_EQ(collision.FindSphereShape(&centre, 0.25f, &result), 1);
    EXPECT_EQ(result.pCollisionMesh, mesh);

    TCollisionResult batched = Sentinel(1);
    ASSERT_EQ(collision.QueueRaycast(&ray, &batched), 1);
    collision.ExecuteQueries();
    EXPECT_TRUE(collision.FinishQueries(1));
    EXPECT_EQ(batched.hit, 1);
    EXPECT_EQ(batched.pCollisionMesh, mesh);
    // meshTag ends with this function while the shape lives on in the fixture's scene, so the
    // geometry's tag goes back.
    shape->userData = geometryTag;
}

TEST(TSceneQueryReportTest, ARayResultTakesTheFirstHitAndEveryReportGoesOn)
{
    TSceneQueryReport& report = TSceneQueryReport::Get();
    NxRaycastHit hits[2];
    hits[0].worldImpact = NxVec3(1, 2, 3);
    hits[0].worldNormal = NxVec3(0, 0, 1);
    hits[0].u = 0.25f;
    hits[0].v = 0.5f;
    // A second hit with a different point: if it were taken, point.x would be 7 and not 1.
    hits[1].worldImpact = NxVec3(7, 7, 7);
    TCollisionResult result = Sentinel(1);
    const TCollisionResult before = result;

    // With a count of 0 the hits must be ignored, even though the array is there.
    EXPECT_EQ(report.onRaycastQuery(&result, 0, hits), NX_SQR_CONTINUE);
    EXPECT_TRUE(SameBytes(result, before));
    // A query without a result to fill is accepted and skipped.
    EXPECT_EQ(report.onRaycastQuery(nullptr, 2, hits), NX_SQR_CONTINUE);
    EXPECT_EQ(report.onRaycastQuery(&result, 2, hits), NX_SQR_CONTINUE);
    EXPECT_EQ(result.hit, 1);
    EXPECT_EQ(result.point.x, 1.0f);
    EXPECT_EQ(result.point.z, 3.0f);
    EXPECT_EQ(result.normal.z, 1.0f);
    EXPECT_EQ(result.surface.x, 0.25f);
    EXPECT_EQ(result.surface.y, 0.5f);
    EXPECT_EQ(result.surface.w, 1.0f);
    EXPECT_EQ(result.pCollisionMesh, nullptr);
    // The report leaves pGeometry as it was, which is why batched rays do not name the body they
    // hit.
    EXPECT_EQ(result.pGeometry, before.pGeometry);
    EXPECT_EQ(report.onBooleanQuery(&result, true), NX_SQR_CONTINUE);
    EXPECT_EQ(report.onShapeQuery(&result, 0, nullptr), NX_SQR_CONTINUE);
    EXPECT_EQ(report.onSweepQuery(&result, 0, nullptr), NX_SQR_CONTINUE);
}

TEST(TNxCollisionManagerRegistrationTest, TheManagerIsRegisteredAndCountedByThePhysicsAnchor)
{
    EXPECT_EQ(__CollisionManagerLinkAnchor(), 0);
    ASSERT_NE(g_CollisionManager, nullptr);
    // Checks the concrete type behind the global. Null is ruled out first, as a cast of null would
    // also give null.
    EXPECT_NE(dynamic_cast<TNxCollisionManager*>(g_CollisionManager), nullptr);
    EXPECT_EQ(__LinkAnchorPhysics(), 0);
}
