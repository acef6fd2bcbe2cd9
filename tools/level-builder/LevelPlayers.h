#pragma once
// What the level builder keeps of a level's players on foot until the image
// is saved: the 16 records (one per multiplayer player id), the nodes their
// cameras hang on, and the view from above a falling tree.
#include "game/logic/TFPPlayer.h"
#include "tools/level-builder/LevelMachine.h"

#include <memory>
#include <string>

struct TLevelPlayers
{
    static constexpr int Count = 16;
    // The sawing animation's length in frames: the tree falls past 850.
    static constexpr int SawFrames = 900;

    // From the statement.
    std::string file;
    int line = 0;
    float position[3] = {};

    // Made by the builder. The view's camera hangs on the machine's
    // chassis node, a node of its own.
    TLevelMachine view;
    std::unique_ptr<TFPPlayer[]> records;
    int eyeNodes[Count] = {};
};
