#pragma once
// TLevelFlow: the game logic manager's side of the menus' level flow. The
// manager installs it into g_LevelFlowMethods when it begins; the menus then
// start and leave levels through it, and a start plays with the profile the
// profile manager has selected.

#include "game/logic/TLevelFlowMethods.h"

class TGameLogicManager;

class TLevelFlow final : public TLevelFlowMethods
{
public:
    explicit TLevelFlow(TGameLogicManager* manager) : manager(manager) {}
    ~TLevelFlow() override;

    // Becomes the menus' level flow.
    void Install();

    bool IsInGame() override;
    // The level choice opens every level after the console's cheat.
    bool AreAllLevelsOpen() override;
    bool IsFreePlay() override;
    void LeaveLevel() override;
    void StartLevel(int levelCode, int freePlay) override;
    void JoinLevel(TFernhollowSavedGame* savedGame) override;

private:
    TGameLogicManager* manager;
};
