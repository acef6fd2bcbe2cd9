// The "game" chunk's parts after the vehicles: per tree and per log its
// cluster handle, its chunk and its controlling player; for each of the six
// single machines an availability byte (and, when set, its chunk and the
// controller of its sync record), the players' chunks, and the "cranes"
// chunk with the controllers of the two cranes' records.
//
// Each machine the level has and the players write their chunks.
#include "game/logic/TGameLogicManager.h"

#include "core/cluster/TClusterHandle.h"
#include "game/logic/BodyDynamics.h"
#include "game/logic/TCraneManager.h"
#include "core/system/TSystemLog.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "engine/render/props/TProp.h"
#include "qgame/savegame/TGameSaveContext.h"

#include <iterator>
#include <type_traits>

namespace {

constexpr const char* ObjectsSavePrefix = "TGameLogicManager::OnSaveGame(): error: ";
constexpr const char* ObjectsLoadPrefix = "TGameLogicManager::OnLoadGame(): error: ";

// The six single machines in the payload's order: each one's chunk and
// sync record.
struct TMachineRow
{
    TGameChunk chunk;
    int record;
};
constexpr TMachineRow MachineRows[] = {
    {TGameChunk::Truck, TGameLogicManager::MachineTruck},
    {TGameChunk::Lifter, TGameLogicManager::MachineLifter},
    {TGameChunk::Puller, TGameLogicManager::MachinePuller},
    {TGameChunk::Cutter, TGameLogicManager::MachineCutter},
    {TGameChunk::ChipTruck, TGameLogicManager::MachineChipTruck},
    {TGameChunk::Feller, TGameLogicManager::MachineFeller},
};

// The "cranes" chunk of a program without the crane manager: no active
// crane and no crane chunks.
class TIdleCranes : public TGameSaveOwner
{
public:
    static constexpr int32_t NoCrane = -1;

    int OnSaveGame(TGameSaveContext& context) override
    {
        if (!context.WriteInt(NoCrane))
            return 0;
        LOG_ERROR("TCraneManager::OnSaveGame(): error: ", "save context write error (activecrane)");
        return 1;
    }
    int OnLoadGame(TGameSaveContext& context) override
    {
        int32_t active = 0;
        if (!context.ReadInt(active))
            return 0;
        LOG_ERROR("TCraneManager::OnLoadGame(): error: ", "load context read error (activecrane)");
        return 1;
    }
};

// A tree's or a log's payload as a chunk owner.
template <class T>
class TRecordChunk : public TGameSaveOwner
{
public:
    explicit TRecordChunk(T& record) : record(record) {}
    int OnSaveGame(TGameSaveContext& context) override { return record.OnSaveGame(context); }
    int OnLoadGame(TGameSaveContext& context) override { return record.OnLoadGame(context); }

private:
    T& record;
};

// The cutter's payload as a chunk owner; its tree indices are checked
// against the level's trees.
class TCutterChunk : public TGameSaveOwner
{
public:
    TCutterChunk(TCutter& cutter, int treeCount) : cutter(cutter), treeCount(treeCount) {}
    int OnSaveGame(TGameSaveContext& context) override { return cutter.OnSaveGame(context); }
    int OnLoadGame(TGameSaveContext& context) override { return cutter.OnLoadGame(context, treeCount); }

private:
    TCutter& cutter;
    int treeCount;
};

// The feller's payload as a chunk owner; its tree indices and held tree
// are checked against the level's trees.
class TFellerChunk : public TGameSaveOwner
{
public:
    TFellerChunk(TFeller& feller, TGameLogicManager& logic) : feller(feller), logic(logic) {}
    int OnSaveGame(TGameSaveContext& context) override { return feller.OnSaveGame(context); }
    int OnLoadGame(TGameSaveContext& context) override { return feller.OnLoadGame(logic, context); }

private:
    TFeller& feller;
    TGameLogicManager& logic;
};

// A player's payload as a chunk owner; his tree indices are checked
// against the level's trees.
class TPlayerChunk : public TGameSaveOwner
{
public:
    TPlayerChunk(TFPPlayer& player, int treeCount) : player(player), treeCount(treeCount) {}
    int OnSaveGame(TGameSaveContext& context) override { return player.OnSaveGame(context); }
    int OnLoadGame(TGameSaveContext& context) override { return player.OnLoadGame(context, treeCount); }

private:
    TFPPlayer& player;
    int treeCount;
};

// A lying tree read from a file is the lying prop's simulated body, in the
// group of the felled trees.
void SettleLyingTree(TTree& tree)
{
    constexpr uint16_t FelledGroup = 5;
    TDynamicsBody* body = tree.pImposterBody;
    if (!body)
        return;
    if (tree.pProp)
        tree.pProp->SetVisible(false);
    SetBodyGroup(*body, FelledGroup, 1);
}

// The chunk owners of the machines that store themselves.
class TMachineOwners
{
public:
    explicit TMachineOwners(TGameLogicManager& logic)
        : logic(logic), truck(*logic.GetTruck()), lifter(*logic.GetLifter()),
          cutter(*logic.GetCutter(), logic.GetTreeCount()), puller(*logic.GetPuller()),
          chipTruck(*logic.GetChipTruck()), feller(*logic.GetFeller(), logic)
    {
    }
    // Null for a machine the level lacks or that stores nothing yet.
    TGameSaveOwner* Find(TGameChunk chunk)
    {
        switch (chunk)
        {
        case TGameChunk::Truck:
            return logic.GetTruck()->IsInitialized() ? &truck : nullptr;
        case TGameChunk::Lifter:
            return logic.GetLifter()->IsInitialized() ? &lifter : nullptr;
        case TGameChunk::Cutter:
            return logic.GetCutter()->IsInitialized() ? &cutter : nullptr;
        case TGameChunk::Puller:
            return logic.GetPuller()->IsInitialized() ? &puller : nullptr;
        case TGameChunk::ChipTruck:
            return logic.GetChipTruck()->IsInitialized() ? &chipTruck : nullptr;
        case TGameChunk::Feller:
            return logic.GetFeller()->IsInitialized() ? &feller : nullptr;
        default:
            return nullptr;
        }
    }

private:
    TGameLogicManager& logic;
    TRecordChunk<TTruckAutopilot> truck;
    TRecordChunk<TLifter> lifter;
    TCutterChunk cutter;
    TRecordChunk<TPuller> puller;
    TRecordChunk<TChipTruck> chipTruck;
    TFellerChunk feller;
};

constexpr int CraneRecords[] = {TGameLogicManager::MachineSawmillCrane, TGameLogicManager::MachineTruckCrane};

} // namespace

