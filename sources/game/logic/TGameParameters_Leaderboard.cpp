// A completed level's result handed to the leaderboard.
#include "game/logic/TFernhollowLeaderboardItem.h"
#include "game/logic/TGameParameters.h"
#include "game/logic/TGameState.h"

#include "core/system/TSystemLog.h"
#include "qgame/player/TLeaderboard.h"

namespace {

// Codes above this are the tutorials, which are not ranked.
constexpr int32_t LastRankedLevel = 20;

} // namespace

int TGameParameters::UpdateLeaderboard() const
{
    const TGameState& game = TGameState::Program();
    if (!game.inGame || !game.currentProfile)
        return 1;
    if (game.levelCode > LastRankedLevel)
        return 0;
    auto* item = new TFernhollowLeaderboardItem(game.currentProfile, gametype, elapsedtime, logcount, treecount);
    // The bonus levels' negative codes name no list: the board refuses them.
    const int32_t list = game.levelCode - 1;
    const int result = g_Leaderboard ? g_Leaderboard->AddItem(list, item) : 2;
    if (result == 0)
        return 0;
    LOG_ERROR("TGameParameters::UpdateLeaderboard(): error: ", "Score not recorded in leaderboard.");
    // A board whose save failed has taken the item all the same.
    const bool taken = result == 1 && list >= 0;
    if (!taken)
        delete item;
    return 0;
}
