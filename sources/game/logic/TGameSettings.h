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

    // The server name is the user's default server name.
    TGameSettings();

    // "<user>'s server", the user's name cut so that the whole text keeps
    // to 31 units.
    static TPlayerName DefaultServerName(const char16_t* user);

    // Below patch level 6 nothing is read: 0. Else the 64-byte name, the
    // 64-byte password, the map and the maximum players, taken only when
    // all were read: 1 at a short read, and 1 with an error line for a
    // stored text without its terminator (a damaged file), the values kept.
    int OnLoad(int32_t level, TStream* stream) override;
    int OnSave(TStream* stream) override;

    TPlayerName serverName;
    TPlayerName serverPassword;
    int32_t map = 0;
    int32_t maxPlayers = 0;
};
