#pragma once
// The records of a level's chip truck (machine 8) and of its chip factory
// with the chip machine that the level builder keeps until the image is
// saved: the truck's trailer and hitch, the game logic's chip truck record
// (its skeletons and animations are the level's rigs'), and the places of
// the factory and the machine.
#include "game/logic/TChipTruck.h"
#include "tools/level-builder/LevelMachine.h"

struct TLevelChipTruck : TLevelTrailerMachine
{
    // The lengths, in frames at 30 a second, of the container's lid
    // opening, of the pile growing from empty to full and of the factory's
    // door opening.
    static constexpr int LidFrames = 30;
    static constexpr int PileFrames = 100;
    static constexpr int DoorFrames = 45;

    TChipTruck chipTruck;
};

// The factory's place and its orbit camera are the machine part's; the
// chip machine stands at its own place.
struct TLevelFactory : TLevelMachine
{
    float machine[3] = {};
    // Degrees about the vertical; at 0 the truck parks under the machine
    // heading -z.
    float machineYaw = 0.0f;

    // Made by the builder: the nodes the chip truck's record points at.
    int factoryLocator = -1;
    int smoke = -1;
    int machineLocator = -1;
    int trunkLocator = -1;
    int chipDrop = -1;
    TSkeleton* skeleton = nullptr;
    TAnimation* door = nullptr;
};
