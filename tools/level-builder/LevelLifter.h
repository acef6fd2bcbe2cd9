#pragma once
// The records of a level's lifter (machine 3) that the level builder keeps
// until the image is saved: besides the machine's own, the game logic's
// lifter record.
#include "game/logic/TLifter.h"
#include "tools/level-builder/LevelMachine.h"

struct TLevelLifter : TLevelMachine
{
    TLifter lifter;
};
