#pragma once
// The game as the game messages' fuzz target and its seed writer see it: a
// quiet stand-in that reads everything it is given (so that a read past a
// text or payload shows) and does nothing. Its one machine record stands
// for every machine index; machine 0 is in the level, without a vehicle.
// The level counts one machine, two trees and one log; the game state is
// the bytes of game.
#include "core/stream/TStream.h"
#include "game/logic/TGameVehicle.h"
#include "netgame/TGameServices.h"

#include <cstring>
#include <vector>

class TQuietGameServices : public TGameServices
{
public:
    void LeaveLevel() override {}
    int32_t GetLevel() override { return 3; }
    void StartJoinedLevel() override {}
    TSyncObject* GetGameParameters() override { return &machine; }
    TGameVehicle* GetMachineRecord(int) override { return &machine; }
    int SaveGame(TStream& stream) override
    {
        stream.Write(game.data(), static_cast<int>(game.size()));
        return 0;
    }
    int LoadGame(TStream& stream) override
    {
        uint8_t byte = 0;
        while (stream.Read(&byte, 1) == 1)
            sum = sum + byte;
        return 0;
    }
    int GetMachineCount() override { return 1; }
    int GetTreeCount() override { return 2; }
    int GetTrunkCount() override { return 1; }
    bool IsMachineAttached(int machine) override { return machine == 0; }
    bool HasMachineVehicle(int) override { return false; }
    int GetActiveMachine() override { return 0; }
    void SetFrontLights(int machine, bool on) override { Add(machine, on); }
    void CutterAction() override { Add(14, 0); }
    void FellerAction() override { Add(15, 0); }
    void ResetMachine(int machine) override { Add(machine, 17); }
    void ChipTruckAction() override { Add(18, 0); }
    void StartCut() override { Add(2, 0); }
    void SetSteeringLock(int machine, int value) override { Add(machine, value); }
    void SetJointLock(int value) override { Add(4, value); }
    void ToggleCraneLights(int machine, int value) override { Add(machine, value); }
    void ShowWarning(const char* textId) override { Add(static_cast<int>(std::strlen(textId)), 0); }
    void OpenFork() override { Add(8, 0); }
    void CloseFork() override { Add(9, 0); }
    void HideTree(int tree) override { Add(tree, 11); }
    void HideTrunk(int trunk) override { Add(trunk, 10); }
    void ReleaseMachine(int machine) override { Add(machine, 12); }
    void SwitchVehicleEngine(int machine, int previous) override { Add(machine, previous); }
    void StartTreeFall(int tree) override { Add(tree, 16); }
    void ShowMenu(TMenuView, TMenuSwitch) override {}
    void SetMenuAfterRebuild(TMenuView) override {}
    void AddChatLine(const char16_t* text, const char16_t* name, int colour) override
    {
        // Reads the whole of both texts.
        for (int i = 0; text[i]; ++i)
            sum = sum + text[i];
        for (int i = 0; name[i]; ++i)
            sum = sum + name[i] + static_cast<uint32_t>(colour);
    }
    const char16_t* GetText(const char*) override { return u"text"; }
    bool GetSelectedProfileName(char16_t (&name)[NameCapacity]) override
    {
        std::memcpy(name, u"Fuzz", sizeof(u"Fuzz"));
        return true;
    }
    const char* GetRepositoryName() override { return "data/level3.data"; }
    void RequestRepository(const char* name) override { sum = sum + static_cast<uint32_t>(std::strlen(name)); }

    TGameVehicle machine;
    std::vector<uint8_t> game{'g', 'a', 'm', 'e'};
    volatile uint32_t sum = 0;

private:
    void Add(int a, int b) { sum = sum + static_cast<uint32_t>(a) + static_cast<uint32_t>(b); }
};
