#pragma once
// Tutorial 2 played as a user plays it, in the program's own start-up in
// this process (the shipped start-up script, binds and default profile on a
// copy of the shipped data): from the main menu's "New game" to the
// tutorial's plank, the start dialog's OK, then B to latch the feller's
// handbrake, E to grab the tree before its head (the "TreeChopped" notice
// comes) and E to put it down, all as SDL key events, until the level has ended. The script notes what the
// game logic holds on the way and then closes the window.
#include <string>

struct TTutorialTwoRun
{
    int result = -1;
    std::string log;
    // The way in: the "NewGame" window, the level loaded and running in the
    // feller, its head in position before a tree once the level ran.
    bool newGameShown = false;
    bool levelRunning = false;
    int activeMachine = -1;
    bool inPositionAtStart = false;
    // After B: the feller's handbrake latched.
    bool handbrakeLatched = false;
    // After the first E: the tree in the head, kinematic in group 6.
    int fellerStateAfterGrab = -1;
    bool treeHeld = false;
    // The grab felled the tree: the "TreeChopped" notice came over the
    // level (it is not the last tree of a cutting tutorial).
    bool treeChoppedShown = false;
    // After the second E: the level's state (5 once it has ended), the
    // feller's state and the tree count.
    int levelStateAtEnd = -1;
    int fellerStateAtEnd = -1;
    int treeCount = -1;
    // The step the script stopped at, for the failure messages.
    int lastStep = 0;
};

const TTutorialTwoRun& RunTutorialTwo();
