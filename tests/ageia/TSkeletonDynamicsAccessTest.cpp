#include "engine/render/animation/TSkeletonDynamicsAccess.h"

#include "DynamicsFixture.h"
#include "ageia/TNxDynamicsBody.h"
#include "engine/render/animation/TSkeletonManager.h"
#include "engine/system/resources/TResourceManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

TVector At(const TMatrix& m)
{
    return TVector(m.m[12], m.m[13], m.m[14]);
}

bool Near(const TVector& a, const TVector& b)
{
    return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f && std::abs(a.z - b.z) < 1e-4f;
}

// A skeleton on a node at x = 10 with a root bone and a hand bone 2 above
// it, a loaded pose with one attachment entry "Hook", and the hand mapped to
// a node; the program's skeleton access is in place.
class SkeletonDynamicsAccessTest : public DynamicsTest
{
protected:
    void SetUp() override
    {
        DynamicsTest::SetUp();
        previousResources = g_ResourceManager;
        resources = TrackedNew<TResourceManager>();
        g_ResourceManager = resources;
        skeletons = TrackedNew<TSkeletonManager>();

        data.name = TName("crane");
        data.boneCount = 2;
        data.bones[0] = {TName("root"), -1, 0, TMatrix(1.0f), TMatrix(1.0f)};
        data.bones[1] = {TName("hand"), 0, 0, Translation(0, -2, 0), Translation(0, 2, 0)};
        pose.boneCount = 2;
        pose.jointCount = 1;
        pose.joints[0].name = TName("Hook");
        skeleton = std::make_unique<TSkeleton[]>(1);
        skeleton[0].pNode = &MakeNode(10, 0, 0);
        skeleton[0].pSkeletonData = &data;
        skeleton[0].pSkeletonPose = &pose;
        skeleton[0].nodeMap.Insert({1, &hand});
        pose.pSkeleton = &skeleton[0];
        ASSERT_EQ(pose.Request(), 0);
        skeletons->SetArray(TSkeleton::TypeId, skeleton.get(), 1);
    }
    void TearDown() override
    {
        skeletons->SetArray(TSkeleton::TypeId, nullptr, 0);
        pose.Release();
        data.Release();
        TrackedDelete(skeletons);
        g_ResourceManager = previousResources;
        TrackedDelete(resources);
        DynamicsTest::TearDown();
    }

    // The order of the program's frame: the update list (the bodies' moves,
    // then the skeleton exchange), then the skeleton's threaded step.
    void Frame(TNxDynamicsBody& body, float y)
    {
        body.pNode->SetLocalTransform(Translation(10, y, 0), TName());
        skeletons->UpdateManager(0.0f);
        skeletons->ThreadUpdateManager(0.0f);
    }

    TSkeleton& Skeleton() { return skeleton[0]; }

    TResourceManager* resources = nullptr;
    TResourceManager* previousResources = nullptr;
    TSkeletonManager* skeletons = nullptr;
    TSkeletonData data;
    TSkeletonPose pose;
    std::unique_ptr<TSkeleton[]> skeleton;
    TNode hand;
};

TEST_F(SkeletonDynamicsAccessTest, TheProgramsSkeletonManagerInstallsTheAccess)
{
    EXPECT_NE(dynamic_cast<TSkeletonDynamicsAccess*>(g_DynamicsSkeletonAccess), nullptr);
}

TEST_F(SkeletonDynamicsAccessTest, ABodyOnTheHandMovesTheHandThroughTheSkeletonFrame)
{
    ASSERT_NE(g_DynamicsSkeletonAccess, nullptr);
    // The body lies where the hand's bind pose puts it in the world.
    TNxDynamicsBody& box = MakeBox(10, 2, 0, 0.5f);
    box.SetSkeletonJoint(&Skeleton(), &data.bones[1]);
    ASSERT_EQ(box.skeletonJoint, 1);
    dynamics->OnClusterLoad();

    // Until the pose's arrays settle, the exchanges move the arrays around;
    // from then on each frame's move reaches the hand node.
    for (int frame = 0; frame < 6; ++frame)
        Frame(box, 2.0f + float(frame));
    EXPECT_TRUE(Near(At(pose.frontModel[1]), TVector(0, 7, 0))) << At(pose.frontModel[1]).y;
    EXPECT_TRUE(Near(At(hand.localMatrix), TVector(0, 7, 0))) << At(hand.localMatrix).y;
    EXPECT_TRUE(Near(At(pose.frontModel[0]), TVector(0, 0, 0)));

    TSkeletonAttachmentRequest request{TName("Hook"), 1, 0};
    box.SetSkeletonAttachment(&Skeleton(), &request);
    ASSERT_EQ(box.skeletonJoint, -10);
    // The entry follows the body as the hand's bind pose would: 3 above it.
    box.pNode->SetLocalTransform(Translation(10, 10, 0), TName());
    EXPECT_TRUE(Near(At(pose.joints[0].matrix), TVector(10, 5, 0))) << At(pose.joints[0].matrix).y;
}

TEST_F(SkeletonDynamicsAccessTest, WritesOutsideTheSkeletonOrBeforeItsDataAreSkipped)
{
    TSkeletonDynamicsAccess& access = *static_cast<TSkeletonDynamicsAccess*>(g_DynamicsSkeletonAccess);
    TSkeletonBone stranger{};
    EXPECT_EQ(access.FindJoint(&Skeleton(), &stranger), -1);
    EXPECT_EQ(access.FindJoint(&Skeleton(), &data.bones[1]), 1);
    EXPECT_EQ(access.FindAttachment(&Skeleton(), TName("Rope")), -1);

    const TMatrix far = Translation(0, 99, 0);
    access.WriteJointPose(&Skeleton(), 2, far);
    access.WriteJointPose(&Skeleton(), -1, far);
    access.WriteAttachment(&Skeleton(), 1, far);
    access.WriteAttachment(&Skeleton(), -1, far);
    for (int m = 0; m < 4 * pose.boneCount; ++m)
        EXPECT_FALSE(Near(At(pose.block[m]), TVector(0, 99, 0))) << m;
    EXPECT_FALSE(Near(At(pose.joints[0].matrix), TVector(0, 99, 0)));

    // A pose without its matrix block takes no joint write.
    pose.Release();
    access.WriteJointPose(&Skeleton(), 1, far);
    EXPECT_EQ(pose.block, nullptr);
}

} // namespace
