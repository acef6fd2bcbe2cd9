#pragma once
// TLevelFlowMethods: what the menus ask of the level flow (whether a level
// runs, whether it is free play, leaving and starting levels). The level flow
// installs itself into g_LevelFlowMethods; callers go through LevelFlow(),
// which stands in while nothing is installed: no level runs, none is free
// play, no level is opened for all, and leaving, starting or joining a level
// logs one line the first time and does nothing.

class TFernhollowSavedGame;

class TLevelFlowMethods
{
public:
    virtual ~TLevelFlowMethods() = default;

    virtual bool IsInGame() = 0;
    virtual bool IsFreePlay() = 0;
    // Every level and bonus level may be chosen whatever the profile reached.
    virtual bool AreAllLevelsOpen() { return false; }
    virtual void LeaveLevel() = 0;
    // Starts the level with the game's current profile.
    virtual void StartLevel(int levelCode, int freePlay) = 0;
    // Starts the saved game's level and loads the saved game into it; a load
    // that fails comes back as the menu's ShowLoadFailed.
    virtual void JoinLevel(TFernhollowSavedGame* savedGame) = 0;
};

extern TLevelFlowMethods* g_LevelFlowMethods;

TLevelFlowMethods* LevelFlow();
