#pragma once
// TGameSettings: the game's part of "game.settings": the hosted game's
// server name and password (32 UTF-16 units each, terminator included), its
// map (a level number) and its maximum players. Files older than patch
// level 6 carry none of them.

#include "qgame/player/PlayerPaths.h"
#include "qgame/player/TPlayerSettings.h"

#include <cstdint>

class TGameSettings : public TPlayerSettings
{
public:
    static constexpr int TextUnits = 32;

    // The server name is "<user>'s server", cut to 31 units.
    TGameSettings();

    // Below patch level 6 nothing is read: 0. Else the 64-byte name, the
    // 64-byte password, the map and the maximum players; 1 at the first
    // short read. A stored text without its terminator is refused.
    int OnLoad(int32_t level, TStream* stream) override;
    int OnSave(TStream* stream) override;

    TPlayerName serverName;
    TPlayerName serverPassword;
    int32_t map = 0;
    int32_t maxPlayers = 0;
};
