#pragma once
// A LAN game between the program running in this process (the shipped
// start-up script, binds and default profile on a copy of the shipped data,
// driven through SDL events) and a second program started beside it
// (SecondProgram.h), both on loopback with ports of the test's choosing.
// Hosting: the user opens "MultiPlayer", then "Create server", and creates
// the game with the screen's defaults (the local network, the first level);
// once its level has loaded, the second program joins it from its start-up
// script ("network.join"). Joining: the second program hosts from its
// start-up script ("network.create" over a loaded level); the user opens
// "Join server", picks "Local network", clicks the game's row once the list
// shows it, then "Join", and the level comes. The script notes what the
// two programs hold on the way and then closes the window.
// Hosting goes on once the second program plays: a raw peer joins (a
// client of the test's own on loopback), plays, and asks for the full
// state; a third program starts and joins. The host's player gives up
// the cutter; the peer takes it and moves it with records the cutter's own
// writer made of it standing elsewhere, until the host's cutter stands
// there. The second program is then killed outright; once the host has let
// its slot go, the next joiner gets that slot. The third program ends as
// the desktop ends it and saves its game after its main loop, and so does
// the host once its window has closed.
#include <cstdint>
#include <string>

enum class TMultiPlayerPart
{
    Host,
    Join,
    HostFreeMachine,
};

struct TMultiPlayerRun
{
    // The part that ran: the first one asked for in the process.
    TMultiPlayerPart part = TMultiPlayerPart::Host;
    int result = -1;
    std::string log;
    // The second program's log and exit code.
    std::string secondLog;
    int secondExit = -1;

    // Hosting: the create screen came and its click started the level,
    // which loaded with the game hosted here.
    bool createShown = false;
    int hostedLevel = -1;
    int hostState = -1;
    // The host's player count once the second program had joined.
    int players = 0;
    // The machines as the host saw them once the second program had taken
    // one or said it found none: the host's player's, and the one whose
    // record the second program holds (-1: none).
    int hostMachine = -1;
    int secondMachine = -1;
    // Hosting level 2: how many of the two lines the host's player typed in
    // one frame the second program heard, and the chat's entry, emptied,
    // kept the input afterwards.
    int chatLinesHeard = 0;
    bool chatEntryKept = false;
    // The raw peer's slot, and whether it got the cutter (its sync index).
    int peerSlot = -1;
    int cutterIndex = -1;
    bool cutterTaken = false;
    // The cutter's chassis, by its world translation: where it stood, where
    // the peer's records put it, and the host's chassis came there.
    float cutterBefore[3] = {};
    float cutterTarget[3] = {};
    // The name (its value) of the cutter's vehicle, as saved games hold it.
    uint32_t cutterVehicle = 0;
    bool cutterMoved = false;
    // The second program heard of both later players; the third played.
    bool secondHeardOfBoth = false;
    bool thirdPlayed = false;
    // The host noticed the killed program's connection gone, and the slot
    // the next joiner got.
    bool lostNoticed = false;
    int nextSlot = -1;
    // The third program's log and exit code, and the games both saved: the
    // third's after its main loop, the host's after its window closed.
    std::string thirdLog;
    int thirdExit = -1;
    std::string thirdSave;
    std::string hostSave;

    // Joining: the LAN list's row of the second program's game: its name,
    // players and the count of rows; the row selected by the click.
    int listedCount = 0;
    std::u16string listedName;
    int listedPlayers = 0;
    int selectedRow = -1;
    // The join's end: this program's client state, in the game, and the
    // dialogs still shown.
    int joinedState = -1;
    bool joinedInGame = false;
    int dialogsAfterJoin = -1;

    // The step the script stopped at, for the failure messages.
    int lastStep = 0;
    // A program the script waited on that ended by itself, which ended the
    // run at that step: which one, how, and its log's last lines; empty
    // while none did.
    std::string programEnded;
};

// Runs the part asked for first, once per process: each test of a part
// runs in a process of its own.
const TMultiPlayerRun& RunMultiPlayer(TMultiPlayerPart part);
