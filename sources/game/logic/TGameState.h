#pragma once
// TGameState: the program's one game state, which the game logic manager
// keeps: the request it is to carry out next, whether a level is being
// played, the current level's code and the profile that plays it.

#include <cstdint>

class TPlayerProfile;
class TPlayerSavedGame;

struct TGameState
{
    enum TRequest
    {
        RequestNone = 0,
        RequestLeave = 1,
        RequestStartLevel = 2,
        RequestLoadSavedGame = 3,
    };

    int32_t pendingRequest = RequestNone;
    int32_t inGame = 0;
    // 1 to 12 the levels, -4, -8 and -12 the bonus levels, 21 to 24 the
    // tutorials; 0 none.
    int32_t levelCode = 0;
    int32_t freePlay = 0;
    // Taken from the profile manager's selection when empty.
    TPlayerProfile* currentProfile = nullptr;
    TPlayerSavedGame* savedGameToLoad = nullptr;

    // The program's game state.
    static TGameState& Program();
};
