/*
 * Answers the sound player's questions by asking the game logic manager or the session afresh at
 * each call, keeping no copy of their state.
 */
#include "game/logic/TSoundGameLink.h"

#include "game/logic/GameSession.h"
#include "game/logic/TGameLogicManager.h"

TSoundGameLink::~TSoundGameLink()
{
    // Another link may have been installed since, so only this link's own pointer is withdrawn.
    if (g_SoundPlayerGame == this)
        g_SoundPlayerGame = nullptr;
}

void TSoundGameLink::Install()
{
    g_SoundPlayerGame = this;
}

int TSoundGameLink::IsInGame()
{
    return manager->gameState.inGame != 0;
}

int TSoundGameLink::GetActiveMachine()
{
    return manager->GetActiveMachine();
}

TVehicle* TSoundGameLink::GetMachineVehicle(int kind)
{
    return manager->GetMachineVehicle(kind);
}

int TSoundGameLink::GetMachineControlPlayerId(int kind)
{
    return manager->GetMachineController(kind);
}

int TSoundGameLink::IsConnected()
{
    return GameSession::InGame() ? 1 : 0;
}
