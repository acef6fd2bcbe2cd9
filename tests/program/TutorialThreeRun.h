#pragma once
// Tutorial 3 played as a user plays it, in the program's own start-up in
// this process (the shipped start-up script, binds and default profile on a
// copy of the shipped data), every frame a fixed step long for the game:
// from the main menu's "New game" to the tutorial's plank and the start
// dialog's OK, then in the puller E closes the jaws around the lying tree's
// foot, K locks them, B lets the handbrake go and S, held, reverses until
// the tree's top reaches the sawmill's entrance and the level ends, all as
// SDL key events. The script notes what the game logic holds on the way and
// then closes the window.
#include <string>

struct TTutorialThreeRun
{
    int result = -1;
    std::string log;
    // The level loaded and running in the puller.
    int levelCode = -1;
    bool levelRunning = false;
    int activeMachine = -1;
    // After E: the jaws closed; after K: the lock on, its node shown.
    bool jawsClosed = false;
    bool locked = false;
    // While S was held with the lock on: how far the tractor and the lying
    // tree's nearer end to the sawmill's entrance moved toward the entrance,
    // and whether the lock held the whole way.
    float tractorMoved = 0.0f;
    float treeMoved = 0.0f;
    bool lockHeld = true;
    // The level's end: its state, the tree count, and the logs the
    // delivery gave the sawmill (still queued, or already let out).
    int levelStateAtEnd = -1;
    int treeCount = -1;
    int logsFromDelivery = -1;
    // The step the script stopped at, for the failure messages.
    int lastStep = 0;
};

const TTutorialThreeRun& RunTutorialThree();
