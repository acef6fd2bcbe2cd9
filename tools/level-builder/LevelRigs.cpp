/*
 * Hands out skeleton and animation records from arrays of fixed size and at the end passes the
 * used front of each array to its manager. The counters only grow and no record is taken back, so
 * a pointer handed out stays good as long as the TLevelRigs object lives.
 */
#include "tools/level-builder/LevelRigs.h"

#include "engine/render/animation/TAnimationManager.h"
#include "engine/render/animation/TSkeletonManager.h"

TSkeleton* TLevelRigs::AddSkeleton(TSkeletonPose** pose)
{
    // On null the pose pointer is left as it was and no slot is used up.
    if (skeletonCount == SkeletonCapacity)
        return nullptr;
    *pose = &poses[skeletonCount];
    return &skeletons[skeletonCount++];
}

TSkeletonData* TLevelRigs::AddSkeletonData()
{
    return skeletonDataCount < SkeletonDataCapacity ? &skeletonData[skeletonDataCount++] : nullptr;
}

TAnimation* TLevelRigs::AddAnimations(int count)
{
    // A run that does not fit takes nothing: with 27 of 28 in use, a call for 2 returns null, and
    // a call for 1 still succeeds.
    if (animationCount + count > AnimationCapacity)
        return nullptr;
    TAnimation* first = &animations[animationCount];
    animationCount += count;
    return first;
}

TAnimationData* TLevelRigs::AddAnimationData(int count)
{
    if (animationDataCount + count > AnimationDataCapacity)
        return nullptr;
    TAnimationData* first = &animationData[animationDataCount];
    animationDataCount += count;
    return first;
}

void TLevelRigs::SetArrays() const
{
    // The managers hold the arrays; nothing of them changes here.
    auto* rigs = const_cast<TLevelRigs*>(this);
    if (skeletonCount > 0)
    {
        g_SkeletonManager->SetArray(TSkeletonPose::TypeId, rigs->poses, skeletonCount);
        g_SkeletonManager->SetArray(TSkeleton::TypeId, rigs->skeletons, skeletonCount);
    }
    if (skeletonDataCount > 0)
        g_SkeletonManager->SetArray(TSkeletonData::TypeId, rigs->skeletonData, skeletonDataCount);
    if (animationDataCount > 0)
        g_AnimationManager->SetArray(TAnimationData::TypeId, rigs->animationData, animationDataCount);
    if (animationCount > 0)
        g_AnimationManager->SetArray(TAnimation::TypeId, rigs->animations, animationCount);
}
