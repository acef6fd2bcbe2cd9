// The game's player classes, handed to the profile manager and the
// leaderboard at static start-up (they install them when they start).
#include "game/logic/TFernhollowLeaderboardItem.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TFernhollowSavedGame.h"
#include "game/logic/TGameSettings.h"

#include "qgame/player/TLeaderboard.h"
#include "qgame/player/TPlayerProfileManager.h"

namespace {

TPlayerContainer* NewGameSettings()
{
    return new TGameSettings;
}

TPlayerContainer* NewGameProfile()
{
    return new TFernhollowPlayerProfile;
}

TPlayerContainer* NewSavedGame()
{
    return new TFernhollowSavedGame;
}

TLeaderboardItem* NewLeaderboardItem()
{
    return new TFernhollowLeaderboardItem;
}

const bool s_Registered = [] {
    TPlayerProfileManager::RegisterGameClasses(TPlayerProfileManager::GameClassSettings, NewGameSettings);
    TPlayerProfileManager::RegisterGameClasses(TPlayerProfileManager::GameClassProfile, NewGameProfile);
    TPlayerProfileManager::RegisterGameClasses(TPlayerProfileManager::GameClassSavedGame, NewSavedGame);
    TLeaderboard::RegisterItemFactory(NewLeaderboardItem);
    return true;
}();

} // namespace
