#pragma once
// Level 6 started from "New game" as a player starts it (every level opened
// with the console's cheats), played in the program's own start-up in this
// process. The main menu's frame is read before the level; in the level "4"
// takes the sawmill crane, and once its orbit camera has come to rest the
// frame is read with info.crane off, then with it on; Escape then brings the
// main menu back over the level, the crane still the active one and
// info.crane still on, and its frame is read again.
#include <cstdint>
#include <vector>

struct TCraneOverlayRun
{
    int result = -1;
    bool levelRunning = false;
    // The machine taken with "4".
    int activeMachine = -1;
    // Whether the menu, not the game's UI, was on screen at the last read.
    bool menuShownAtLastRead = false;
    // The frames, A8R8G8B8 rows top first, all of one size.
    int width = 0;
    int height = 0;
    std::vector<uint32_t> menuBefore;
    std::vector<uint32_t> craneWithoutOverlay;
    std::vector<uint32_t> craneWithOverlay;
    std::vector<uint32_t> menuAfter;
    int lastStep = 0;
};

const TCraneOverlayRun& RunCraneOverlay();
