// The game logic's record arrays: what the cluster hands over and takes
// back, the single machines' default records, and the getters the HUD and
// the front end read.
#include "game/logic/TGameLogicManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "network/multiplayer/TMultiPlayerManager.h"

#include <type_traits>

namespace {

// The six machines a level has at most one of.
template <class T>
constexpr bool IsSingleMachine = std::is_same_v<T, TTruckAutopilot> || std::is_same_v<T, TLifter> ||
                                 std::is_same_v<T, TPuller> || std::is_same_v<T, TCutter> ||
                                 std::is_same_v<T, TChipTruck> || std::is_same_v<T, TFeller>;

// An owned one-element array holding a default record, so that the machine
// pointer is valid in a level without that machine.
template <class T>
void SetDefault(DArray<T, 1>& array)
{
    // Clearing first makes the count exactly one, whatever the array held before.
    array.Clear();
    array.Add(T());
}

} // namespace

// The position of a name is its action index, so this list must keep the order of the Action
// constants. OnInput adds a key number to ActionController1, which is why "controller1" to
// "controller8" and then "controller0" have to stay adjacent. A respelled name that no longer
// equals its entry in TMachineControls::Names leaves that control slot null.
const char* const TGameLogicManager::ActionNames[ActionCount] = {
    "Mouse_up",        "Mouse_down",     "Mouse_left",      "Mouse_right",    "Mouse_action2",  "moveleft",
    "moveright",       "moveup",         "movedown",        "rotatebodyleft", "rotatebodyright", "rotateforkleft",
    "rotateforkright", "moveforkfar",    "moveforkclose",   "movefork2far",   "movefork2close", "liftup",
    "liftdown",        "action",         "shift",           "jointlock",      "autocenter",     "sendtruck",
    "togglelights",    "resetvehicle",   "controller1",     "controller2",    "controller3",    "controller4",
    "controller5",     "controller6",    "controller7",     "controller8",    "controller0",    "menutoggle",
};

// Maps a type id to its member array and hands that array to the visitor, whose answer is
// returned. The visitor must accept each of these array types. A new record type needs a case here
// as well as a registration in _InitializeRecords.
template <class Visit>
int TGameLogicManager::_VisitArray(uint32_t typeId, Visit&& visit)
{
    switch (typeId)
    {
    case TOrbitCamera::TypeId:
        return visit(orbitCameras);
    case TTree::TypeId:
        return visit(trees);
    case TTrunk::TypeId:
        return visit(trunks);
    case TTruckAutopilot::TypeId:
        return visit(trucks);
    case TBush::TypeId:
        return visit(bushes);
    case TLifter::TypeId:
        return visit(lifters);
    case TPuller::TypeId:
        return visit(pullers);
    case TCutter::TypeId:
        return visit(cutters);
    case TChipTruck::TypeId:
        return visit(chipTrucks);
    case TFeller::TypeId:
        return visit(fellers);
    case TFPPlayer::TypeId:
        return visit(players);
    case TGameVehicle::TypeId:
        return visit(machineRecords);
    case THelpCategory::TypeId:
        return visit(helpCategories);
    default:
        // An unknown type answers 1 without calling the visitor, so GetArray leaves its output
        // arguments untouched and SetArray changes no array.
        return 1;
    }
}

void TGameLogicManager::_InitializeRecords()
{
    // The defaults are in place before the cluster learns of this manager, and they remain when
    // there is no cluster at all.
    SetDefault(trucks);
    SetDefault(lifters);
    SetDefault(pullers);
    SetDefault(cutters);
    SetDefault(chipTrucks);
    SetDefault(fellers);
    if (g_Cluster)
    {
        g_Cluster->AddManager(this, &TOrbitCamera::GetDescription());
        g_Cluster->AddManager(this, &TTree::GetDescription());
        g_Cluster->AddManager(this, &TTrunk::GetDescription());
        g_Cluster->AddManager(this, &TTruckAutopilot::GetDescription());
        g_Cluster->AddManager(this, &TBush::GetDescription());
        g_Cluster->AddManager(this, &TLifter::GetDescription());
        g_Cluster->AddManager(this, &TPuller::GetDescription());
        g_Cluster->AddManager(this, &TCutter::GetDescription());
        g_Cluster->AddManager(this, &TChipTruck::GetDescription());
        g_Cluster->AddManager(this, &TFeller::GetDescription());
        g_Cluster->AddManager(this, &TFPPlayer::GetDescription());
        g_Cluster->AddManager(this, &TGameVehicle::GetDescription());
        g_Cluster->AddManager(this, &THelpCategory::GetDescription());
    }
}

