/*
 * Answers the menus' questions from the manager's game state and passes their orders to leave,
 * start or join a level on to it. LevelFlow() hands this object out once Install has run, until it
 * is destroyed.
 */
#include "game/logic/TLevelFlow.h"

#include "game/logic/GameCheats.h"
#include "game/logic/TFernhollowSavedGame.h"
#include "game/logic/TGameLogicManager.h"
#include "qgame/player/TPlayerProfileManager.h"

TLevelFlow::~TLevelFlow()
{
    // Another flow may have been installed since, and its pointer must stay.
    if (g_LevelFlowMethods == this)
        g_LevelFlowMethods = nullptr;
}

void TLevelFlow::Install()
{
    g_LevelFlowMethods = this;
}

bool TLevelFlow::AreAllLevelsOpen()
{
    return GameCheats::AreAllLevelsOpen();
}

bool TLevelFlow::IsInGame()
{
    return manager->gameState.inGame != 0;
}

bool TLevelFlow::IsFreePlay()
{
    return manager->gameState.freePlay != 0;
}

void TLevelFlow::LeaveLevel()
{
    (void)manager->LeaveLevel();
}

void TLevelFlow::StartLevel(int levelCode, int freePlay)
{
    // The menus leave the running level first, which lets its profile go.
    TPlayerProfile* profile = nullptr;
    // Without a profile manager the level starts with a null profile.
    if (g_PlayerProfileManager)
        profile = g_PlayerProfileManager->GetProfile(g_PlayerProfileManager->GetSelectedIndex());
    manager->StartLevel(profile, levelCode, freePlay);
}

void TLevelFlow::JoinLevel(TFernhollowSavedGame* savedGame)
{
    // A null saved game goes on with level code 0.
    manager->JoinLevel(savedGame, savedGame ? savedGame->levelCode : 0);
}
