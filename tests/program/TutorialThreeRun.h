#pragma once
// Tutorial 3 played as a newcomer plays it, in the program's own start-up in
// this process (the shipped start-up script, binds and default profile on a
// copy of the shipped data), every frame a fixed step long for the game:
// from the main menu's "New game" to the tutorial's plank and the start
// dialog's OK, then in the puller the keys the tutorial's pages name, page
// by page (TutorialPagePlay.h), until the level has ended and its dialog is
// up. The script notes what the game logic holds on the way and then closes
// the window.
#include "TutorialPagePlay.h"

#include <string>
#include <vector>

struct TTutorialThreeRun
{
    int result = -1;
    std::string log;
    // The level loaded and running in the puller.
    int levelCode = -1;
    bool levelRunning = false;
    int activeMachine = -1;
    // The pages played, with the keys each named.
    std::vector<TPlayedPage> pages;
    // The jaws closed; the lock on, its node shown.
    bool jawsClosed = false;
    bool locked = false;
    // While S was held with the lock on: how far the tractor and the lying
    // tree's nearer end to the sawmill's entrance moved toward the entrance,
    // and whether the lock held the whole way.
    float tractorMoved = 0.0f;
    float treeMoved = 0.0f;
    bool lockHeld = true;
    // The most the tractor's heading turned from where it pointed, in
    // degrees, with no steering key down.
    float tractorTurn = 0.0f;
    // The level's end: its state, the dialog on top and its title as shown,
    // the tree count, and the logs the delivery gave the sawmill (still
    // queued, or already let out).
    int levelStateAtEnd = -1;
    std::string dialogAtEnd;
    std::string dialogTitleAtEnd;
    int treeCount = -1;
    int logsFromDelivery = -1;
    // The step the script stopped at, for the failure messages.
    int lastStep = 0;
};

const TTutorialThreeRun& RunTutorialThree();
