#pragma once
// What the level builder keeps of a machine on wheels until the image is
// saved: its statement's place, the tractor's vehicle source, and the
// indices of its vehicle and its orbit camera among the level's.
#include "game/logic/TOrbitCamera.h"
#include "tools/content/VehicleContent.h"

#include <string>
#include <vector>

class TGameSound;

// The level's orbit cameras, one a machine at most. Made value-initialised
// in one piece: the image holds their padding as zeros.
struct TLevelOrbits
{
    static constexpr int Capacity = 9;
    TOrbitCamera cameras[Capacity];
};

struct TLevelMachine
{
    // Camera presets an orbit camera holds.
    static constexpr int MaxPresets = TOrbitCamera::MaxTargets;

    // From the statement.
    std::string file;
    int line = 0;
    float position[3] = {};
    // Degrees about the vertical; at 0 the tractor faces -z.
    float yaw = 0.0f;
    std::vector<TVector> presets;
    // The vehicle's eight game sounds, in the engine sound model's order.
    TGameSound* sounds = nullptr;

    // Made by the builder: the tractor's vehicle is built with the
    // level's others, from the source, at vehicleIndex of their array.
    int chassisNode = -1;
    int armNode = -1;
    int orbitIndex = -1;
    TVehicleSource source;
    int vehicleIndex = -1;
};
