#pragma once
// TProgramGameServices: the game services as the program has them: the game
// logic manager, the game menu manager, the localization manager, the
// profile manager and the resource manager, each skipped while it is absent.
// It hears every repository load that replaces the cluster, so it knows the
// file a joiner must load to play in the same level: the resource manager's
// first open repository may be a shared one that carries no level.

#include "engine/system/resources/TResourceMethods.h"
#include "netgame/TGameServices.h"

class TProgramGameServices final : public TGameServices, public TResourceMethods
{
public:
    // Listens to the resource manager (once).
    void Begin() override;
    void OnRepositoryLoad(const char* name) override;

    void LeaveLevel() override;
    int32_t GetLevel() override;
    void StartJoinedLevel() override;
    TSyncObject* GetGameParameters() override;
    TGameVehicle* GetMachineRecord(int machine) override;
    int SaveGame(TStream& stream) override;
    int LoadGame(TStream& stream) override;

    int GetMachineCount() override;
    int GetTreeCount() override;
    int GetTrunkCount() override;
    bool IsMachineAttached(int machine) override;
    bool HasMachineVehicle(int machine) override;
    int GetActiveMachine() override;

    void SetFrontLights(int machine, bool on) override;
    void CutterAction() override;
    void FellerAction() override;
    void ResetMachine(int machine) override;
    // The chip truck's action changes nothing.
    void ChipTruckAction() override {}
    void StartCut() override;
    void SetSteeringLock(int machine, int value) override;
    void SetJointLock(int value) override;
    void ToggleCraneLights(int machine, int value) override;
    void ShowWarning(const char* textId) override;
    void OpenFork() override;
    void CloseFork() override;
    void HideTree(int tree) override;
    void HideTrunk(int trunk) override;
    void ReleaseMachine(int machine) override;
    void SwitchVehicleEngine(int machine, int previous) override;
    void StartTreeFall(int tree) override;

    void ShowMenu(TMenuView view, TMenuSwitch force) override;
    void SetMenuAfterRebuild(TMenuView view) override;
    void AddChatLine(const char16_t* text, const char16_t* name, int colour) override;
    const char16_t* GetText(const char* textId) override;

    bool GetSelectedProfileName(char16_t (&name)[NameCapacity]) override;

    const char* GetRepositoryName() override;
    void RequestRepository(const char* name) override;

    // The program's one instance.
    static TProgramGameServices& Instance();

private:
    char16_t widened[128] = {};
    bool listening = false;
    // The last repository loaded in place of the cluster; "" none yet.
    char loaded[128] = {};
};
