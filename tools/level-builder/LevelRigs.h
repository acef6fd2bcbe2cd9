#pragma once
// The skeletons and animations of a level's machines and players, in the
// one array per class the skeleton and animation managers hold: each
// statement takes its records here. Made value-initialised in one piece:
// the image holds the unused bytes as zeros.
#include "engine/render/animation/TAnimation.h"
#include "engine/render/animation/TAnimationData.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/render/animation/TSkeletonData.h"
#include "engine/render/animation/TSkeletonPose.h"

struct TLevelRigs
{
    // A machine's skeleton or two, the chip truck's and its factory's three,
    // and one per player on foot.
    static constexpr int SkeletonCapacity = 24;
    static constexpr int SkeletonDataCapacity = 8;
    static constexpr int AnimationCapacity = 28;
    static constexpr int AnimationDataCapacity = 12;

    // The next free records, null when the arrays are full. A skeleton
    // comes with its pose.
    TSkeleton* AddSkeleton(TSkeletonPose** pose);
    TSkeletonData* AddSkeletonData();
    // count records side by side.
    TAnimation* AddAnimations(int count);
    TAnimationData* AddAnimationData(int count);
    // Hands the records in use to the managers.
    void SetArrays() const;

    TSkeletonData skeletonData[SkeletonDataCapacity];
    TSkeletonPose poses[SkeletonCapacity];
    TSkeleton skeletons[SkeletonCapacity];
    TAnimationData animationData[AnimationDataCapacity];
    TAnimation animations[AnimationCapacity];
    int skeletonDataCount;
    int skeletonCount;
    int animationDataCount;
    int animationCount;
};
