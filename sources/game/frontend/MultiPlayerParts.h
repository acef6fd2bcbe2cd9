#pragma once
// What the multiplayer screens share: the player's game settings and the
// length of a game's texts (server name, password, filter).
#include "game/logic/TGameSettings.h"
#include "qgame/player/TPlayerProfileManager.h"

namespace MultiPlayerParts {

constexpr int GameTextLength = 31;

inline TGameSettings* GameSettings()
{
    TPlayerSettings* settings = g_PlayerProfileManager ? g_PlayerProfileManager->GetSettings() : nullptr;
    return dynamic_cast<TGameSettings*>(settings);
}

} // namespace MultiPlayerParts
