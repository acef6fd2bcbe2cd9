// The game's player classes, handed to the profile manager and the
// leaderboard at static start-up (they install them when they start). Saved
// games come with the game's saved-game class.
#include "game/logic/TFernhollowLeaderboardItem.h"
#include "game/logic/TFernhollowPlayerProfile.h"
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

TLeaderboardItem* NewLeaderboardItem()
{
    return new TFernhollowLeaderboardItem;
}

const bool s_Registered = [] {
    TPlayerProfileManager::RegisterGameClasses(TPlayerProfileManager::GameClassSettings, NewGameSettings);
    TPlayerProfileManager::RegisterGameClasses(TPlayerProfileManager::GameClassProfile, NewGameProfile);
    TLeaderboard::RegisterItemFactory(NewLeaderboardItem);
    return true;
}();

} // namespace
