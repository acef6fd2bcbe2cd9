/*
 * Runs the animation and skeleton managers together: how they are registered, how their threaded
 * steps feed scene nodes, and how their records come through a save and load. The animation step
 * has to run before the skeleton step on the same worker, because a pose is built from what the
 * animations hold at that moment. Records reach a manager through SetArray, which the tests call
 * before they update or save.
 */
#include "engine/render/animation/TSkeletonManager.h"

#include "SkeletonFixture.h"
#include "core/stream/TMemoryStream.h"

#include <cstring>

namespace {

using TSkeletonManagerTest = SkeletonTest;

TEST_F(TSkeletonManagerTest, BothManagersRunEveryFrameOnTheFirstWorker)
{
    for (const char* kind : {"Animation", "Skeleton"})
    {
        SCOPED_TRACE(kind);
        TManager* manager = previousSystem->FindManager(TName(kind));
        ASSERT_NE(manager, nullptr);
        EXPECT_STREQ(manager->GetName().asChar(), kind);
        EXPECT_STREQ(manager->implementationName.asChar(), kind);
        EXPECT_EQ(manager->tier, TManager::TierEveryFrame);
        EXPECT_EQ(manager->workerPreference, 1);
        EXPECT_EQ(manager->flags & TManager::FlagSkipIdle, 0);
        void* base = nullptr;
        int32_t count = 0;
        TClassDescription* description = nullptr;
        EXPECT_EQ(manager->GetArray(TNode::TypeId, &base, &count, &description), 1);
        // Neither manager holds nodes, so both calls answer 1 for this type, where a successful
        // load or save below gives 0.
        EXPECT_EQ(manager->SetArray(TNode::TypeId, nullptr, 0), 1);
    }
    EXPECT_EQ(g_AnimationManager, animations);
}

// With two workers both threaded steps run on worker 0, animation first; the
// main step feeds the mapped node the model matrices of the last threaded
// step (the first update runs the steps before its list).
TEST_F(TSkeletonManagerTest, TheThreadedStepsFeedTheNodesThroughTheExchange)
{
    Bones({{-1, TVector(0, 0, 0)}});
    animationList = std::make_unique<TAnimation[]>(1);
    TAnimationData& keys = NewData(10, 1);
    std::vector<TAnimationKey> written;
    // Key n stands at x = n, so the position of the hand tells which key was played.
    for (int frame = 0; frame <= 10; ++frame)
        written.push_back(Key(NoTurn, TVector(static_cast<float>(frame), 0.0f, 0.0f)));
    ASSERT_EQ(LoadKeys(keys, written), 0);
    TAnimation& walk = animationList[0];
    walk.pAnimationData = &keys;
    walk.rate = 1.0f;
    walk.boneMap.SetCount(1);
    walk.boneMap[0] = 0;
    walk.Play(0);
    Skeleton().function.aAnimation[0] = &walk;
    Skeleton().AddAnimationBlend(32, 0);
    TNode hand;
    Skeleton().nodeMap.Insert({0, &hand});
    animations->SetArray(TAnimation::TypeId, animationList.get(), 1);
    skeletons->SetArray(TSkeleton::TypeId, skeleton.get(), 1);

    // The order of these two calls is the order in the worker's list, which puts the animation
    // step ahead of the skeleton step.
    system->AddUpdateManager(animations, 0);
    system->AddUpdateManager(skeletons, 0);
    system->__SetProcessorCount(2, 1);
    ASSERT_EQ(system->Worker(0).list.Count(), 2);
    EXPECT_EQ(system->Worker(0).list[0].manager, animations);
    EXPECT_EQ(system->Worker(0).list[1].manager, skeletons);
    EXPECT_EQ(system->Worker(1).list.Count(), 0);

    for (int frame = 1; frame <= 13; ++frame)
    {
        system->Update(1.0f);
        // Rate 1 and a step of 1 move the animation by one key per update. Update 4 gives x = 4,
        // and updates 11 to 13 stay on the last key, x = 10.
        const float expected = static_cast<float>(frame < 10 ? frame : 10);
        EXPECT_TRUE(Near(At(hand.worldMatrix), TVector(expected, 0, 0))) << frame;
    }
    // One worker runs the steps on the main thread: the threads stop.
    system->__SetProcessorCount(1, 1);
    // The updates went past the last key, which ended the animation.
    EXPECT_EQ(walk.state, TAnimation::StateStopped);
}

// Animations and skeletons travel in cluster images: their pointers come
// back into the loaded arrays, and what only a running program had (key
// views, matrix blocks, load states) is gone.
TEST_F(TSkeletonManagerTest, RecordsTravelInClusterImages)
{
    Bones({{-1, TVector(1, 0, 0)}, {0, TVector(0, 1, 0)}});
    TSkeletonPose& pose = NewPose(2);
    TAnimationData& keys = NewData(1, 1);
    TNode nodes[2];
    nodes[0].name = TName("root");
    nodes[1].name = TName("hand");
    skeleton[0].pNode = &nodes[0];
    skeleton[0].pSkeletonPose = &pose;
    pose.pSkeleton = &skeleton[0];
    TAnimation list[1];
    list[0].pAnimationData = &keys;
    list[0].pSkeleton = &skeleton[0];
    skeleton[0].function.aAnimation[2] = &list[0];
    skeleton[0].nodeMap.Insert({1, &nodes[1]});
    nodeManager->SetArray(TNode::TypeId, nodes, 2);
    animations->SetArray(TAnimationData::TypeId, &keys, 1);
    animations->SetArray(TAnimation::TypeId, list, 1);
    skeletons->SetArray(TSkeletonData::TypeId, data.get(), 1);
    skeletons->SetArray(TSkeletonPose::TypeId, &pose, 1);
    skeletons->SetArray(TSkeleton::TypeId, skeleton.get(), 1);

    // What a running program had when it saved.
    TAnimationKey stale[2] = {};
    // These locals stand for memory that belongs to the running program. Their addresses go into
    // the records before the save and must not come back from the image.
    TMatrix block[8];
    keys.keys.Attach(stale, 2);
    keys.state = TResource::StateLoaded;
    pose.block = pose.frontModel = pose.backModel = block;
    pose.state = TResource::StateLoaded;
    TMemoryStream stream;
    ASSERT_EQ(g_Cluster->__SaveManagers(&stream, {nodeManager, animations, skeletons}), 0);
    // The reset follows the save, so the image was written while the records still held those
    // pointers.
    keys.__ResetRuntime();
    pose.__ResetRuntime();
    // The load works on this copy, which lives until after the unload at the end of the test.
    std::vector<uint8_t> image(stream.GetSize());
    memcpy(image.data(), stream.GetBuffer(0), image.size());
    ASSERT_EQ(g_Cluster->Load(image.data(), image.size(), 0), 0);

    ASSERT_EQ(skeletons->GetSkeletonCount(), 1);
    TSkeleton& loaded = *skeletons->GetSkeleton(0);
    // The loaded skeleton must be a new record, or the pointer checks that follow would prove
    // nothing.
    EXPECT_NE(&loaded, skeleton.get());
    ASSERT_EQ(animations->GetAnimationCount(), 1);
    TAnimation* animation = animations->GetAnimation(0);
    EXPECT_EQ(animation->pSkeleton, &loaded);
    EXPECT_EQ(loaded.function.aAnimation[2], animation);
    EXPECT_EQ(animation->pAnimationData, animations->GetAnimationData(0));
    EXPECT_EQ(animation->pAnimationData->keys.Count(), 0);
    EXPECT_EQ(animation->pAnimationData->state, TResource::StateUnloaded);
    EXPECT_STREQ(loaded.pNode->name.asChar(), "root");
    ASSERT_EQ(loaded.nodeMap.Count(), 1);
    EXPECT_STREQ(loaded.nodeMap[0].value->name.asChar(), "hand");
    EXPECT_EQ(loaded.pSkeletonData->bones[1].parent, 0);
    EXPECT_EQ(loaded.pSkeletonPose->pSkeleton, &loaded);
    EXPECT_FALSE(loaded.pSkeletonPose->HasBlock());
    EXPECT_EQ(loaded.pSkeletonPose->state, TResource::StateUnloaded);
    EXPECT_EQ(skeletons->FindSkeleton(TName("rig")), &loaded);
    EXPECT_EQ(skeletons->FindSkeleton(TName("other")), nullptr);

    // The loaded skeleton poses itself once its pose is requested.
    animation->pAnimationData = nullptr;
    skeletons->UpdateManager(0.0f);
    skeletons->ThreadUpdateManager(0.0f);
    skeletons->UpdateManager(0.0f);
    EXPECT_TRUE(Near(At(loaded.pSkeletonPose->frontModel[1]), TVector(1, 1, 0)));
    loaded.pSkeletonPose->Release();
    g_Cluster->__Unload();
}

} // namespace
