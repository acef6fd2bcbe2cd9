#pragma once
// TGameLogicManager: the game inside the engine's manager system,
// registered as ("GameLogic", "GameLogic") into g_GameLogicManager. It keeps
// the game's parameters, which a level's cluster brings as its one memory
// block (key 162), the program's game state, and answers the front end's,
// the HUD's and the network's questions about the controlled machine.

#include "core/cluster/TClusterMethods.h"
#include "engine/input/TInputFocus.h"
#include "engine/system/TManager.h"
#include "engine/system/TResourceMethods.h"
#include "engine/system/TStateMethods.h"
#include "game/logic/TGameParameters.h"
#include "game/logic/TGameState.h"

#include <cstdint>

// Handed to the vehicle manager; it only holds it.
class TGameLogicInterface
{
public:
    virtual ~TGameLogicInterface() = default;
};

class TGameLogicManager : public TManager,
                          public TClusterMethods,
                          public TResourceMethods,
                          public TInputFocus,
                          public TStateMethods,
                          public TGameLogicInterface
{
public:
    // The cluster's memory-block key of the parameters.
    static constexpr int32_t MemoryKey = 162;
    static constexpr int StartCountdown = 30;

    // The controlled machine's index.
    enum TMachine
    {
        MachineCutter = 0,
        MachinePuller = 1,
        MachineSawmillCrane = 2,
        MachineLifter = 3,
        MachineTruckCrane = 4,
        MachineTruck = 5,
        MachineFeller = 6,
        MachinePlayer = 7,
        MachineChipTruck = 8,
    };

    // Registers itself as the owner of memory block 162.
    TGameLogicManager();
    ~TGameLogicManager() override;

    // No array of the cluster is the game logic's yet: 1 for every type.
    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;
    // One block: the parameters' 116 bytes from the sync identity on.
    int GetBlockCount() override { return 1; }
    int GetDataSize() override { return TGameParameters::BlockSize; }
    int GetBlock(int index, const void** data, int32_t* size) override;
    // A block of any other size is refused (1) and the parameters keep
    // their values.
    int SetBlock(int index, const void* data, int32_t size) override;

    // Listens to resources, clusters and game-state passes, and hands its
    // interface to the vehicle manager.
    void BeginManager() override;
    void OnClusterUnload() override;
    // The level's steps and the player labels come with the level flow;
    // both stay in their queues meanwhile.
    void UpdateManager(float dt) override { (void)dt; }
    void RenderManager() override {}

    // Input focus: not exclusive of the levels above; no own input yet.
    int OnUpdate() override { return 0; }
    void OnInput(float dt) override { (void)dt; }
    int OnSaveState(int pass, TStream* stream) override;
    int OnLoadState(int pass, TStream* stream) override;

    int GetActiveMachine() const { return parameters.machine; }
    int GetLevel() const { return gameState.levelCode; }
    bool IsCraneActive() const;
    // In a level, on a machine that is not a crane, while the vehicle
    // manager's active vehicle has its handbrake latched; false without an
    // active vehicle (the player on foot, the cranes).
    bool IsHandbrakeOn() const;

    TGameParameters parameters;
    TGameState& gameState = TGameState::Program();
    int32_t vehicleRegistration = 1;
    int32_t startCountdown = StartCountdown;
    int32_t tutorialFlag = 1;
};

extern TGameLogicManager* g_GameLogicManager;
