// The game's player classes, handed to the profile manager at static
// start-up (it installs them when it starts). Saved games come with the
// game's saved-game class.
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TGameSettings.h"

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

const bool s_Registered = [] {
    TPlayerProfileManager::RegisterGameClasses(TPlayerProfileManager::GameClassSettings, NewGameSettings);
    TPlayerProfileManager::RegisterGameClasses(TPlayerProfileManager::GameClassProfile, NewGameProfile);
    return true;
}();

} // namespace
