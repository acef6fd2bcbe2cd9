#pragma once
// Level 6 started from "New game" as a player starts it (every level opened
// with the console's cheats, as a fresh profile has reached none), played in
// the program's own start-up in this process. Once the level runs, "4"
// takes the sawmill crane; once its orbit camera has come to rest the frame
// is read back, then read again with the crane hidden: the pixels the crane
// covers are those that differ. Where the jib's tip and the grapple stand on
// the screen is noted with the first read.
#include <cstdint>
#include <string>
#include <vector>

struct TCraneViewRun
{
    int result = -1;
    std::string log;
    bool levelRunning = false;
    // The machine taken with "4", and the orbit camera's name then.
    int activeMachine = -1;
    std::string cameraName;
    // The frames with the crane and without it, A8R8G8B8 rows top first.
    int width = 0;
    int height = 0;
    std::vector<uint32_t> frame;
    std::vector<uint32_t> frameWithoutCrane;
    // Where the camera put the boom's top (the jib's root, the crane's
    // highest point), the jib's tip and the grapple when the frame was read:
    // pixels of the window, y down; depth 1 or more when behind the camera.
    float boomTopOnScreen[3] = {-1.0f, -1.0f, -1.0f};
    float tipOnScreen[3] = {-1.0f, -1.0f, -1.0f};
    float grappleOnScreen[3] = {-1.0f, -1.0f, -1.0f};
    int lastStep = 0;
};

const TCraneViewRun& RunCraneView();
