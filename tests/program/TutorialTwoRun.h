#pragma once
// Tutorial 2 played as a newcomer plays it, in the program's own start-up in
// this process (the shipped start-up script, binds and default profile on a
// copy of the shipped data): from the main menu's "New game" to the
// tutorial's plank and the start dialog's OK, then in the feller the keys
// the tutorial's pages name, page by page (TutorialPagePlay.h), until the
// level has ended and its dialog is up. The script notes what the game
// logic holds on the way and then closes the window.
#include "TutorialPagePlay.h"

#include <string>
#include <vector>

struct TTutorialTwoRun
{
    int result = -1;
    std::string log;
    // The way in: the level running in the feller, its head in position
    // before a tree once the level ran.
    bool newGameShown = false;
    bool levelRunning = false;
    int activeMachine = -1;
    bool inPositionAtStart = false;
    // The pages played, with the keys each named.
    std::vector<TPlayedPage> pages;
    // The feller's handbrake was latched.
    bool handbrakeLatched = false;
    // While the tree stood in the head: the feller's state and the tree
    // kinematic in group 6.
    int fellerStateAfterGrab = -1;
    bool treeHeld = false;
    // The grab felled the tree: the "TreeChopped" notice came over the
    // level (it is not the last tree of a cutting tutorial).
    bool treeChoppedShown = false;
    // The level's end: its state (5 once it has ended), the dialog on top
    // and its title as shown, the feller's state and the tree count.
    int levelStateAtEnd = -1;
    std::string dialogAtEnd;
    std::string dialogTitleAtEnd;
    int fellerStateAtEnd = -1;
    int treeCount = -1;
    // The step the script stopped at, for the failure messages.
    int lastStep = 0;
};

const TTutorialTwoRun& RunTutorialTwo();
