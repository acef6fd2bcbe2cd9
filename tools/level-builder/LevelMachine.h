#pragma once
// The parts every machine of a level is made of: placements in the
// machine's frame, the orbit camera's presets, the particle emitters of
// saw chips and exhaust, and the body's words that name this process's
// records; and what the level builder keeps of each machine until the
// image is saved.
#include "core/math/TMatrix.h"
#include "core/math/TVector.h"
#include "game/logic/TOrbitCamera.h"
#include "tools/content/VehicleContent.h"

#include <string>
#include <vector>

class TDynamicsBody;
class TNxDynamicsJoint;
class TGameSound;
class TParticleEmitterData;
class TSkeleton;
class TSkeletonData;
class TSkeletonPose;
class TAnimationData;
class TNode;
struct TAnimation;

namespace LevelMachine {

TMatrix At(float x, float y, float z);
// Turned half round the vertical: what faced +z faces -z.
TMatrix TurnedAt(float x, float y, float z);
// Turned about x by the degrees, at the place.
TMatrix RotatedXAt(float degrees, float x, float y, float z);

// "x,y,z x,y,z ...": false on a word that is not three numbers.
bool ParsePresets(const std::string& text, std::vector<TVector>& presets);

// The emitter data of the name with the texture: saw chips, or exhaust.
TParticleEmitterData* MakeEmitter(const char* name, const char* texture, bool chips);

// A shape description starts with its class's interface word, and a wheel's
// tire functions carry one each; the body's and shapes' tags name the
// records: addresses of this process, which every load puts back. The
// image holds zeros in their place.
void ClearAddresses(TDynamicsBody& body);
// A joint's descriptor holds the SDK's actors and the record's own address
// once the SDK joint is made: the image holds zeros in their place.
void ClearJointAddresses(TNxDynamicsJoint& joint);

// A grab's two hinges sprung towards their targets: the first towards
// target, the second towards -target.
void SpringHinges(TNxDynamicsJoint& first, TNxDynamicsJoint& second, float spring, float damper, float target);

// The image holds a skeleton's node map and bone keys whole, their unused
// slots and the gaps in their pairs included: zeroes them, so that the same
// source gives the same bytes. After the last insert.
void ClearUnusedSlots(TSkeleton& skeleton);

// A skeleton of a root and one bone on its node, the bone driving the moved
// node, and its one animation of the two tracks.
struct TTwoBoneRig
{
    TSkeleton* skeleton;
    TSkeletonPose* pose;
    TSkeletonData* skeletonData;
    TAnimation* animation;
    TAnimationData* animationData;
    TNode* node;
    TNode* moved;
};
// Ties the rig's records together: the animation the skeleton's current
// one in one layer entry (32, 0), at the rate in frames a second, at time 0
// and stopped. After the skeleton's data is filled.
void WireTwoBoneRig(const TTwoBoneRig& rig, float rate);

} // namespace LevelMachine

// The level's orbit cameras, one a machine at most and the view over a
// felled tree. Made value-initialised in one piece: the image holds their
// padding as zeros.
struct TLevelOrbits
{
    static constexpr int Capacity = 10;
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
    // Degrees about the vertical; at 0 the machine faces -z.
    float yaw = 0.0f;
    std::vector<TVector> presets;
    // The orbit camera's pivot over the machine's node (m): the point the
    // camera turns about and looks at.
    float pivotHeight = 1.2f;
    // The vehicle's eight game sounds, in the engine sound model's order.
    TGameSound* sounds = nullptr;

    // Made by the builder: the machine's vehicle is built with the level's
    // others, from the source, at vehicleIndex of their array; a parked
    // one starts with its handbrake latched.
    int chassisNode = -1;
    int armNode = -1;
    int orbitIndex = -1;
    TVehicleSource source;
    int vehicleIndex = -1;
    bool parked = true;
};

// A machine pulling a trailer on a root node of its own, hitched behind
// the tractor.
struct TLevelTrailerMachine : TLevelMachine
{
    // The bed's top over the trailer's node, its half width and half
    // length; the node stands at the bed's middle.
    static constexpr float BedTop = 0.53f;
    static constexpr float BedHalfWidth = 1.1f;
    static constexpr float BedHalfLength = 3.0f;

    // Made by the builder.
    TDynamicsBody* trailer = nullptr;
    TNxDynamicsJoint* hitch = nullptr;
    int trailerNode = -1;
};
