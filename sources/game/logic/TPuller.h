#pragma once
// TPuller (class type 163): the rope-and-jaws tractor that drags lying
// trees, machine 1; its vehicle is "TruckPuller". A level without a puller
// leaves the game logic's default record in place, whose initialized is 0.

#include "game/logic/TMachineControls.h"

#include <cstdint>

class TClassDescription;
class TDynamicsJoint;
class TNode;

struct TPuller
{
    static constexpr uint16_t TypeId = 163;

    static TClassDescription& GetDescription();

    int32_t initialized = 0;
    // Its drive position winds the arm.
    TDynamicsJoint* pRopeJoint = nullptr;
    // The jaws.
    TDynamicsJoint* joint1 = nullptr;
    TDynamicsJoint* joint2 = nullptr;
    // Rope drive position, -0.8 .. 0.15.
    float driveposition = 0.0f;
    TNode* pSpotLight = nullptr;
    // The operator's place.
    TNode* pPlayer = nullptr;
    // Carries the lock's fixed joint; shown means locked.
    TNode* pLockJointNode = nullptr;
    int32_t jointlocked = 0;
    TNode* pExhaustParticle = nullptr;
    int32_t autocenter = 0;
    // The jaws were last opened, or closed.
    int32_t open = 0;
    int32_t close = 0;
    TMachineControls controls;
};
