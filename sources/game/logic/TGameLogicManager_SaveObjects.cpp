// The "game" chunk's parts after the vehicles: for each of the six single
// machines an availability byte (and, when set, its chunk and the
// controller of its sync record), the players' chunks, and the "cranes"
// chunk with the controllers of the two cranes' records.
//
// Trees, logs, players and machines are stored only once they write a chunk
// of their own: until then the payload is that of a level without them, a 0
// byte per machine and nothing for the others.
#include "game/logic/TGameLogicManager.h"

#include "core/system/TSystemLog.h"
#include "qgame/savegame/TGameSaveContext.h"

#include <iterator>

namespace {

constexpr const char* SavePrefix = "TGameLogicManager::OnSaveGame(): error: ";
constexpr const char* LoadPrefix = "TGameLogicManager::OnLoadGame(): error: ";

// The six single machines in the payload's order, by their chunks' texts.
constexpr const char* MachineTexts[] = {"truck", "lifter", "puller", "cutter", "chiptruck", "feller"};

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

constexpr int CraneRecords[] = {TGameLogicManager::MachineSawmillCrane, TGameLogicManager::MachineTruckCrane};

} // namespace

int TGameLogicManager::_SaveObjects(TGameSaveContext& context)
{
    for (size_t i = 0; i < std::size(MachineTexts); ++i)
    {
        if (context.WriteFlag(0))
        {
            LOG_ERROR(SavePrefix, "save context write flag error (isavaiable)");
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
    for (const char* machine : MachineTexts)
    {
        int32_t available = 0;
        if (context.ReadFlag(available))
        {
            LOG_ERROR(LoadPrefix, "load context read flag error (isavaiable)");
            return 1;
        }
        // No machine of this build reads its chunk yet.
        if (available)
        {
            LOG_ERROR(LoadPrefix, "recursive load context read error (%s)", machine);
            return 1;
        }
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
