#pragma once
// The records of a level's cutter (machine 0) that the level builder keeps
// until the image is saved: besides the machine's own, the cutting tool's
// skeleton with its cut animation and the game logic's cutter record.
#include "engine/render/TAnimation.h"
#include "engine/render/TAnimationData.h"
#include "engine/render/TSkeleton.h"
#include "engine/render/TSkeletonData.h"
#include "engine/render/TSkeletonPose.h"
#include "game/logic/TCutter.h"
#include "tools/level-builder/LevelMachine.h"

struct TLevelCutter : TLevelMachine
{
    // The cut animation's length in frames: the cut ends at frame 460.
    static constexpr int CutFrames = 480;

    // Made by the builder.
    TSkeletonData skeletonData;
    TSkeletonPose pose;
    TSkeleton skeleton;
    TAnimationData animationData;
    TAnimation animation;
    TCutter cutter;
};
