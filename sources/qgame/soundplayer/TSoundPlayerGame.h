#pragma once
// TSoundPlayerGame: what the sound player asks of the game logic, which
// installs itself into g_SoundPlayerGame when it begins (the game systems
// never link the game). While the pointer is null the sound player acts as
// outside a level and says so once in the log.
//
// Machine kinds are the game's machine indices: 0 cutter, 1 puller,
// 2 sawmill crane, 3 lifter, 4 truck crane, 5 truck, 6 feller, 7 player on
// foot, 8 chip truck.

class TVehicle;

class TSoundPlayerGame
{
public:
    virtual ~TSoundPlayerGame() = default;
    // Nonzero while a level is played.
    virtual int IsInGame() = 0;
    // The machine the local player controls; -1 for none.
    virtual int GetActiveMachine() = 0;
    // The vehicle of machine kind n; null for a machine without one.
    virtual TVehicle* GetMachineVehicle(int kind) = 0;
    // The player controlling machine kind n; -1 when nobody does.
    virtual int GetMachineControlPlayerId(int kind) = 0;
    // Nonzero while a multiplayer game runs.
    virtual int IsConnected() = 0;
};

inline TSoundPlayerGame* g_SoundPlayerGame = nullptr;
