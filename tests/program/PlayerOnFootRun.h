#pragma once
// The player on foot played as a user plays him, in the program's own
// start-up in this process (the shipped start-up script, binds and default
// profile on a copy of the shipped data): a level of the test's own, built
// by the level builder in place of tutorial 1 (game type 0, the cutter
// with a tree 3 metres beside the place its driver steps out at), started
// from the main menu; after the start dialog's OK every frame is a fixed
// step long; "0" puts the player on foot and E saws the tree. The script
// notes what the game logic holds on the way and closes the window once he
// walks again.
#include <string>

struct TPlayerOnFootRun
{
    int result = -1;
    std::string log;
    // The level built and running in the cutter.
    bool levelBuilt = false;
    bool levelRunning = false;
    int startMachine = -1;
    // After "0": on foot, in position before the tree.
    int machineOnFoot = -1;
    bool inPosition = false;
    // What the target search measured then, and the body's up axis's
    // height (1 upright).
    float treeDistance = 0.0f;
    float treeAngle = 0.0f;
    float bodyUp = 0.0f;
    // After E: the saw started; then the view from above the falling tree
    // (its pivot's height over the tree's foot).
    bool sawStarted = false;
    bool viewFromAbove = false;
    float viewHeight = 0.0f;
    // The tree lay, and the seconds from then until he walked again.
    bool treeLying = false;
    bool walkingAgain = false;
    float secondsToWalk = 0.0f;
    // The step the script stopped at, for the failure messages.
    int lastStep = 0;
};

const TPlayerOnFootRun& RunPlayerOnFoot();
