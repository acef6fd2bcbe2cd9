/*
 * Poses small skeletons through the threaded step and compares the matrices with sums worked out
 * by hand. A pose starts from the bind pose, animation tracks replace single bones, joints then
 * alter bones, and parents are multiplied in. The threaded step writes the back arrays, and the
 * main step brings them to the front and feeds the mapped nodes, so a test that reads a node needs
 * both. The last two tests cover skeletons that must stay untouched and records with numbers out
 * of range.
 */
#include "engine/render/animation/TSkeleton.h"

#include "SkeletonFixture.h"

#include <cmath>

namespace {

using TSkeletonTest = SkeletonTest;

// Each bone moves 1 along its own axis from its parent, so the model positions are (1, 0, 0), (1,
// 1, 0) and (1, 1, 1), and a parent left out shows at once.
const std::vector<TBoneSetup> Chain = {
    {-1, TVector(1.0f, 0.0f, 0.0f)}, {0, TVector(0.0f, 1.0f, 0.0f)}, {1, TVector(0.0f, 0.0f, 1.0f)}};

TEST_F(TSkeletonTest, WithoutInstructionsTheBindPoseStandsWithJointsAndHierarchy)
{
    TSkeletonPose& pose = Bones(Chain);
    pose.jointCount = 1;
    // The joint is applied on top of the local matrix of bone 2: z becomes 1 + 5 = 6 there, and
    // the model position (1, 1, 6).
    pose.joints[0] = {TName("lift"), 2, TSkeleton::JointAfter, Translation(0.0f, 0.0f, 5.0f), 0};
    skeletons->ThreadUpdateManager(0.0f);
    EXPECT_EQ(pose.complete, 1);
    const TVector models[] = {TVector(1, 0, 0), TVector(1, 1, 0), TVector(1, 1, 6)};
    const TVector locals[] = {TVector(1, 0, 0), TVector(0, 1, 0), TVector(0, 0, 6)};
    for (int b = 0; b < 3; ++b)
    {
        EXPECT_TRUE(Near(At(pose.backModel[b]), models[b])) << b;
        EXPECT_TRUE(Near(At(pose.backLocal[b]), locals[b])) << b;
    }
}

TEST_F(TSkeletonTest, TwoCopiesLayerTheSecondSlotOverTheFirst)
{
    // Four root bones: slot 0 drives bones 0 and 1, slot 1 bones 1 and 2.
    const std::vector<TBoneSetup> roots(4, TBoneSetup{-1, TVector(7.0f, 0.0f, 0.0f)});
    struct
    {
        const char* name;
        // Indexed by bone, each entry names a track, and 255 names none. With {255, 0, 1, 255}
        // bone 1 takes track 0 of the second slot, 21, over the 11 of the first, and bone 2 takes
        // track 1, 22. Bone 0 keeps the 10 of the first slot, and bone 3 stays at its bind
        // position, 7.
        std::vector<uint8_t> secondMap;
        bool unloadSecond;
        TVector expected[4];
    } cases[] = {
        {"layered", {255, 0, 1, 255}, false,
         {TVector(10, 0, 0), TVector(21, 0, 0), TVector(22, 0, 0), TVector(7, 0, 0)}},
        // A track the data does not hold drives nothing.
        {"track past the count", {255, 0, 2, 255}, false,
         {TVector(10, 0, 0), TVector(21, 0, 0), TVector(7, 0, 0), TVector(7, 0, 0)}},
        // Unloaded data counts as an empty slot.
        {"second unloaded", {255, 0, 1, 255}, true,
         {TVector(10, 0, 0), TVector(11, 0, 0), TVector(7, 0, 0), TVector(7, 0, 0)}},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        TSkeletonPose& pose = Bones(roots);
        Animations({{TVector(10, 0, 0), TVector(11, 0, 0)}, {TVector(21, 0, 0), TVector(22, 0, 0)}},
                   {{0, 1, 255, 255}, entry.secondMap});
        // Starting from 0 makes the two blends instructions 0 and 1 in each case.
        Skeleton().function.instructionCount = 0;
        EXPECT_EQ(Skeleton().AddAnimationBlend(32, 0), 0);
        EXPECT_EQ(Skeleton().AddAnimationBlend(32, 1), 1);
        if (entry.unloadSecond)
            animationList[1].pAnimationData->Release();
        skeletons->ThreadUpdateManager(0.0f);
        for (int b = 0; b < 4; ++b)
            EXPECT_TRUE(Near(At(pose.backModel[b]), entry.expected[b])) << b;
    }
}

TEST_F(TSkeletonTest, JointsSteerTheirBones)
{
    TMatrix flat = Translation(5.0f, 5.0f, 5.0f);
    flat.m[15] = 0.0f;
    // The node stands at x = 1 so that the world case can be told from the absolute one: a world
    // joint at (5, 5, 5) becomes (4, 5, 5) in the skeleton's own space.
    TMatrix world = Translation(1.0f, 0.0f, 0.0f);
    struct
    {
        const char* name;
        int32_t type;
        TMatrix matrix;
        uint32_t flags;
        // Bone 1 has the local offset (0, 1, 0) under a parent at (1, 0, 0). Replace gives (5, 5,
        // 5) + (1, 0, 0) = (6, 5, 5), after gives (5, 6, 5) + (1, 0, 0) = (6, 6, 5), and absolute
        // leaves the parent out. Bone 2 follows in each case, 1 further along z.
        TVector bone1, bone2;
    } cases[] = {
        {"none", 0, Translation(5, 5, 5), 0, TVector(1, 1, 0), TVector(1, 1, 1)},
        {"replace", TSkeleton::JointReplace, Translation(5, 5, 5), 0, TVector(6, 5, 5), TVector(6, 5, 6)},
        {"joints off", TSkeleton::JointReplace, Translation(5, 5, 5), TSkeleton::FlagNoJoints, TVector(1, 1, 0),
         TVector(1, 1, 1)},
        {"absolute", TSkeleton::JointAbsolute, Translation(5, 5, 5), 0, TVector(5, 5, 5), TVector(5, 5, 6)},
        {"world", TSkeleton::JointWorld, Translation(5, 5, 5), 0, TVector(4, 5, 5), TVector(4, 5, 6)},
        {"absolute ignored", TSkeleton::JointAbsolute, Translation(5, 5, 5), TSkeleton::FlagNoAbsoluteJoints,
         TVector(1, 1, 0), TVector(1, 1, 1)},
        {"after", TSkeleton::JointAfter, Translation(5, 5, 5), 0, TVector(6, 6, 5), TVector(6, 6, 6)},
        // [3][3] = 0: the bone is not multiplied by its parent.
        {"flat", TSkeleton::JointReplace, flat, 0, TVector(5, 5, 5), TVector(5, 5, 6)},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        TSkeletonPose& pose = Bones(Chain);
        node.SetLocalTransform(world, TName());
        Skeleton().flags = entry.flags;
        pose.jointCount = 1;
        pose.joints[0] = {TName("arm"), 1, entry.type, entry.matrix, 0};
        skeletons->ThreadUpdateManager(0.0f);
        EXPECT_TRUE(Near(At(pose.backModel[1]), entry.bone1));
        EXPECT_TRUE(Near(At(pose.backModel[2]), entry.bone2));
    }
}

TEST_F(TSkeletonTest, AimingJointsTurnTheirBonesTowardsEachOther)
{
    const float a = std::sqrt(0.5f);
    for (int32_t type : {TSkeleton::JointAim, TSkeleton::JointAimBoth})
    {
        SCOPED_TRACE(type);
        TSkeletonPose& pose = Bones(Chain);
        pose.jointCount = 1;
        pose.joints[0] = {TName("look"), 2, type, TMatrix(1.0f), 0};
        skeletons->ThreadUpdateManager(0.0f);
        const TMatrix& from = pose.backModel[2];
        // The last field of the joint names the other bone, here 0. From (1, 1, 1) to (1, 0, 0)
        // the direction is (0, -1, -1), or (0, -a, -a) at length 1. Row 2 stays (0, 0, 1), and row
        // 1 equals the cross product of rows 2 and 0, (a, 0, 0), which is not scaled to length 1.
        EXPECT_TRUE(Near(from.GetRow(0), TVector(0, -a, -a)));
        EXPECT_TRUE(Near(from.GetRow(1), TVector(a, 0, 0)));
        EXPECT_TRUE(Near(from.GetRow(2), TVector(0, 0, 1)));
        EXPECT_TRUE(Near(At(from), TVector(1, 1, 1)));
        const TMatrix& to = pose.backModel[0];
        // The aimed-at bone turns back along the opposite direction for the type that aims both;
        // otherwise it keeps its bind rotation.
        EXPECT_TRUE(Near(to.GetRow(0), type == TSkeleton::JointAimBoth ? TVector(0, a, a) : TVector(1, 0, 0)));
        EXPECT_TRUE(Near(to.GetRow(1), type == TSkeleton::JointAimBoth ? TVector(-a, 0, 0) : TVector(0, 1, 0)));
    }
}

TEST_F(TSkeletonTest, TheRootPassScalesPositionsByTheRate)
{
    Bones(Chain);
    // The map gives the bone no track, so what is left to check is the root key: 0.5 x 30 = 15 and
    // 2 x 30 = 60.
    Animations({{TVector(0, 0, 0)}}, {{255, 255, 255}});
    animationList[0].pAnimationData->rootKey = Key(NoTurn, TVector(0.5f, 0.0f, 2.0f));
    animationList[0].rate = 30.0f;
    Skeleton().AddAnimationBlend(32, 0);
    skeletons->ThreadUpdateManager(0.0f);
    EXPECT_TRUE(Near(Pose().rootKey.position, TVector(15.0f, 0.0f, 60.0f)));
}

// Joint matrices set on the main thread reach the nodes with the next
// threaded step: from the third exchange on each pair names one array, and
// the front model array carries the last threaded step's model matrices.
TEST_F(TSkeletonTest, TheExchangeHandsTheLastThreadedStepToTheNodes)
{
    TSkeletonPose& pose = Bones(Chain);
    pose.jointCount = 1;
    pose.joints[0] = {TName("arm"), 1, TSkeleton::JointReplace, Translation(0, 1, 0), 0};
    TNode hand;
    Skeleton().nodeMap.Insert({1, &hand});
    // A mapped bone without a node must be passed over.
    Skeleton().nodeMap.Insert({2, nullptr});
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(pose.frontModel, pose.frontLocal);
    EXPECT_EQ(pose.backModel, pose.backLocal);
    EXPECT_TRUE(Near(At(hand.worldMatrix), TVector(1, 1, 0)));

    pose.SetJointMatrix(pose.FindJoint(TName("arm")), Translation(0, 3, 0));
    // No threaded step has run since the joint changed, so the main step alone still hands out the
    // old matrices. The full frame that follows brings y = 3.
    skeletons->UpdateManager(0.0f);
    EXPECT_TRUE(Near(At(hand.worldMatrix), TVector(1, 1, 0)));
    Frame();
    EXPECT_TRUE(Near(At(hand.worldMatrix), TVector(1, 3, 0)));
    EXPECT_TRUE(Near(At(pose.frontModel[2]), TVector(1, 3, 1)));

    // Evaluate with flag 2 poses at once; flag 1 takes the back arrays.
    pose.SetJointMatrix(0, Translation(0, 4, 0));
    Skeleton().Evaluate(TSkeleton::EvaluatePose | TSkeleton::EvaluateFromBack);
    EXPECT_TRUE(Near(At(hand.worldMatrix), TVector(1, 4, 0)));
    EXPECT_EQ(pose.FindJoint(TName("missing")), -1);
    // Index 1 is one past the single joint: the call is logged and changes nothing.
    pose.SetJointMatrix(1, TMatrix(1.0f));
    EXPECT_EQ(LogLines("TSkeletonPose::SetJointMatrix(): error: '': no joint 1 (1 joints)").size(), 1u);
}

TEST_F(TSkeletonTest, SkeletonsLeftAloneAreNotWritten)
{
    TSkeletonPose& pose = Bones(Chain);
    TNode hand;
    // The nodes start at (9, 9, 9), a place no pose here produces, so a write would show.
    hand.localMatrix = Translation(9, 9, 9);
    Skeleton().nodeMap.Insert({1, &hand});
    const struct
    {
        const char* name;
        uint32_t flags;
        bool nodeEnabled;
    } cases[] = {{"manual", TSkeleton::FlagManual, true}, {"node disabled", 0, false}};
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        Skeleton().flags = entry.flags;
        node.Enable(entry.nodeEnabled, TNode::Own);
        Frame();
        EXPECT_EQ(pose.complete, 0);
        EXPECT_TRUE(Near(At(hand.localMatrix), TVector(9, 9, 9)));
    }

