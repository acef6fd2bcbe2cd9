#pragma once
// The records of a level's cutter (machine 0) that the level builder keeps
// until the image is saved: besides the machine's own, the cutting tool's
// skeleton with its cut animation (in the level's rigs) and the game
// logic's cutter record.
#include "game/logic/TCutter.h"
#include "tools/level-builder/LevelMachine.h"

struct TLevelCutter : TLevelMachine
{
    // The cut animation's length in frames: the cut ends at frame 460.
    static constexpr int CutFrames = 480;

    // Made by the builder; its skeleton and animation are the level's
    // rigs'.
    TCutter cutter;
};
