#pragma once
// Tutorial 1 started as the menu's new game starts it, in the program's own
// start-up in this process, once for all the tests of this binary that look
// at it: the shipped start-up script on a copy of the shipped data. Its
// "Test" manager makes the profile "Ann" through the profile manager, puts
// menus of its own that record their calls in the front end's place, calls
// StartLevel for tutorial 1 and notes, update by update, what the game
// logic, the cameras and the sound player hold. Then it saves and loads a
// game state in the running level, starts a cut, saves the level mid-cut
// through Ann's profile and joins it again, and sends the window to the
// background and closes it there.
#include <cstdint>
#include <string>
#include <vector>

// What the level holds at one moment.
struct TTutorialOneSnapshot
{
    // The parameters' 44-byte summary.
    std::string summary;
    float timeofday = -1.0f;
    int activeMachine = -1;
    // The vehicle manager's active vehicle is the cutter's.
    bool cutterVehicleActive = false;
    // The cutter and the tree it cuts.
    int fallingtree = -1;
    bool cutting = false;
    float animationTime = -1.0f;
    int tree = -1;
    int treeCutted = -1;
    int treeDead = -1;
    int treeBodyEnabled = -1;
};

struct TTutorialOneRun
{
    int result = -1;
    std::string log;
    // Right after StartLevel: the resource manager's pending repository and
    // whether a level was already there (its cutter's orbit camera).
    std::string pendingName;
    bool levelBeforeUpdate = true;
    // At the next update: the repository loaded and nothing pending.
    bool loadedAtNextUpdate = false;
    std::string pendingAfterUpdate = "?";
    // The games-started count in Ann's saved profile file before StartLevel
    // and after the load, and the machine then controlled.
    int storedGamesStartedBefore = -1;
    int storedGamesStartedAfter = -1;
    int activeMachine = -1;
    // The cutter as the switch left it: its orbit camera the main camera,
    // its spotlight, player node and exhaust enabled, and the sound
    // player's cutter engine loop on the chassis node.
    bool orbitCameraIsMain = false;
    bool spotLightOn = false;
    bool playerOn = false;
    bool exhaustOn = false;
    std::string engineLoopNode;
    std::string chassisNode;
    // The update after the load (the load's own being 1) in which the
    // level start dialog for 21 was first asked; 0 when never; and how many
    // times it was asked up to the close.
    int startDialogUpdate = 0;
    int startDialogCalls = 0;

    // The cut started by "action" in position with the handbrake latched.
    bool cutStarted = false;
    // Mid-cut, just before SaveGame, and the saved game's file.
    TTutorialOneSnapshot beforeSave;
    bool saved = false;
    std::string savedFile;
    // After JoinLevel of that saved game: the update that loaded it.
    TTutorialOneSnapshot afterJoin;
    int loadFailedCalls = -1;
    // A game state saved in the running level, the summary and the vehicle
    // changed, and the state loaded.
    int stateSaveResult = -1;
    int stateLoadResult = -1;
    TTutorialOneSnapshot beforeStateSave;
    TTutorialOneSnapshot afterStateLoad;
};

const TTutorialOneRun& RunTutorialOne();