    // A pose without matrices is skipped: the threaded step does not load
    // it, and one that loads without bones has none to write.
    Skeleton().flags = 0;
    node.Enable(TNode::On, TNode::Own);
    pose.Release();
    Skeleton().function.instructionCount = 1;
    skeletons->ThreadUpdateManager(0.0f);
    EXPECT_FALSE(pose.HasBlock());
    // A pose without bones reaches the loaded state and still has no matrices, so the state alone
    // does not tell whether the arrays exist. HasBlock does.
    pose.boneCount = 0;
    Skeleton().Evaluate(TSkeleton::EvaluatePose);
    skeletons->UpdateManager(0.0f);
    EXPECT_EQ(pose.state, TResource::StateLoaded);
    EXPECT_FALSE(pose.HasBlock());
    EXPECT_EQ(pose.complete, 0);
    EXPECT_TRUE(Near(At(hand.localMatrix), TVector(9, 9, 9)));
}

TEST_F(TSkeletonTest, RecordsFromImagesAreHeldToTheirLimits)
{
    // Data of 3 bones with a parent that is no earlier bone; a pose of 2.
    std::vector<TBoneSetup> bones = Chain;
    // Parents have to come before their children, because a bone's model matrix is built on its
    // parent's. Bone 1 naming bone 2 breaks that order.
    bones[1].parent = 2;
    TSkeletonPose& pose = Bones(bones, 2);
    data->boneCount = 70;
    skeletons->SetArray(TSkeletonData::TypeId, data.get(), 1);
    EXPECT_EQ(LogLines("TSkeletonManager::SetArray(): error: 'rig': 70 bones, 60 used").size(), 1u);
    EXPECT_EQ(LogLines("TSkeletonManager::SetArray(): error: 'rig': bone 1 names parent 2, not an earlier bone; "
                       "it stands as a root")
                  .size(),
              1u);
    data->boneCount = 3;

    pose.jointCount = 2;
    // Bone 99 and the aimed-at bone 40 both lie outside this pose of two bones.
    pose.joints[0] = {TName("bad"), 99, TSkeleton::JointReplace, Translation(5, 5, 5), 0};
    pose.joints[1] = {TName("aim"), 0, TSkeleton::JointAim, TMatrix(1.0f), 40};
    TSkeletonFunction& function = Skeleton().function;
    function.instructionCount = 12;
    // These are written straight into the record, past AddAnimationBlend, the way an image could
    // bring them.
    function.aInstruction[0] = {TSkeletonInstruction::Copy, 9, 32, -1, 0.0f};
    function.aInstruction[1] = {TSkeletonInstruction::Copy, 0, 12, -1, 0.0f};
    function.aInstruction[2] = {7, 0, 33, -1, 0.0f};
    function.aInstruction[3] = {TSkeletonInstruction::Copy, 2, 60, -1, 0.0f};
    TNode far, hand;
    // Bone 80 has no matrix in the pose, so its node must keep the (9, 9, 9) it is given below.
    Skeleton().nodeMap.Insert({80, &far});
    Skeleton().nodeMap.Insert({1, &hand});
    skeletons->SetArray(TSkeleton::TypeId, skeleton.get(), 1);
    EXPECT_EQ(LogLines("TSkeletonManager::SetArray(): error: skeleton 0: 12 instructions, at most 8 used").size(), 1u);

    far.localMatrix = Translation(9, 9, 9);
    Frame();
    Frame();
    // Only the two bones the pose holds; bone 1 stands as a root.
    EXPECT_TRUE(Near(At(hand.localMatrix), TVector(0, 1, 0)));
    EXPECT_TRUE(Near(At(far.localMatrix), TVector(9, 9, 9)));
    EXPECT_TRUE(Near(At(pose.frontModel[0]), TVector(1, 0, 0)));
}

} // namespace
