// The ground grid: the worker's rays and the main thread's placing of the
// areas.
#include "VegetationFixture.h"

#include <cmath>

namespace {

// Range R = 1 (a value of 20) over the ground, the camera at the point.
class VegetationGridTest : public VegetationGroundTest
{
protected:
    void Build(int areaCount, const TVector& camera)
    {
        MakeAreas(areaCount);
        vegetation->ApplyRange(20.0f);
        PlaceCamera(camera);
        vegetation->ThreadUpdateManager(0.0f);
    }
};

TEST_F(VegetationGridTest, NineAreasStandOnTheCellsAroundTheCamerasCellAtTheFlooredGroundHeight)
{
    Build(9, TVector(3.0f, 10.0f, -12.0f));
    ASSERT_EQ(vegetation->GetComputedCells(), 9);
    vegetation->UpdateManager(0.0f);
    EXPECT_EQ(vegetation->GetComputedCells(), 0);
    // The camera's cell is (0, -20) (x / 20 and z / 20 rounded); rows run
    // along z, columns along x.
    int k = 0;
    for (int i = -1; i <= 1; ++i)
    {
        for (int j = -1; j <= 1; ++j, ++k)
        {
            const TNode& node = areaNodes[k];
            EXPECT_TRUE(node.IsEnabled()) << k;
            EXPECT_FLOAT_EQ(node.worldMatrix.m[12], 20.0f * j) << k;
            EXPECT_FLOAT_EQ(node.worldMatrix.m[13], 3.0f) << k;
            EXPECT_FLOAT_EQ(node.worldMatrix.m[14], -20.0f + 20.0f * i) << k;
            EXPECT_EQ(areas[k].ground.w, 1.0f);
        }
    }
}

TEST_F(VegetationGridTest, ACellOverAHoleDisablesItsArea)
{
    // Columns at x = 20, 40 and 60: the last lies beyond the ground.
    Build(9, TVector(40.0f, 10.0f, 0.0f));
    vegetation->UpdateManager(0.0f);
    for (int k = 0; k < 9; ++k)
    {
        const bool overGround = k % 3 != 2;
        EXPECT_EQ(areaNodes[k].IsEnabled(), overGround) << k;
        EXPECT_EQ(areas[k].ground.w, overGround ? 1.0f : 0.0f) << k;
    }
}

TEST_F(VegetationGridTest, AChildAreaIsPlacedInWorldSpace)
{
    MakeAreas(9);
    TNode parent;
    parent.flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
    TMatrix placed(1.0f);
    placed.SetRow(3, TVector(5.0f, 1.0f, -2.0f, 1.0f));
    parent.SetLocalTransform(placed, TName());
    areaNodes[4].SetParent(&parent);
    vegetation->ApplyRange(20.0f);
    vegetation->ThreadUpdateManager(0.0f);
    vegetation->UpdateManager(0.0f);
    EXPECT_FLOAT_EQ(areaNodes[4].localMatrix.m[12], -5.0f);
    EXPECT_FLOAT_EQ(areaNodes[4].localMatrix.m[13], 2.0f);
    EXPECT_FLOAT_EQ(areaNodes[4].worldMatrix.m[12], 0.0f);
    EXPECT_FLOAT_EQ(areaNodes[4].worldMatrix.m[13], 3.0f);
    EXPECT_FLOAT_EQ(areaNodes[4].worldMatrix.m[14], 0.0f);
    areaNodes[4].SetParent(nullptr);
}

TEST_F(VegetationGridTest, AWaitingGridIsRebuiltOnlyAfterTheCameraMoved10OrMore)
{
    Build(9, TVector(0.0f, 10.0f, 0.0f));
    ASSERT_EQ(vegetation->GetComputedCells(), 9);
    // Still waiting: a move of 9 leaves the grid as it is, and so does one
    // of 12 (the camera is stored, but a waiting grid is not rebuilt).
    PlaceCamera(TVector(9.0f, 10.0f, 0.0f));
    vegetation->ThreadUpdateManager(0.0f);
    EXPECT_FLOAT_EQ(areas[4].ground.x, 0.0f);
    PlaceCamera(TVector(12.0f, 10.0f, 0.0f));
    vegetation->ThreadUpdateManager(0.0f);
    EXPECT_FLOAT_EQ(areas[4].ground.x, 0.0f);
    // Once applied, the next step builds the grid where the camera is.
    vegetation->UpdateManager(0.0f);
    vegetation->ThreadUpdateManager(0.0f);
    EXPECT_EQ(vegetation->GetComputedCells(), 9);
    EXPECT_FLOAT_EQ(areas[4].ground.x, 20.0f);
}

TEST_F(VegetationGridTest, FiveAreasFillTheFirstFiveCells)
{
    Build(5, TVector(0.0f, 10.0f, 0.0f));
    EXPECT_EQ(vegetation->GetComputedCells(), 5);
    EXPECT_EQ(LogLinesHolding("warning: 5 vegetation areas for 9 grid cells; the first 5 cells are filled").size(), 1u);
    vegetation->UpdateManager(0.0f);
    const float expected[5][2] = {{-20, -20}, {0, -20}, {20, -20}, {-20, 0}, {0, 0}};
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_TRUE(areaNodes[k].IsEnabled());
        EXPECT_FLOAT_EQ(areaNodes[k].worldMatrix.m[12], expected[k][0]) << k;
        EXPECT_FLOAT_EQ(areaNodes[k].worldMatrix.m[14], expected[k][1]) << k;
    }
}

TEST_F(VegetationGridTest, NothingIsBuiltWhileVegetationIsDisabled)
{
    Build(9, TVector(0.0f, 10.0f, 0.0f));
    vegetation->UpdateManager(0.0f);
    TVegetationManager::GetRangeVariable().SetInt(0);
    vegetation->ThreadUpdateManager(0.0f);
    EXPECT_EQ(vegetation->GetComputedCells(), 0);
    EXPECT_EQ(vegetation->GetDistanceFactor(), 0.5f);
    for (int k = 0; k < 9; ++k)
        EXPECT_FALSE(areaNodes[k].IsEnabled());
}

} // namespace
