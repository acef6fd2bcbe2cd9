#pragma once
// The records of a level's feller (machine 6) that the level builder keeps
// until the image is saved: besides the machine's own, the turret, boom and
// head skeleton with its fork and siren animations and the game logic's
// feller record.
#include "game/logic/TFeller.h"
#include "tools/level-builder/LevelMachine.h"

struct TLevelFeller : TLevelMachine
{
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

    // Made by the builder; its skeleton and animations are the level's
    // rigs'.
    TFeller feller;
};
