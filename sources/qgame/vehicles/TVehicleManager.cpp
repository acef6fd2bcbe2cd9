#include "qgame/vehicles/TVehicleManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "core/system/TSystemLog.h"
#include "engine/input/TInputManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "qgame/savegame/TGameSaveContext.h"
#include "qgame/vehicles/TVehicleChunk.h"

TVehicleManager* g_VehicleManager = nullptr;

const char* const TVehicleManager::ActionNames[ActionCount] = {
    "moveleft", "moveright", "moveup", "movedown", "handbrake", "togglehandbrake", "togglelights",
};

namespace {

constexpr const char* VehicleManagerSavePrefix = "TVehicleManager::OnSaveGame(): error: ";
constexpr const char* VehicleManagerLoadPrefix = "TVehicleManager::OnLoadGame(): error: ";

// The program's manager, registered as ("Vehicle", "Vehicle"). Its
// destructor at exit destroys the vehicles of an array it still owns.
struct TVehicleManagerInstance
{
    TVehicleManager manager;
    TVehicleManagerInstance()
    {
        g_ManagerManager->RegisterManager("Vehicle", "Vehicle", &g_VehicleManager, &manager);
    }
    ~TVehicleManagerInstance()
    {
        if (g_VehicleManager == &manager)
            g_VehicleManager = nullptr;
    }
};

TVehicleManagerInstance s_VehicleManager;

} // namespace

TVehicleManager::TVehicleManager()
{
    tier = TierEveryFrame;
    if (g_Cluster)
        g_Cluster->AddManager(this, &TVehicle::GetDescription());
}

TVehicleManager::~TVehicleManager()
{
    vehicles.Clear();
}

int TVehicleManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    // An empty array leaves the caller's pointer as it was.
    void* vehicleBase = vehicles.Count() > 0 ? vehicles.Data() : *base;
    const TClusterArray arrays[] = {
        {TVehicle::TypeId, vehicleBase, vehicles.Count(), &TVehicle::GetDescription()},
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TVehicleManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    if (typeId != TVehicle::TypeId)
        return 1;
    vehicles.Attach(static_cast<TVehicle*>(data), data && count > 0 ? count : 0);
    return 0;
}

void TVehicleManager::BeginManager()
{
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
    else
        TManagerManager::CheckUnlocked("TVehicleManager::BeginManager");
    if (g_Cluster)
        g_Cluster->AddMethods(this);
}

void TVehicleManager::UpdateManager(float dt)
{
    for (int i = 0; i < vehicles.Count(); ++i)
        vehicles[i].Update(dt, vehicles[i].enabled);
}

void TVehicleManager::OnClusterUnload()
{
    // The actions are records of the image that goes now.
    for (TInputAction*& action : aAction)
        action = nullptr;
}

void TVehicleManager::OnClusterLoad()
{
    OnClusterUnload();
    // A cluster without any input actions (the engine's own repository)
    // declares no vehicle controls; one that has actions must declare ours.
    if (!g_InputManager || g_InputManager->GetActionCount() == 0)
    {
        LOG_PRINT("TVehicleManager::OnClusterLoad(): ",
                  "the cluster declares no input actions: the vehicle actions stay unresolved");
        return;
    }
    for (int i = 0; i < ActionCount; ++i)
        aAction[i] = g_InputManager->CreateAction(TName(ActionNames[i]));
}

int TVehicleManager::FindVehicle(TName name)
{
    for (int i = 0; i < vehicles.Count(); ++i)
        if (vehicles[i].name == name)
            return i;
    return -1;
}

void TVehicleManager::SelectVehicle(TName name)
{
    SetActiveVehicle(FindVehicle(name));
}

void TVehicleManager::SetActiveVehicle(int index)
{
    if (TVehicle* active = GetActiveVehicle())
        active->sound.StopEngine();
    activeIndex = index;
}

TVehicle* TVehicleManager::GetActiveVehicle()
{
    return activeIndex >= 0 && activeIndex < vehicles.Count() ? &vehicles[activeIndex] : nullptr;
}

int TVehicleManager::OnSaveGame(TGameSaveContext& context)
{
    // An index kept from another level's array means no vehicle: stored as
    // it stands, the load would refuse the whole game.
    if (context.WriteInt(GetActiveVehicle() ? activeIndex : -1))
    {
        LOG_ERROR(VehicleManagerSavePrefix, "save context write error (activevehicle)");
        return 1;
    }
    for (int i = 0; i < vehicles.Count(); ++i)
    {
        TVehicleChunk chunk(vehicles[i]);
        if (context.RecurseSave(TGameChunk::Vehicle, chunk))
        {
            LOG_ERROR(VehicleManagerSavePrefix, "recursive save context write error (vehicle)");
            return 1;
        }
    }
    return 0;
}

int TVehicleManager::OnLoadGame(TGameSaveContext& context)
{
    int32_t index = 0;
    if (context.ReadInt(index))
    {
        LOG_ERROR(VehicleManagerLoadPrefix, "load context read error (activevehicle)");
        return 1;
    }
    // The payload belongs to the level loaded now: an index past its array
    // would make every later look-up read past it.
    if (index < -1 || index >= vehicles.Count())
    {
        LOG_ERROR(VehicleManagerLoadPrefix, "invalid active vehicle %d (%d vehicles)", index, vehicles.Count());
        return 1;
    }
    activeIndex = index;
    for (int i = 0; i < vehicles.Count(); ++i)
    {
        TVehicleChunk chunk(vehicles[i]);
        if (context.RecurseLoad(TGameChunk::Vehicle, chunk))
        {
            LOG_ERROR(VehicleManagerLoadPrefix, "recursive load context read error (vehicle)");
            return 1;
        }
    }
    return 0;
}
