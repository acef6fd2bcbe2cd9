#pragma once
// TVehicleManager: the manager "Vehicle" (g_VehicleManager). It owns the
// loaded level's vehicles (class type 116, used in place in the cluster
// image), steps each once per frame with its own Enabled, keeps the index of
// the vehicle the player drives, resolves the vehicle input actions at every
// cluster load, draws a developer's drive-data display and stores the
// vehicles in the "vehicles" chunk of saved games.
//
// Rules:
// - The active index survives a cluster change; an index outside the current
//   array counts as no vehicle wherever it is used, and stays as it is.
// - A saved active index outside -1..count-1 is refused; an active index
//   outside the array is saved as -1.

#include "core/cluster/TClusterMethods.h"
#include "core/system/TName.h"
#include "core/system/templates/DArray.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/resources/TResourceMethods.h"
#include "qgame/savegame/TGameSaveOwner.h"
#include "qgame/vehicles/TVehicle.h"

#include <cstdint>

struct TInputAction;

class TVehicleManager : public TManager,
                        public TClusterMethods,
                        public TResourceMethods,
                        public TGameSaveOwner
{
public:
    static constexpr int ActionCount = 7;
    // The vehicle actions in the order of the packed input record.
    static const char* const ActionNames[ActionCount];

    // Every frame; registers as the owner of the vehicle class description.
    TVehicleManager();
    ~TVehicleManager() override;

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;

    // Registers the resource listener, then the cluster listener.
    void BeginManager() override;
    // The drive-data display of the active vehicle.
    void RenderManager() override;
    // Every vehicle in array order, each with its own Enabled.
    void UpdateManager(float dt) override;

    // Resolves the seven actions; fatal when the cluster has input actions
    // but not one of these. A cluster without any input actions leaves them
    // null, with a log line.
    void OnClusterLoad() override;
    // The actions go with the cluster: null until the next load.
    void OnClusterUnload() override;
    // The program's end forgets them too: its cluster may go after the
    // cluster listeners have been let go.
    void EndManager() override { OnClusterUnload(); }

    // Index of the first vehicle of that name, or -1.
    int FindVehicle(TName name);
    // Both stop the active vehicle's engine sounds (also when it is chosen
    // again), then take the index (-1 for none).
    void SelectVehicle(TName name);
    void SetActiveVehicle(int index);
    // Null without an active vehicle or when the index is outside the array.
    TVehicle* GetActiveVehicle();
    int GetActiveIndex() const { return activeIndex; }

    // The "vehicles" payload: the active index, then one "vehicle" chunk
    // per vehicle of the array.
    int OnSaveGame(TGameSaveContext& context) override;
    int OnLoadGame(TGameSaveContext& context) override;

    int GetVehicleCount() const { return vehicles.Count(); }
    TVehicle* GetVehicle(int index) { return &vehicles[index]; }
    // The resolved action of a place in ActionNames; null before the first
    // load and after an unload.
    TInputAction* GetAction(int index) { return aAction[index]; }

private:
    DArray<TVehicle, 1> vehicles;
    int32_t activeIndex = -1;
    TInputAction* aAction[ActionCount] = {};

public:
    // Filled by the game logic with one of its interfaces; never called here.
    void* pGameInterface = nullptr;
};

extern TVehicleManager* g_VehicleManager;
