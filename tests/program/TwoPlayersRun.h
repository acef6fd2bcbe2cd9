#pragma once
// Two players on one machine, as two people would play: the program running
// in this process (the shipped start-up script, binds and default profile on
// a copy of the shipped data, driven through SDL events) and a second
// program started beside it (SecondProgram.h), both on loopback with ports
// of the test's choosing (LoopbackPorts.h), in level 2, which has machines
// for both: the puller, the lifter, the truck with its trailer and the truck
// crane on it.
//
// Joining: the second program hosts level 2 from its start-up script; the
// user opens "Join server", picks "Local network", clicks the game's row
// once the list shows it, then "Join". Once the full state has come and the
// user sits in the machine the game gave him, the script notes the player
// list; the user takes the lifter ("5"), opens the console with the key
// left of 1, types Esc, w (held a while) and b there, then t (the chat's
// key), and closes the console again; the script notes the console's line,
// the chat's entry, the menus and the machine's keys, handbrake and place
// on the way. Last the user leaves as a player does: Esc, "MultiPlayer",
// "Disconnect"; the script waits for the host's log to tell of the leave
// and closes the window.
//
// Driving: this program hosts level 2 from the create screen; the second
// program joins it from its start-up script. Once it plays and the players
// have looked around a few seconds (long enough for the resting trailer to
// fall asleep in the joiner's physics, as it does when people play), the
// user takes the truck ("7"), lets its handbrake go (B) and drives it (W)
// for 10 s of game time, lets go, waits until the truck has stood still for
// 5 s, notes where the tractor, the trailer and the truck crane's bodies
// stand, and ends the second program, which saves its game after its main
// loop: what its screen showed last.
#include <cstdint>
#include <string>
#include <vector>

enum class TTwoPlayersPart
{
    Join,
    Drive,
};

// Where a body stood: its node's name and world position.
struct TTwoPlayersPlace
{
    std::string name;
    float at[3] = {};
};

struct TTwoPlayersRun
{
    TTwoPlayersPart part = TTwoPlayersPart::Join;
    int result = -1;
    std::string log;
    std::string secondLog;
    int secondExit = -1;
    // The step the script stopped at, and a program that ended by itself
    // while the script waited on it (which, how, its log's last lines).
    int lastStep = 0;
    std::string programEnded;

    // Joining: the join's end (this program's client state, in the game),
    // the player count and the names the player list showed once the full
    // state had come, and the machine this player took then.
    int joinedState = -1;
    bool joinedInGame = false;
    int players = 0;
    std::vector<std::u16string> listed;
    int machine = -1;

    // The console: it opened; its line after Esc, w, b and t; the chat's
    // entry kept shut (hidden, no text input, empty) while the console was
    // open and after it closed; no menu came; the machine's keys, handbrake
    // and place as before (the largest distance its chassis moved, in
    // metres); the console closed again.
    bool consoleOpened = false;
    std::string consoleLine;
    bool chatShut = false;
    bool chatShutAfter = false;
    bool menuStayedAway = false;
    bool keysKept = false;
    bool handbrakeKept = false;
    float machineMoved = -1.0f;
    bool consoleClosed = false;

    // Leaving: the multiplayer screen's Disconnect took this program out of
    // the game; its log's line about the host's acknowledgement; the host's
    // log once it told of the leave.
    bool left = false;
    int stateAfterLeave = -1;
    std::string hostLogAfterLeave;

    // Driving: the truck taken and driven, the game seconds driven and how
    // far the tractor went; the places of the tractor, the trailer and the
    // truck crane's bodies on the host after the stop; the joiner's saved
    // game.
    int truckMachine = -1;
    float secondsDriven = 0.0f;
    float distanceDriven = 0.0f;
    TTwoPlayersPlace tractor;
    TTwoPlayersPlace trailer;
    // The crane's body tree on the host, depth first from its root, as its
    // saved chunk holds it: the arm body marks the place of its subtree.
    std::vector<TTwoPlayersPlace> craneBodies;
    std::vector<bool> craneArm;
    std::vector<bool> craneDynamic;
    std::string joinerSave;
};

// Runs the part asked for first, once per process: each suite of a part
// runs in a process of its own.
const TTwoPlayersRun& RunTwoPlayers(TTwoPlayersPart part);
