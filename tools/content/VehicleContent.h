#pragma once
// A level's vehicles, built from plain values into the running program's
// vehicle manager: each machine hangs on its node with its bodies, its
// wheel shapes or track wheels, its drive joint, its three light groups
// (lights and their flares) and its driving parameters, whose incline curve
// stays empty. The level's cluster image is then saved from the managers;
// the same values give the same bytes.
//
// A vehicle that needs more than the record stores (16 wheels, 8 front and
// 4 stop or reverse lights or flares, 5 auxiliary bodies, 4 gears), has
// curve points, a zero maximum forward or reverse speed, steer or incline,
// or no node with room for another object is refused.

#include "qgame/vehicles/TDrivingParam.h"
#include "qgame/vehicles/TVehicle.h"
#include "tools/content/ShaderContent.h"

#include <string>
#include <vector>

class TDynamicsBody;
class TDynamicsGeometry;
class TDynamicsJoint;
class TLensFlare;
class TLight;
class TNode;

struct TVehicleWheelSource
{
    TDynamicsGeometry* shape = nullptr;
    // TVehicleWheel::Steered ... RightTrack.
    uint32_t flags = 0;
    float steerFactor = 1.0f;
    float driveFactor = 1.0f;
    float brakeFactor = 1.0f;
};

struct TVehicleSource
{
    std::string name;
    // 0 wheeled, TVehicle::Articulated or TVehicle::Tracked.
    int32_t type = 0;
    int32_t engineType = 10;
    TNode* node = nullptr;
    TDynamicsBody* body = nullptr;
    TDynamicsBody* secondaryBody = nullptr;
    TDynamicsJoint* driveJoint = nullptr;
    std::vector<TDynamicsBody*> auxBodies;
    std::vector<TVehicleWheelSource> wheels;
    std::vector<TLight*> frontLights;
    std::vector<TLensFlare*> frontFlares;
    std::vector<TLight*> stopLights;
    std::vector<TLensFlare*> stopFlares;
    std::vector<TLight*> reverseLights;
    std::vector<TLensFlare*> reverseFlares;
    TDrivingParam drive;
    // Where the values came from, for errors (0: unknown).
    int line = 0;
};

struct TVehicleContent
{
    // The records the manager's array refers to until the image is saved.
    std::vector<TVehicle> vehicles;
};

// Fills the vehicle manager and attaches each vehicle to its node; false
// with the first error, reported against file, and then nothing is built.
bool BuildVehicles(const std::string& file, const std::vector<TVehicleSource>& sources, TVehicleContent& content,
                   TContentError& error);
