// The "game" chunk's parts after the vehicles: per tree and per log its
// cluster handle, its chunk and its controlling player; for each of the six
// single machines an availability byte (and, when set, its chunk and the
// controller of its sync record), the players' chunks, and the "cranes"
// chunk with the controllers of the two cranes' records.
//
// The cutter and the feller write their chunks; the other machines and the
// players are stored only once they write a chunk of their own: until then
// the payload is that of a level without them, a 0 byte per machine and
// nothing for the players.
#include "game/logic/TGameLogicManager.h"

#include "core/cluster/TClusterHandle.h"
#include "game/logic/BodyDynamics.h"
#include "core/system/TSystemLog.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "engine/render/TProp.h"
#include "qgame/savegame/TGameSaveContext.h"

#include <iterator>
#include <type_traits>

namespace {

constexpr const char* SavePrefix = "TGameLogicManager::OnSaveGame(): error: ";
constexpr const char* LoadPrefix = "TGameLogicManager::OnLoadGame(): error: ";

// The six single machines in the payload's order, by their chunks' texts.
constexpr const char* CutterText = "cutter";
constexpr const char* FellerText = "feller";
constexpr const char* MachineTexts[] = {"truck", "lifter", "puller", CutterText, "chiptruck", FellerText};

// The "cranes" chunk of a level whose cranes are not driven: no active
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
            LOG_ERROR(SavePrefix, "save context write error (obj)");
            return 1;
        }
        TRecordChunk<T> owner(records[i]);
        if (context.RecurseSave(chunk, owner))
        {
            LOG_ERROR(SavePrefix, "recursive save context write error (%s)", text);
            return 1;
        }
        if (context.WriteInt(records[i].GetControlPlayerId()))
        {
            LOG_ERROR(SavePrefix, "save context write error (id)");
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
            LOG_ERROR(LoadPrefix, "load context read error (obj)");
            return 1;
        }
        // The handle must name one of this level's records of the class: a
        // file of another level names none.
        const TClusterHandle handle(static_cast<uint32_t>(value));
        if (handle.TypeId() != T::TypeId || static_cast<int>(handle.Index()) >= records.Count())
        {
            LOG_ERROR(LoadPrefix, "invalid cluster handle 0x%08x (obj)", handle.Value());
            return 1;
        }
        T& named = records[static_cast<int>(handle.Index())];
        TRecordChunk<T> owner(named);
        if (context.RecurseLoad(chunk, owner))
        {
            LOG_ERROR(LoadPrefix, "recursive load context read error (%s)", text);
            return 1;
        }
        if constexpr (std::is_same_v<T, TTree>)
            SettleLyingTree(named);
        int32_t id = -1;
        if (context.ReadInt(id))
        {
            LOG_ERROR(LoadPrefix, "load context read error (id)");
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
    for (const char* machine : MachineTexts)
    {
        const bool cutter = machine == CutterText;
        const bool feller = machine == FellerText;
        const bool available =
            (cutter && GetCutter()->IsInitialized()) || (feller && GetFeller()->IsInitialized());
        if (context.WriteFlag(available ? 1 : 0))
        {
            LOG_ERROR(SavePrefix, "save context write flag error (isavaiable)");
            return 1;
        }
        if (!available)
            continue;
        TCutterChunk cutterOwner(*GetCutter(), trees.Count());
        TFellerChunk fellerOwner(*GetFeller(), *this);
        const int failed = cutter ? context.RecurseSave(TGameChunk::Cutter, cutterOwner)
                                  : context.RecurseSave(TGameChunk::Feller, fellerOwner);
        if (failed)
        {
            LOG_ERROR(SavePrefix, "recursive save context write error (%s)", machine);
            return 1;
        }
        if (context.WriteInt(GetMachineController(cutter ? MachineCutter : MachineFeller)))
        {
            LOG_ERROR(SavePrefix, "save context write error (id)");
            return 1;
        }
    }
    TIdleCranes cranes;
    if (context.RecurseSave(TGameChunk::Cranes, cranes))
    {
        LOG_ERROR(SavePrefix, "recursive save context write error (pCraneMng)");
        return 1;
    }
    for (int record : CraneRecords)
    {
        if (context.WriteInt(GetMachineController(record)))
        {
            LOG_ERROR(SavePrefix, "save context write error (id)");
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
    for (const char* machine : MachineTexts)
    {
        int32_t available = 0;
        if (context.ReadFlag(available))
        {
            LOG_ERROR(LoadPrefix, "load context read flag error (isavaiable)");
            return 1;
        }
        if (!available)
            continue;
        // The other machines do not read their chunks yet.
        const bool cutter = machine == CutterText;
        const bool feller = machine == FellerText;
        TCutterChunk cutterOwner(*GetCutter(), trees.Count());
        TFellerChunk fellerOwner(*GetFeller(), *this);
        const int failed = cutter   ? context.RecurseLoad(TGameChunk::Cutter, cutterOwner)
                           : feller ? context.RecurseLoad(TGameChunk::Feller, fellerOwner)
                                    : 1;
        if (failed)
        {
            LOG_ERROR(LoadPrefix, "recursive load context read error (%s)", machine);
            return 1;
        }
        int32_t id = -1;
        if (context.ReadInt(id))
        {
            LOG_ERROR(LoadPrefix, "load context read error (id)");
            return 1;
        }
        if (TGameVehicle* record = GetMachineRecord(cutter ? MachineCutter : MachineFeller))
            record->SetControlPlayerId(id);
    }
    TIdleCranes cranes;
    if (context.RecurseLoad(TGameChunk::Cranes, cranes))
    {
        LOG_ERROR(LoadPrefix, "recursive load context read error (pCraneMng)");
        return 1;
    }
    for (int record : CraneRecords)
    {
        int32_t id = -1;
        if (context.ReadInt(id))
        {
            LOG_ERROR(LoadPrefix, "load context read error (id)");
            return 1;
        }
        if (TGameVehicle* vehicle = GetMachineRecord(record))
            vehicle->SetControlPlayerId(id);
    }
    return 0;
}
