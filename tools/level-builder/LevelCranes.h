#pragma once
// The records of a level's cranes that the level builder keeps until the
// image is saved: the crane manager's array (at most the sawmill crane and
// the truck crane, in statement order) and what each crane's statement
// gave.
#include "game/logic/TCrane.h"
#include "tools/level-builder/LevelMachine.h"

#include <string>

struct TLevelCranes
{
    static constexpr int Capacity = 2;

    struct TPlace : TLevelMachine
    {
        std::string name;
        // The truck crane stands on the truck's trailer.
        bool onTruck = false;
        // Machine 2 or 4.
        int machine = 0;
        // The crane's root node, which carries its skeleton.
        int rootNode = -1;
    };

    TPlace places[Capacity];
    TCrane cranes[Capacity];
    int count = 0;
};
