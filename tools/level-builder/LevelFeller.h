#pragma once
// The records of a level's feller (machine 6) that the level builder keeps
// until the image is saved: the tracked vehicle, the turret, boom and head
// skeleton with its fork and siren animations, the game logic's feller
// record and its orbit camera.
#include "engine/render/TAnimation.h"
#include "engine/render/TAnimationData.h"
#include "engine/render/TSkeleton.h"
#include "engine/render/TSkeletonData.h"
#include "engine/render/TSkeletonPose.h"
#include "game/logic/TFeller.h"
#include "game/logic/TOrbitCamera.h"
#include "tools/content/VehicleContent.h"

#include <string>
#include <vector>

class TGameSound;

struct TLevelFeller
{
    static constexpr int MaxPresets = TOrbitCamera::MaxTargets;
    // The fork animations' length in frames: the saw cuts from 12 to 37 of
    // the closing.
    static constexpr int ForkFrames = 45;
    static constexpr int SirenFrames = 30;
    // The animations in the skeleton's slots.
    enum
    {
        AnimationOpen,
        AnimationClose,
        AnimationSiren,
        AnimationCount
    };

    // From the statement.
    std::string file;
    int line = 0;
    float position[3] = {};
    // Degrees about the vertical; at 0 the feller faces -z.
    float yaw = 0.0f;
    std::vector<TVector> presets;
    TGameSound* sounds = nullptr;

    // Made by the builder.
    int chassisNode = -1;
    int armNode = -1;
    TVehicleContent vehicle;
    TSkeletonData skeletonData;
    TSkeletonPose pose;
    TSkeleton skeleton;
    TAnimationData animationData[AnimationCount];
    TAnimation animation[AnimationCount];
    TFeller feller;
    TOrbitCamera orbit;
};
