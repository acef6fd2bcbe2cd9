/*
 * Moves and turns the parent of a mesh's node, runs the effects manager's update and checks the
 * position and angle deltas it stores in each motion blur object. An object remembers its last
 * position and angles, and each update takes the difference and then replaces them. Objects with a
 * body or a skeleton, or without a mesh or a parent node, must come through unchanged.
 */
#include "qgame/effects/TMotionBlurObject.h"

#include "core/cluster/TClassDescription.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/atmosphere/AtmosphereFixture.h"
#include "qgame/effects/TEffectsManager.h"

#include <cmath>

namespace {

// A motion-blur object over a mesh whose node hangs under a parent; the
// manager of the test's own updates it.
class TMotionBlurObjectTest : public AtmosphereTest
{
protected:
    void SetUp() override
    {
        AtmosphereTest::SetUp();
        effects = TrackedNew<TEffectsManager>();
        meshNode.pParent = &parent;
        mesh.pNode = &meshNode;
        parent.localMatrix = TMatrix(1.0f);
        objects[0].pMesh = &mesh;
        // Both objects are handed over, but only the first has a mesh; the second stays idle until
        // a test gives it one.
        effects->SetArray(TMotionBlurObject::TypeId, objects, 2);
    }
    void TearDown() override
    {
        TrackedDelete(effects);
        AtmosphereTest::TearDown();
    }

    // The parent turned so that the object's wrapped angle is y turns.
    void TurnTo(float turns)
    {
        // The update reads m[9] as the cosine and m[10] as the sine, so 0.45 turns come back as an
        // angle of 0.45.
        const float radians = turns * 6.2831855f;
        parent.localMatrix.m[9] = std::cos(radians);
        parent.localMatrix.m[10] = std::sin(radians);
    }

    TEffectsManager* effects = nullptr;
    TNode parent;
    TNode meshNode;
    TMesh mesh;
    TMotionBlurObject objects[2];
};

TEST_F(TMotionBlurObjectTest, TheFirstDeltaIsTheWholePosition)
{
    EXPECT_EQ(g_Cluster->GetType(TMotionBlurObject::TypeId).manager, effects);
    EXPECT_EQ(objects[0].reserved, -1);
    EXPECT_FLOAT_EQ(objects[0].linearScale, 1.0f);
    parent.localMatrix.SetRow(3, TVector(3.0f, 4.0f, 5.0f, 1.0f));
    effects->UpdateManager(0.1f);
    EXPECT_FLOAT_EQ(objects[0].positionDelta.x, 3.0f);
    EXPECT_FLOAT_EQ(objects[0].positionDelta.z, 5.0f);
    EXPECT_FLOAT_EQ(objects[0].positionDelta.w, 1.0f);
    EXPECT_FLOAT_EQ(objects[0].previousPosition.y, 4.0f);
    parent.localMatrix.SetRow(3, TVector(3.5f, 4.0f, 5.0f, 1.0f));
    effects->UpdateManager(0.1f);
    EXPECT_FLOAT_EQ(objects[0].positionDelta.x, 0.5f);
}

TEST_F(TMotionBlurObjectTest, TheAngleDeltaTakesTheShortWayRound)
{
    // From -0.45 to 0.45 the plain difference is 0.9 turns. That is over half a turn, so one whole
    // turn comes off and leaves -0.1.
    objects[0].previousAngles = TVector(-0.45f, 0.0f, 0.0f, 1.0f);
    TurnTo(0.45f);
    effects->UpdateManager(0.1f);
    EXPECT_NEAR(objects[0].angleDelta.x, -0.1f, 1e-4f);
    EXPECT_NEAR(objects[0].previousAngles.x, 0.45f, 1e-4f);
    EXPECT_FLOAT_EQ(objects[0].angleDelta.w, 1.0f);
}

TEST_F(TMotionBlurObjectTest, BodiesSkeletonsAndMissingObjectsKeepTheirRecords)
{
    parent.localMatrix.SetRow(3, TVector(3.0f, 4.0f, 5.0f, 1.0f));
    TMesh bodyMesh;
    bodyMesh.pNode = &meshNode;
    // This mesh hangs under the same displaced parent as the first object's, so a zero delta can
    // only mean the object was skipped.
    objects[1].pMesh = &bodyMesh;
    // Never read by the update: a body's motion comes from its velocities.
    objects[1].pBody = reinterpret_cast<TDynamicsBody*>(&bodyMesh);
    effects->UpdateManager(0.1f);
    EXPECT_FLOAT_EQ(objects[1].positionDelta.x, 0.0f);

    objects[1].pBody = nullptr;
    // The cast pointer is no real skeleton either; the update may only test it for null.
    objects[1].pSkeleton = reinterpret_cast<TSkeleton*>(&bodyMesh);
    effects->UpdateManager(0.1f);
    EXPECT_FLOAT_EQ(objects[1].positionDelta.x, 0.0f);
    EXPECT_FLOAT_EQ(objects[1].previousPosition.x, 0.0f);

    // No parent, no mesh: left as it is.
    objects[1].pSkeleton = nullptr;
    TNode orphan;
    bodyMesh.pNode = &orphan;
    effects->UpdateManager(0.1f);
    objects[1].pMesh = nullptr;
    effects->UpdateManager(0.1f);
    EXPECT_FLOAT_EQ(objects[1].positionDelta.x, 0.0f);
}

} // namespace