template <class T>
int TGameLogicManager::_SaveRecords(TGameSaveContext& context, DArray<T, 1>& records, TGameChunk chunk,
                                    const char* text)
{
    for (int i = 0; i < records.Count(); ++i)
    {
        if (context.WriteInt(static_cast<int32_t>(TClusterHandle::Make(T::TypeId, i).Value())))
        {
            LOG_ERROR(ObjectsSavePrefix, "save context write error (obj)");
            return 1;
        }
        TRecordChunk<T> owner(records[i]);
        if (context.RecurseSave(chunk, owner))
        {
            LOG_ERROR(ObjectsSavePrefix, "recursive save context write error (%s)", text);
            return 1;
        }
        if (context.WriteInt(records[i].GetControlPlayerId()))
        {
            LOG_ERROR(ObjectsSavePrefix, "save context write error (id)");
            return 1;
        }
    }
    return 0;
}

template <class T>
int TGameLogicManager::_LoadRecords(TGameSaveContext& context, DArray<T, 1>& records, TGameChunk chunk,
                                    const char* text)
{
    for (int i = 0; i < records.Count(); ++i)
    {
        int32_t value = 0;
        if (context.ReadInt(value))
        {
            LOG_ERROR(ObjectsLoadPrefix, "load context read error (obj)");
            return 1;
        }
        // The handle must name one of this level's records of the class: a
        // file of another level names none.
        const TClusterHandle handle(static_cast<uint32_t>(value));
        if (handle.TypeId() != T::TypeId || static_cast<int>(handle.Index()) >= records.Count())
        {
            LOG_ERROR(ObjectsLoadPrefix, "invalid cluster handle 0x%08x (obj)", handle.Value());
            return 1;
        }
        T& named = records[static_cast<int>(handle.Index())];
        TRecordChunk<T> owner(named);
        if (context.RecurseLoad(chunk, owner))
        {
            LOG_ERROR(ObjectsLoadPrefix, "recursive load context read error (%s)", text);
            return 1;
        }
        if constexpr (std::is_same_v<T, TTree>)
            SettleLyingTree(named);
        int32_t id = -1;
        if (context.ReadInt(id))
        {
            LOG_ERROR(ObjectsLoadPrefix, "load context read error (id)");
            return 1;
        }
        records[i].SetControlPlayerId(id);
    }
    return 0;
}

