#pragma once
// TLifter (class type 162): the front-loader tractor, machine 3; its vehicle
// is "TractorLifter". A level without a lifter leaves the game logic's
// default record in place, whose initialized is 0.

#include "game/logic/TMachineControls.h"

#include <cstdint>

class TClassDescription;
class TDynamicsJoint;
class TNode;
class TSkeleton;

struct TLifter
{
    static constexpr uint16_t TypeId = 162;

    static TClassDescription& GetDescription();

    int32_t initialized = 0;
    TSkeleton* pLifterSkeleton = nullptr;
    // The grab.
    TDynamicsJoint* joint1 = nullptr;
    TDynamicsJoint* joint2 = nullptr;
    // The arm.
    TDynamicsJoint* pHand = nullptr;
    // Arm angle in degrees, -80 .. 10.
    float rotation = 0.0f;
    TNode* pSpotLight = nullptr;
    // The operator's place.
    TNode* pPlayer = nullptr;
    TNode* pExhaustParticle = nullptr;
    int32_t autocenter = 0;
    // The grab was last opened, or closed.
    int32_t open = 0;
    int32_t close = 0;
    TMachineControls controls;
};
