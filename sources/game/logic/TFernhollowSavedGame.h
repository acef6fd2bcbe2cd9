#pragma once
// TFernhollowSavedGame: the game's saved game, "<profile folder>/<id>.save".
// Behind the owner's uid it stores the level code, the 44-byte summary of
// the game's parameters that the saved-games list shows, then the running
// level as one "game" chunk. Only files of patch level 6 are understood. A
// save or load answers 1 when any part of it failed, the chunk included, so
// that a cut-short file is never reported as saved nor a half-read level
// played on.

#include "game/logic/TGameParameters.h"
#include "qgame/player/TPlayerSavedGame.h"

#include <cstdint>

class TFernhollowSavedGame : public TPlayerSavedGame
{
public:
    // The only patch level whose saved games are read.
    static constexpr int32_t PatchLevel = 6;

    // The level code and the summary; 1 for another patch level or a
    // missing level code, 0 also when the summary is short.
    int OnPreLoad(int32_t level, TStream* stream) override;
    // The current level code, the game's summary and its "game" chunk.
    int OnSave(TStream* stream) override;
    // The level code (dropped), the summary, which the game's parameters
    // take, and the "game" chunk read into the level that is loaded.
    int OnLoad(int32_t level, TStream* stream) override;

    int32_t levelCode = 0;
    // The saved level's summary values; the rest keep construction values.
    TGameParameters parameters;
};
