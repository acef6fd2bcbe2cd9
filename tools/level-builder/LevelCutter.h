#pragma once
// The records of a level's cutter (machine 0) that the level builder keeps
// until the image is saved: the tractor's vehicle, the cutting tool's
// skeleton with its cut animation, the game logic's cutter record and its
// orbit camera.
#include "engine/render/TAnimation.h"
#include "engine/render/TAnimationData.h"
#include "engine/render/TSkeleton.h"
#include "engine/render/TSkeletonData.h"
#include "engine/render/TSkeletonPose.h"
#include "game/logic/TCutter.h"
#include "game/logic/TOrbitCamera.h"
#include "tools/content/VehicleContent.h"

#include <string>
#include <vector>

class TGameSound;

struct TLevelCutter
{
    // Camera presets an orbit camera holds.
    static constexpr int MaxPresets = TOrbitCamera::MaxTargets;
    // The cut animation's length in frames: the cut ends at frame 460.
    static constexpr int CutFrames = 480;

    // From the statement.
    std::string file;
    int line = 0;
    float position[3] = {};
    // Degrees about the vertical; at 0 the tractor faces -z.
    float yaw = 0.0f;
    std::vector<TVector> presets;
    // The vehicle's eight game sounds, in the engine sound model's order.
    TGameSound* sounds = nullptr;

    // Made by the builder.
    int chassisNode = -1;
    int armNode = -1;
    TVehicleContent vehicle;
    TSkeletonData skeletonData;
    TSkeletonPose pose;
    TSkeleton skeleton;
    TAnimationData animationData;
    TAnimation animation;
    TCutter cutter;
    TOrbitCamera orbit;
};
