#pragma once
// TGameServices: what the game messages ask of the rest of the game: the
// game logic's level, its state as a saved game holds it, the machines'
// driving records and what the action messages make the machines, trees and
// logs do, the menus and the chat box, the localized texts, the selected
// profile and the resource manager's repositories. The game-level multiplayer manager reaches them only through
// this interface; the program's implementation is TProgramGameServices.

#include "game/logic/TGameMenuMethods.h"

#include <cstdint>

class TGameVehicle;
class TStream;
class TSyncObject;

class TGameServices
{
public:
    static constexpr int NameCapacity = 32;

    virtual ~TGameServices() = default;

    // The game-level manager begins: services that listen to other managers
    // register now.
    virtual void Begin() {}

    // The game logic.
    virtual void LeaveLevel() = 0;
    virtual int32_t GetLevel() = 0;
    // Puts the level state where a level start puts it: the selected profile
    // plays, a start is pending, the game runs.
    virtual void StartJoinedLevel() = 0;
    // The game parameters' synchronised object; none without a game logic.
    virtual TSyncObject* GetGameParameters() = 0;
    // The driving record of machine index 0-8; none when the level has none.
    virtual TGameVehicle* GetMachineRecord(int machine) = 0;
    // The "game" chunk's payload of the running level written into, or read
    // from, the stream as a saved game holds it; nonzero on failure.
    virtual int SaveGame(TStream& stream) = 0;
    virtual int LoadGame(TStream& stream) = 0;

    // The level's synchronised objects: the machines are registered first,
    // then the game parameters, the trees and the logs.
    virtual int GetMachineCount() = 0;
    virtual int GetTreeCount() = 0;
    virtual int GetTrunkCount() = 0;
    // The machine of index 0-8 is in the level: its vehicle, or for the
    // cranes, which drive without one, its crane.
    virtual bool IsMachineAttached(int machine) = 0;
    // The machine of index 0-8 has its vehicle.
    virtual bool HasMachineVehicle(int machine) = 0;
    // The machine the local player controls.
    virtual int GetActiveMachine() = 0;

    // What the action messages do; indexes and machines are checked by the
    // caller (machines 0-8, trees and logs within their counts).
    virtual void SetFrontLights(int machine, bool on) = 0;
    // A client's action keys run on the host: the cutter's and the feller's
    // "action", a machine's reset and the chip truck's action.
    virtual void CutterAction() = 0;
    virtual void FellerAction() = 0;
    virtual void ResetMachine(int machine) = 0;
    virtual void ChipTruckAction() = 0;
    // Another player's cutter starts its cut: animation, target, saw sounds.
    virtual void StartCut() = 0;
    // On the vehicle of machine 1 (puller) or 3 (lifter).
    virtual void SetSteeringLock(int machine, int value) = 0;
    virtual void SetJointLock(int value) = 0;
    // The crane of machine 2 (sawmill) or 4 (truck).
    virtual void ToggleCraneLights(int machine, int value) = 0;
    virtual void ShowWarning(const char* textId) = 0;
    // The feller's fork opens (the held tree goes) or closes (a grab runs).
    virtual void OpenFork() = 0;
    virtual void CloseFork() = 0;
    // The tree or log of that number is hidden.
    virtual void HideTree(int tree) = 0;
    virtual void HideTrunk(int trunk) = 0;
    virtual void ReleaseMachine(int machine) = 0;
    virtual void SwitchVehicleEngine(int machine, int previous) = 0;
    virtual void StartTreeFall(int tree) = 0;

    // The menus: ShowMenu as the game menu manager's, and what its next
    // rebuild shows.
    virtual void ShowMenu(TMenuView view, TMenuSwitch force) = 0;
    virtual void SetMenuAfterRebuild(TMenuView view) = 0;
    // One line of the HUD's chat box; colour is the chat colour index 0-3.
    virtual void AddChatLine(const char16_t* text, const char16_t* name, int colour) = 0;
    // The localized text of a text id, valid until the next call.
    virtual const char16_t* GetText(const char* textId) = 0;

    // The selected profile's name into name; false (name untouched) when no
    // profile is selected.
    virtual bool GetSelectedProfileName(char16_t (&name)[NameCapacity]) = 0;

    // The name of the repository that brought the running level (or menu);
    // "" when none.
    virtual const char* GetRepositoryName() = 0;
    virtual void RequestRepository(const char* name) = 0;
};
