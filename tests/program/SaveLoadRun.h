#pragma once
// Saving and loading played as a user plays them, in the program's own
// start-up in this process (the shipped start-up script, binds and default
// profile on a copy of the shipped data): tutorial 2 started from "New
// game", its start dialog closed, the log counter set, then Esc, "Profiles",
// "Save the game"; with the counter cleared, Esc, "Profiles", "Load a game",
// the saved game's row and "Load". Then the program starts a second time in
// this process on the same folder, where "Continue" offers that save. The
// script notes what the menus and the game logic hold on the way.
#include <string>

struct TSaveLoadRun
{
    int result = -1;
    std::string log;
    int lastStep = 0;

    // "Save the game" lit over the running level.
    bool saveEnabled = false;
    // Right after the click: no dialog open, the menu hidden, time running
    // again, one saved game in the profile's folder.
    int dialogsAfterSave = -1;
    bool menuHiddenAfterSave = false;
    float timeScaleAfterSave = 0.0f;
    int savedGameFiles = -1;
    // "Load a game" lists the header and the saved game.
    int listedRows = -1;
    // The loaded level: its code and the counter the save held.
    int loadedLevel = 0;
    int loadedLogCount = -1;

    // The second start: its result and its own log lines, and "Continue"
    // lit on its main menu.
    int secondResult = -1;
    std::string secondLog;
    bool continueEnabled = false;
};

const TSaveLoadRun& RunSaveLoad();
