// TGameMenuManager: the multiplayer screens' builder and what they share
// with the manager: the hosted game's start behind the fader.
#include "game/frontend/TGameMenuManager.h"

#include "core/system/TSystemLog.h"
#include "game/logic/TLevelFlowMethods.h"

void TGameMenuManager::CreateMultiPlayerScreens()
{
    multiPlayer.Create();
    joinServer.Create();
    createServer.Create();
}

int TGameMenuManager::DoStartServerLevel(int argument)
{
    g_GameMenuState.hideMenuAfterRebuild = 1;
    LOG_PRINT("TGameMenuManager::DoStartServerLevel(): ", "Starting the hosted game at level %d.%s", argument,
              serverFreePlay ? " (Free Play)" : "");
    LevelFlow()->LeaveLevel();
    LevelFlow()->StartLevel(argument, serverFreePlay);
    multiplayerSession = 1;
    ShowMenu(TMenuView::Game, TMenuSwitch::Unforced);
    return 0;
}
