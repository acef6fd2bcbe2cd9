#pragma once
// Level 6 started from "New game" (every level opened with the console's
// cheats), played in the program's own start-up in this process with a
// fixed step for the game. Each crane in turn, the sawmill crane ("4") and
// the truck crane on the trailer ("6"), turns with A and reaches out with W
// held for two seconds, then lowers its grapple with F held until the hoist
// has let out LowerBy of rope, then rests: once the grapple has stopped
// swinging, where it hangs against the jib's tip is noted.
#include <string>

struct TCraneHangRun
{
    // Rope let out by F before the grapple is left to settle (m).
    static constexpr float LowerBy = 2.5f;

    int result = -1;
    std::string log;
    bool levelRunning = false;
    // Per crane, sawmill crane first: the machine taken, the hoist's value
    // at rest, and where the grapple came to rest against the arm body at
    // the jib's tip: its horizontal distance and how far under it (m).
    int machine[2] = {-1, -1};
    // The slewing angle after A (degrees).
    float turned[2] = {};
    float springval[2] = {};
    float aside[2] = {-1.0f, -1.0f};
    float below[2] = {};
    int lastStep = 0;
};

const TCraneHangRun& RunCraneHang();