// The record type is deduced from the array visited, so the description always belongs to the same
// type as the base pointer and count.
int TGameLogicManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    return _VisitArray(typeId, [&]<class T>(DArray<T, 1>& array) {
        return AnswerClusterArray(ClusterArray(typeId, array, T::GetDescription()), base, count, description);
    });
}

// Takes over the cluster's records for one type, or lets go of them when data is null or count is
// not positive. With null data and a count of 3 the array is attached with 0 elements; a cutter
// array then gets its default record back, while a tree array stays empty and loops over it do
// nothing.
int TGameLogicManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    const int answer = _VisitArray(typeId, [&]<class T>(DArray<T, 1>& array) {
        // An owned default record goes first; the cluster's records are
        // used in place until the next unload.
        array.Attach(static_cast<T*>(data), data && count > 0 ? count : 0);
        // Decided at compile time per record type, so just the six single machines get a default
        // record here.
        if constexpr (IsSingleMachine<T>)
        {
            if (array.Count() == 0)
                SetDefault(array);
        }
        return 0;
    });
    // Runs after attaching, because the clamping walks the member arrays and must see the new
    // records.
    if (answer == 0)
        _ClampArrivals(typeId);
    return answer;
}

void TGameLogicManager::_ClampArrivals(uint32_t typeId)
{
    if (typeId == TOrbitCamera::TypeId)
        for (int i = 0; i < orbitCameras.Count(); ++i)
            orbitCameras[i].ClampTargets();
    else if (typeId == TFPPlayer::TypeId)
        for (int i = 0; i < players.Count(); ++i)
            players[i].ClampCutLine();
}

// Null means either that there is no record for this index or that its record has no vehicle;
// callers such as _ReleaseMachine treat both alike.
TVehicle* TGameLogicManager::GetMachineVehicle(int index)
{
    const TGameVehicle* record = GetMachineRecord(index);
    return record ? record->pGameVehicle : nullptr;
}

// A missing record answers -1, the same as a machine nobody controls, so _RestMachines puts its
// figure to rest in both cases.
int32_t TGameLogicManager::GetMachineController(int index)
{
    TGameVehicle* record = GetMachineRecord(index);
    return record ? record->GetControlPlayerId() : -1;
}

bool TGameLogicManager::IsPullerJointLocked() const
{
    // The lock of a puller that is not the current machine is not reported.
    return parameters.machine == MachinePuller && GetPuller()->jointlocked != 0;
}

bool TGameLogicManager::CutterHasTarget() const
{
    return GetCutter()->closest.shown != 0;
}

bool TGameLogicManager::FellerHasTarget() const
{
    return GetFeller()->closest.shown != 0;
}

const TFPPlayer* TGameLogicManager::_LocalPlayer() const
{
    const TMultiPlayerManager* network = g_MultiPlayerManager;
    // While connected the player's id is the index into the players array, otherwise the first
    // entry is used. An id beyond the array, such as 2 with two players, gives null.
    const int index = network && network->IsConnected() ? network->localPlayerId : 0;
    return InRange(index, players) ? &players[index] : nullptr;
}

TFPPlayer* TGameLogicManager::GetLocalPlayer()
{
    // The cast is sound because this method is not const, so the manager's own players may be
    // changed. It is stricter than _LocalPlayer: a record that is present but not initialized
    // counts as no player, and SwitchMachine then refuses to go on foot.
    TFPPlayer* player = const_cast<TFPPlayer*>(_LocalPlayer());
    return player && player->IsInitialized() ? player : nullptr;
}

bool TGameLogicManager::PlayerHasTarget() const
{
    const TFPPlayer* player = _LocalPlayer();
    return player && player->closest.shown != 0;
}

TVector TGameLogicManager::GetCutterAlignment() const
{
    return TVector(GetCutter()->guide1, GetCutter()->guide2, 0.0f, 0.0f);
}

// The five feller guides are split over three getters: elements 2 and 3 here, 0 and 1 in
// GetFellerAlignment2, and 4 in GetFellerReach. Unused components are zero.
TVector TGameLogicManager::GetFellerAlignment() const
{
    return TVector(GetFeller()->aGuide[2], GetFeller()->aGuide[3], 0.0f, 0.0f);
}

TVector TGameLogicManager::GetFellerAlignment2() const
{
    return TVector(GetFeller()->aGuide[0], GetFeller()->aGuide[1], 0.0f, 0.0f);
}

TVector TGameLogicManager::GetPlayerAlignment() const
{
    const TFPPlayer* player = _LocalPlayer();
    // Without a local player the result is the zero vector, so callers need no test of their own.
    return player ? TVector(player->guide1, player->guide2, 0.0f, 0.0f) : TVector(0.0f, 0.0f, 0.0f, 0.0f);
}

TVector TGameLogicManager::GetFellerReach() const
{
    return TVector(GetFeller()->aGuide[4], 0.0f, 0.0f, 0.0f);
}
