/*
 * Tests the shared logic of a camera manager over a subclass that keeps its cameras in a vector:
 * the main and active camera, the search by node name, and SetCameraView, which places camera 0
 * and makes it active. The fixture attaches three cameras to nodes named camera0 to camera2,
 * because a camera takes both its name and its place from its node.
 */
#include "engine/render/scene/TCameraManager.h"

#include "SceneFixture.h"
#include "core/math/MathReference.h"
#include "engine/render/scene/TCamera.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The back end's part played by a plain array; counts how often the count is
// read.
class TTestCameraManager : public TCameraManager
{
public:
    // data() of an empty vector need not be null, so the empty case is spelled out.
    TCamera* GetCameras() override { return cameras.empty() ? nullptr : cameras.data(); }
    int GetCameraCount() override
    {
        ++countReads;
        return static_cast<int>(cameras.size());
    }
    // Unchecked: the index must be below the count.
    TCamera* GetCamera(int index) override { return &cameras[index]; }

    std::vector<TCamera> cameras;
    int countReads = 0;
};

class TCameraManagerTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The size is set before any address is taken; growing the vector later would leave the
        // nodes with dangling camera pointers.
        cameras.cameras.resize(3);
        for (size_t i = 0; i < 3; ++i)
        {
            nodes[i].name = TName(("camera" + std::to_string(i)).c_str());
            nodes[i].flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
            nodes[i].AddObject(&cameras.cameras[i]);
        }
    }

    TTestCameraManager cameras;
    // Declared after the cameras, so the nodes are destroyed first, while the cameras attached to
    // them still exist.
    TNode nodes[3];
};

TEST_F(TCameraManagerTest, MainAndActiveCameras)
{
    TCamera* camera = &cameras.cameras[1];
    nodes[1].SetLocalTransform(Translation(1.0f, 2.0f, 3.0f), TName());
    // With no active camera the matrix is the identity.
    ExpectMatrixNear(cameras.GetActiveCameraMatrix(), RefFromMatrix(TMatrix(1.0f)), 0.0);

    cameras.SetMainCamera(camera);
    EXPECT_EQ(cameras.GetMainCamera(), camera);
    EXPECT_EQ(cameras.GetActiveCamera(), nullptr);
    cameras.SetActiveCamera(camera);
    EXPECT_EQ(cameras.GetActiveCamera(), camera);
    // Activating updates the camera's matrices.
    ExpectVectorNear(camera->world.GetRow(3), TVector(1.0f, 2.0f, 3.0f), 0.0f);
    // Without rotation the inverse of the world matrix is just the negated translation.
    ExpectVectorNear(camera->view.GetRow(3), TVector(-1.0f, -2.0f, -3.0f), 0.0f);
    ExpectMatrixNear(cameras.GetActiveCameraMatrix(), RefFromMatrix(nodes[1].worldMatrix), 0.0);
}

TEST_F(TCameraManagerTest, FindCameraByItsNodesNameReadingTheCountAtEveryStep)
{
    EXPECT_EQ(cameras.FindCamera(TName("camera2")), &cameras.cameras[2]);
    // One read comes before each camera tried, so reaching index 2 takes three. A failed search
    // needs a fourth to end the loop.
    EXPECT_EQ(cameras.countReads, 3);
    cameras.countReads = 0;
    EXPECT_EQ(cameras.FindCamera(TName("nobody")), nullptr);
    EXPECT_EQ(cameras.countReads, 4);
    // A camera without a node matches no name.
    nodes[0].DeleteObject(&cameras.cameras[0]);
    EXPECT_EQ(cameras.FindCamera(TName("camera0")), nullptr);
}

TEST_F(TCameraManagerTest, SetCameraViewDrawsThroughCameraZero)
{
    // The matrix passed in is a world matrix and must be converted to the parent's space. Used as
    // a local one, it would put the node at y = 106 instead of 6.
    TNode parent;
    parent.SetLocalTransform(Translation(0.0f, 100.0f, 0.0f), TName());
    nodes[0].SetParent(&parent);
    TMatrix world(1.0f);
    world.SetRotationY(30.0f);
    world.SetRow(3, TVector(5.0f, 6.0f, 7.0f, 1.0f));
    TMatrix projection(0.0f);
    projection.m[0] = 2.0f;
    projection.m[5] = 3.0f;
    projection.m[10] = 0.5f;
    projection.m[15] = 1.0f;

    cameras.SetCameraView(world, projection);

    TCamera* camera = &cameras.cameras[0];
    EXPECT_EQ(cameras.GetActiveCamera(), camera);
    ExpectMatrixNear(camera->projection, RefFromMatrix(projection), 0.0);
    ExpectMatrixNear(nodes[0].worldMatrix, RefFromMatrix(world), 1e-5);
    ExpectMatrixNear(camera->world, RefFromMatrix(nodes[0].worldMatrix), 0.0);
    ExpectMatrixNear(camera->viewProjection,
                     RefMultiply(RefInverse(RefFromMatrix(world)), RefFromMatrix(projection)), 1e-5);
    // The parent dies with this test body, before the fixture's nodes do.
    nodes[0].SetParent(nullptr);
}

TEST_F(TCameraManagerTest, SetCameraViewWithoutCameraZeroOrItsNodeDoesNothing)
{
    const TMatrix world = Translation(1.0f, 1.0f, 1.0f);
    nodes[0].DeleteObject(&cameras.cameras[0]);
    cameras.SetCameraView(world, world);
    EXPECT_EQ(cameras.GetActiveCamera(), nullptr);
    // Still all zeros: a call that fails leaves the camera's projection untouched.
    ExpectMatrixNear(cameras.cameras[0].projection, TRef4x4{}, 0.0);

    TTestCameraManager empty;
    empty.SetCameraView(world, world);
    EXPECT_EQ(empty.GetActiveCamera(), nullptr);
    EXPECT_EQ(LogLines("TCameraManager::SetCameraView(): error: camera 0 has no node").size(), 1u);
    EXPECT_EQ(LogLines("TCameraManager::SetCameraView(): error: there is no camera 0").size(), 1u);
}

} // namespace
