#pragma once
// TSoundGameLink: the game logic manager as the sound player sees it
// (TSoundPlayerGame): whether a level is played, the controlled machine,
// each machine's vehicle and controlling player, and whether a multiplayer
// game runs. The manager installs it into g_SoundPlayerGame when it begins.

#include "qgame/soundplayer/TSoundPlayerGame.h"

class TGameLogicManager;

class TSoundGameLink final : public TSoundPlayerGame
{
public:
    explicit TSoundGameLink(TGameLogicManager* manager) : manager(manager) {}
    ~TSoundGameLink() override;

    void Install();

    int IsInGame() override;
    int GetActiveMachine() override;
    TVehicle* GetMachineVehicle(int kind) override;
    int GetMachineControlPlayerId(int kind) override;
    int IsConnected() override;

private:
    TGameLogicManager* manager;
};
