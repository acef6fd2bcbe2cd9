/*
 * Records what a body bound to a skeleton writes into it when its node moves or a frame runs. The
 * fixture swaps the global g_DynamicsSkeletonAccess for a fake, so the body's skeleton calls end
 * up as text lines in the fake's list. The tests bind a body, load the cluster, move the node or
 * run frames, and compare those lines. They turn on skeletonJoint, which holds a joint index from
 * 0 up, -1 for no joint, or -10 minus the index for an attachment.
 */
#include "ageia/TNxDynamicsBody.h"

#include "DynamicsFixture.h"
#include "engine/dynamics/TDynamicsSkeletonAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A skeleton of two joints and one attachment entry whose node lies at
// x = 10; writes are recorded as "joint i y=..." and "attachment i y=...".
class TFakeSkeletonAccess : public TDynamicsSkeletonAccess
{
public:
    bool RequestData(TSkeleton*) override { return loaded; }
    int GetJointCount(TSkeleton*) override { return 2; }
    int FindJoint(TSkeleton*, TSkeletonBone* joint) override
    {
        for (int i = 0; i < 2; ++i)
            if (joint == Joint(i))
                return i;
        return -1;
    }
    TMatrix GetJointMatrix(TSkeleton*, int) override { return TMatrix(1.0f); }
    const char* GetJointName(TSkeletonBone*) override { return "Hand"; }
    const char* GetDataName(TSkeleton*) override { return "Crane"; }
    TMatrix GetNodeWorldMatrix(TSkeleton*) override { return Translation(10, 0, 0); }
    void WriteJointPose(TSkeleton*, int index, const TMatrix& pose) override { Add("joint", index, pose); }
    int GetAttachmentCount(TSkeleton*) override { return 1; }
    int FindAttachment(TSkeleton*, TName name) override { return name == TName("Hook") ? 0 : -1; }
    void WriteAttachment(TSkeleton*, int index, const TMatrix& pose) override { Add("attachment", index, pose); }

    // The address of an array element stands for a joint. The fake compares these pointers and
    // never reads through them.
    TSkeletonBone* Joint(int i) { return reinterpret_cast<TSkeletonBone*>(&joints[i]); }
    void Add(const char* kind, int index, const TMatrix& pose)
    {
        char line[64];
        snprintf(line, sizeof(line), "%s %d x=%.1f y=%.1f", kind, index, double(pose.m[12]), double(pose.m[13]));
        writes.push_back(line);
    }

    int joints[2] = {};
    bool loaded = true;
    std::vector<std::string> writes;
};

class DynamicsSkeletonTest : public DynamicsTest
{
protected:
    void SetUp() override
    {
        DynamicsTest::SetUp();
        // The access pointer is global, so the old one is kept and put back in TearDown. Otherwise
        // it would point into a destroyed fixture.
        previousAccess = g_DynamicsSkeletonAccess;
        g_DynamicsSkeletonAccess = &access;
    }
    void TearDown() override
    {
        g_DynamicsSkeletonAccess = previousAccess;
        DynamicsTest::TearDown();
    }

    TFakeSkeletonAccess access;
    TDynamicsSkeletonAccess* previousAccess = nullptr;
    TSkeleton* skeleton = reinterpret_cast<TSkeleton*>(&access);
};

TEST_F(DynamicsSkeletonTest, AJointOfAnotherSkeletonIsNotBound)
{
    TNxDynamicsBody& box = MakeBox(0, 3, 0, 0.5f);
    // A local's address lies outside the fake's joints, so FindJoint answers -1.
    int stranger = 0;
    box.SetSkeletonJoint(skeleton, reinterpret_cast<TSkeletonBone*>(&stranger));
    EXPECT_EQ(box.skeletonJoint, -1);
    EXPECT_EQ(LogLines("TNxDynamicsBody::SetSkeletonJoint(): error: Can't find joint index for 'Hand' on skeleton "
                       "'Crane'.")
                  .size(),
              1u);
    dynamics->OnClusterLoad();
    box.pNode->SetLocalTransform(Translation(0, 4, 0), TName());
    EXPECT_TRUE(access.writes.empty());
}

TEST_F(DynamicsSkeletonTest, BoundBodiesWriteTheirPoseIntoTheSkeleton)
{
    dynamics->SetGravity(TVector(0, -9.8f, 0, 0));
    TNxDynamicsBody& box = MakeBox(0, 3, 0, 0.5f);
    box.SetSkeletonJoint(skeleton, access.Joint(1));
    ASSERT_EQ(box.skeletonJoint, 1);
    dynamics->OnClusterLoad();
    // The joint, at the skeleton's node when bound, follows the body's
    // move, in the skeleton node's space.
    box.pNode->SetLocalTransform(Translation(0, 5, 0), TName());
    EXPECT_EQ(access.writes, std::vector<std::string>{"joint 1 x=0.0 y=2.0"});

    access.writes.clear();
    RunFrames(1);
    ASSERT_EQ(access.writes.size(), 1u);
    // Gravity decides y in a simulated frame, so only the text up to x is compared.
    EXPECT_EQ(access.writes[0].substr(0, 14), "joint 1 x=0.0 ");

    TSkeletonAttachmentRequest request{TName("Hook"), 0, 0};
    box.SetSkeletonAttachment(skeleton, &request);
    EXPECT_EQ(box.skeletonJoint, -10);
    EXPECT_EQ(request.state, 2);
    access.writes.clear();
    RunFrames(1);
    ASSERT_EQ(access.writes.size(), 1u);
    // The joint's x was 0.0 in the node's space. The attachment reads 10.0, the node's world x, so
    // its pose is not made relative to the node.
    EXPECT_EQ(access.writes[0].substr(0, 20), "attachment 0 x=10.0 ");

    TSkeletonAttachmentRequest missing{TName("Rope"), 0, 0};
    box.SetSkeletonAttachment(skeleton, &missing);
    // FindAttachment answers -1 for "Rope", and -10 - (-1) = -9, which names neither a joint nor
    // an attachment.
    EXPECT_EQ(box.skeletonJoint, -9);
}

TEST_F(DynamicsSkeletonTest, IndicesOutsideTheSkeletonAreNotWritten)
{
    TNxDynamicsBody& box = MakeBox(0, 3, 0, 0.5f);
    dynamics->OnClusterLoad();
    box.pSkeleton = skeleton;
    // Joints end at 1, so 2 and 40 are too high. As attachments, -11 means 1 and -200 means 190,
    // while the fake has only attachment 0.
    for (int32_t index : {2, 40, -11, -200})
    {
        box.skeletonJoint = index;
        box.pNode->SetLocalTransform(Translation(0, float(4 + index), 0), TName());
    }
    // Index 0 is valid, so from here only the refused data request can hold the write back.
    access.loaded = false;
    box.skeletonJoint = 0;
    box.pNode->SetLocalTransform(Translation(0, 9, 0), TName());
    EXPECT_TRUE(access.writes.empty());
}

} // namespace