int TGameLogicManager::_SaveObjects(TGameSaveContext& context)
{
    if (_SaveRecords(context, trees, TGameChunk::Tree, "tree") ||
        _SaveRecords(context, trunks, TGameChunk::Trunk, "trunk"))
        return 1;
    TMachineOwners owners(*this);
    for (const TMachineRow& row : MachineRows)
    {
        TGameSaveOwner* owner = owners.Find(row.chunk);
        if (context.WriteFlag(owner ? 1 : 0))
        {
            LOG_ERROR(ObjectsSavePrefix, "save context write flag error (isavaiable)");
            return 1;
        }
        if (!owner)
            continue;
        if (context.RecurseSave(row.chunk, *owner))
        {
            LOG_ERROR(ObjectsSavePrefix, "recursive save context write error (%s)", GameChunkText(row.chunk));
            return 1;
        }
        if (context.WriteInt(GetMachineController(row.record)))
        {
            LOG_ERROR(ObjectsSavePrefix, "save context write error (id)");
            return 1;
        }
    }
    for (int i = 0; i < players.Count(); ++i)
    {
        TPlayerChunk owner(players[i], trees.Count());
        if (context.RecurseSave(TGameChunk::Player, owner))
        {
            LOG_ERROR(ObjectsSavePrefix, "recursive save context write error (player)");
            return 1;
        }
    }
    TIdleCranes idle;
    TGameSaveOwner& cranes = g_CraneManager ? static_cast<TGameSaveOwner&>(*g_CraneManager) : idle;
    if (context.RecurseSave(TGameChunk::Cranes, cranes))
    {
        LOG_ERROR(ObjectsSavePrefix, "recursive save context write error (pCraneMng)");
        return 1;
    }
    for (int record : CraneRecords)
    {
        if (context.WriteInt(GetMachineController(record)))
        {
            LOG_ERROR(ObjectsSavePrefix, "save context write error (id)");
            return 1;
        }
    }
    return 0;
}

int TGameLogicManager::_LoadObjects(TGameSaveContext& context)
{
    if (_LoadRecords(context, trees, TGameChunk::Tree, "tree") ||
        _LoadRecords(context, trunks, TGameChunk::Trunk, "trunk"))
        return 1;
    TMachineOwners owners(*this);
    for (const TMachineRow& row : MachineRows)
    {
        int32_t available = 0;
        if (context.ReadFlag(available))
        {
            LOG_ERROR(ObjectsLoadPrefix, "load context read flag error (isavaiable)");
            return 1;
        }
        if (!available)
            continue;
        // A machine the level lacks, or one that stores nothing yet, has no
        // chunk to read.
        TGameSaveOwner* owner = owners.Find(row.chunk);
        if (!owner || context.RecurseLoad(row.chunk, *owner))
        {
            LOG_ERROR(ObjectsLoadPrefix, "recursive load context read error (%s)", GameChunkText(row.chunk));
            return 1;
        }
        int32_t id = -1;
        if (context.ReadInt(id))
        {
            LOG_ERROR(ObjectsLoadPrefix, "load context read error (id)");
            return 1;
        }
        if (TGameVehicle* record = GetMachineRecord(row.record))
            record->SetControlPlayerId(id);
    }
    for (int i = 0; i < players.Count(); ++i)
    {
        TPlayerChunk owner(players[i], trees.Count());
        if (context.RecurseLoad(TGameChunk::Player, owner))
        {
            LOG_ERROR(ObjectsLoadPrefix, "recursive load context read error (player)");
            return 1;
        }
    }
    TIdleCranes idle;
    TGameSaveOwner& cranes = g_CraneManager ? static_cast<TGameSaveOwner&>(*g_CraneManager) : idle;
    if (context.RecurseLoad(TGameChunk::Cranes, cranes))
    {
        LOG_ERROR(ObjectsLoadPrefix, "recursive load context read error (pCraneMng)");
        return 1;
    }
    for (int record : CraneRecords)
    {
        int32_t id = -1;
        if (context.ReadInt(id))
        {
            LOG_ERROR(ObjectsLoadPrefix, "load context read error (id)");
            return 1;
        }
        if (TGameVehicle* vehicle = GetMachineRecord(record))
            vehicle->SetControlPlayerId(id);
    }
    return 0;
}
