#pragma once
// The records of a level's log truck (machine 5) that the level builder
// keeps until the image is saved: besides the machine's own, its trailer
// and hitch, its two paths and the game logic's truck record.
#include "core/math/TCurve.h"
#include "game/logic/TTruckAutopilot.h"
#include "tools/level-builder/LevelMachine.h"

#include <vector>

struct TLevelTruck : TLevelTrailerMachine
{
    // From the statement: each path's points, y over the ground.
    std::vector<TVector> path1;
    std::vector<TVector> path2;

    // Made by the builder: the paths' nodes, each carrying its curve as
    // its user data.
    int path1Node = -1;
    int path2Node = -1;
    TCurve curve1{};
    TCurve curve2{};
    TTruckAutopilot truck;
};
