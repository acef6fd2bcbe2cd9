// A track decal driven across a collision mesh of the real collision
// service: the box query hands the ground's triangles to the decal geometry,
// which fills the dynamic pool of the ground's node.

#include "CollisionMeshFixture.h"

#include "engine/render/decals/TDecalManager.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class TrackDecalGroundTest : public CollisionMeshTest
{
protected:
    void SetUp() override
    {
        CollisionMeshTest::SetUp();
        previousDecals = g_DecalManager;
        decals = TrackedNew<TDecalManager>();
        g_DecalManager = decals;
        decals->OnClusterLoad();
    }
    void TearDown() override
    {
        g_DecalManager = previousDecals;
        TrackedDelete(decals);
        CollisionMeshTest::TearDown();
    }

    TDecalManager* decals = nullptr;

private:
    TDecalManager* previousDecals = nullptr;
};

TEST_F(TrackDecalGroundTest, TrackAcrossFlatGroundOfGroupBit32FillsThePoolJustAboveIt)
{
    // Ground: the 4 x 4 square around (5, 0, 0); a second one of another
    // group beside it takes no marks.
    TNxCollisionMesh& ground = MakeMesh(NewSquareData(), 5.0f, 0.0f, 0.0f);
    ground.SetGroupsMask(32);
    ground.materialName = TName("Mud");
    TNxCollisionMesh& other = MakeMesh(NewSquareData(), 5.0f, 0.0f, 4.0f);
    other.SetGroupsMask(1);

    TDecalData data;
    data.types.SetCount(1);
    const float uStart = 0.0f, uEnd = 0.25f;
    memcpy(&data.types[0].aWord[1], &uStart, 4);
    memcpy(&data.types[0].aWord[3], &uEnd, 4);
    data.types[0].aSurface[0] = TName("Grass");
    data.types[0].aSurface[1] = TName("Mud");
    TDecal decal;
    decal.pDecalData = &data;

    TNode& vehicle = MakeNode(5.0f, 0.3f, -1.5f);
    TTrackDecal track;
    track.pNode = &vehicle;
    track.pDecal = &decal;
    track.stampBox.centre = TVector(0.0f, -0.3f, 0.0f, 1.0f);
    track.stampBox.size = TVector(0.4f, 1.0f, 0.2f, 0.0f);
    track.OnEnable(1);
    for (float z = -0.9f; z < 3.0f; z += 0.6f)
    {
        vehicle.SetLocalTransform(Translation(5.0f, 0.3f, z), TName());
        track.OnTransform(TName());
    }

    ASSERT_EQ(decals->GetPoolCount(), 1);
    TDecalPool* pool = decals->GetPool(0);
    EXPECT_EQ(pool->pKeyNode, ground.pNode);
    ASSERT_GT(pool->validCount, 0);
    EXPECT_EQ(pool->validCount % 3, 0);
    float maxZ = -1e9f;
    for (int i = 0; i < pool->validCount; ++i)
    {
        const TDecalVertex& v = pool->Vertices()[i];
        EXPECT_NEAR(v.position[1], 0.005f, 1e-5f) << i;
        EXPECT_GE(v.position[0], 4.8f - 0.001f) << i;
        EXPECT_LE(v.position[0], 5.2f + 0.001f) << i;
        // The ground's material picks the second column.
        EXPECT_GE(v.texture0[1], 0.25f - 1e-5f) << i;
        EXPECT_LE(v.texture0[1], 0.5f + 1e-5f) << i;
        maxZ = v.position[2] > maxZ ? v.position[2] : maxZ;
    }
    // The marks end where the ground ends.
    EXPECT_NEAR(maxZ, 2.0f, 0.001f);
}

} // namespace
