#pragma once
// The records of a level's puller (machine 1) that the level builder keeps
// until the image is saved: besides the machine's own, the game logic's
// puller record.
#include "game/logic/TPuller.h"
#include "tools/level-builder/LevelMachine.h"

class TNxDynamicsJoint;

struct TLevelPuller : TLevelMachine
{
    TPuller puller;
    // The lock's fixed joint.
    TNxDynamicsJoint* lock = nullptr;
};
