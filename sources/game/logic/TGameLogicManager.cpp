/*
 * Creates the one game manager of the program and ties it to the engine. Constructing the static
 * instance registers the manager by name and claims the cluster's parameter block, which then
 * travels through GetBlock and SetBlock. BeginManager later hooks the object into the other
 * managers, skipping any that does not exist. OnClusterUnload drops the pointers into the level
 * that is going away, and the two queries at the end read the controlled machine from the same
 * parameters.
 */
#include "game/logic/TGameLogicManager.h"

#include "core/cluster/TCluster.h"
#include "core/system/TSystemLog.h"
#include "engine/input/TInputManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/state/TStateManager.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "qgame/vehicles/TVehicleManager.h"

TGameLogicManager* g_GameLogicManager = nullptr;

namespace {

// The program's manager.
struct TGameLogicManagerInstance
{
    TGameLogicManager manager;
    TGameLogicManagerInstance()
    {
        g_ManagerManager->RegisterManager("GameLogic", "GameLogic", &g_GameLogicManager, &manager);
    }
    ~TGameLogicManagerInstance()
    {
        // Cleared only while the pointer still names this object. This body runs before the member
        // is destroyed, so the global is already null when the manager's own destructor starts.
        if (g_GameLogicManager == &manager)
            g_GameLogicManager = nullptr;
    }
};

TGameLogicManagerInstance s_GameLogicManager;

} // namespace

TGameLogicManager::TGameLogicManager()
{
    tier = TierEveryFrame;
    _InitializeRecords();
    if (g_Cluster)
        g_Cluster->AddMemoryManager(this, MemoryKey);
}

TGameLogicManager::~TGameLogicManager()
{
    if (g_Cluster)
        g_Cluster->RemoveMemoryManager(this);
}

int TGameLogicManager::GetBlock(int index, const void** data, int32_t* size)
{
    if (index != 0)
        return 1;
    *data = parameters.Block();
    *size = TGameParameters::BlockSize;
    return 0;
}

int TGameLogicManager::SetBlock(int index, const void* data, int32_t size)
{
    // Null data is refused with the same log line as a wrong size: "block 0 of 116 bytes, expected
    // 116" therefore means that the pointer was null.
    if (index != 0 || !data || size != TGameParameters::BlockSize)
    {
        LOG_ERROR("TGameLogicManager::SetBlock(): error: ", "block %d of %d bytes, expected %d", index,
                  static_cast<int>(size), TGameParameters::BlockSize);
        return 1;
    }
    parameters.SetBlock(data);
    return 0;
}

void TGameLogicManager::BeginManager()
{
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    if (g_StateManager)
        g_StateManager->AddMethod(this);
    if (g_VehicleManager)
        g_VehicleManager->pGameInterface = static_cast<TGameLogicInterface*>(this);
    if (g_InputManager)
        g_InputManager->RegisterInputFocus(this, FocusLevel);
    soundGame.Install();
    levelFlow.Install();
}

void TGameLogicManager::OnClusterUnload()
{
    startCountdown = StartCountdown;
    // The nodes went with the cluster.
    pSawmillLights = nullptr;
    pFactoryLights = nullptr;
    pTruckCraneLights1 = nullptr;
    pTruckCraneLights2 = nullptr;
    pSawmillEntrance = nullptr;
    // So did the input actions: nothing reads them until the next load
    // binds the new cluster's. The machines, still in place, let go of
    // their copies too.
    for (TInputAction*& action : aAction)
        action = nullptr;
    // Has to come after the loop above, since it hands out what aAction holds at that moment; run
    // earlier, it would pass the old cluster's pointers on again.
    _HandOutControls();
    pControlAsked = nullptr;
    // The synchronised objects are records of the cluster too.
    if (g_MultiPlayerManager)
        g_MultiPlayerManager->ClearSyncObjects();
}

bool TGameLogicManager::IsCraneActive() const
{
    return parameters.machine == MachineSawmillCrane || parameters.machine == MachineTruckCrane;
}

bool TGameLogicManager::IsHandbrakeOn() const
{
    if (!gameState.inGame || IsCraneActive() || !g_VehicleManager)
        return false;
    const TVehicle* vehicle = g_VehicleManager->GetActiveVehicle();
    // Tests the one bit, so other attribute flags on the vehicle do not affect the answer.
    return vehicle && (vehicle->attribute & TVehicle::HandbrakeLatched) != 0;
}
