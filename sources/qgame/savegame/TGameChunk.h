#pragma once
// TGameChunk: the chunks a saved game is made of. Each stands on the stream
// under the name value of its fixed text; a reader expects them in the order
// their owners write them, so a chunk's name and place are part of the
// format.

#include "core/system/TName.h"

#include <cstdint>

enum class TGameChunk : int32_t
{
    Game,      // "game": the game logic, the top of a saved game
    Vehicles,  // "vehicles": the vehicle manager, inside "game"
    Vehicle,   // "vehicle": one vehicle, inside "vehicles"
    Tree,      // "tree": one tree, inside "game"
    Trunk,     // "trunk": one log, inside "game"
    Truck,     // "truck": the truck's autopilot
    Lifter,    // "lifter"
    Puller,    // "puller"
    Cutter,    // "cutter"
    ChipTruck, // "chiptruck"
    Feller,    // "feller"
    Player,    // "player": one player record
    Cranes,    // "cranes": the crane manager
    Crane,     // "crane": one crane, inside "cranes"
    Count,
};

// The chunk's text ("game", "vehicles" ...).
const char* GameChunkText(TGameChunk chunk);
// The chunk's marker: the name of its text, interned so that log lines can
// print it.
TName GameChunkName(TGameChunk chunk);
// Interns every chunk's text, so that a marker read in place of another
// prints by name.
void InternGameChunkNames();
