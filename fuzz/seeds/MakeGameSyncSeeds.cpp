// First inputs of the sync record target for the game's objects: records
// of tutorial 1's trees and logs as the game writes them, against the same
// table as the target's (its four test objects, then the level's trees and
// logs, then its machine sync records): a tree felled and lying, a tree
// standing far away, a log spawned and in play, a log in the pool; the
// record of the player on foot, the cutter's full record (the level's
// feller and lifter taken as present), the cutter's record as a client
// that drives it writes it (input only), record 8 with the chip truck's
// payload, chipping under the machine and emptying at the factory, and the
// sawmill crane's record of a crane slewed, raised, lowered and closing on
// the host.
#include "GameSyncObjects.h"
#include "NetFuzzInput.h"

#include "core/stream/TMemoryStream.h"
#include "network/transport/TNetworkClient.h"

#include <filesystem>
#include <fstream>
#include <memory>

void WriteGameSyncSeeds(const std::filesystem::path& out)
{
    namespace fs = std::filesystem;
    if (!g_GameLogicManager)
        return;
    TNetworkClient client;
    auto manager = std::make_unique<TMultiPlayerManager>();
    manager->client = &client;
    manager->SetLocalPlayerId(0);
    TFuzzSyncObject objects[NetFuzzInput::SyncObjectCount] = {TFuzzSyncObject(0), TFuzzSyncObject(1),
                                                              TFuzzSyncObject(2), TFuzzSyncObject(3)};
    for (TFuzzSyncObject& object : objects)
        manager->AddSyncObject(&object);
    TGameChunkLevel level;
    TGameSyncObjects game;
    if (!game.Register(level, *manager))
        return;
    TGameLogicManager& logic = *g_GameLogicManager;
    TMemoryStream stream;
    TSyncStream sync(&stream, 1);
    if (logic.GetTreeCount() >= 2)
    {
        TTree& felled = *logic.GetTree(0);
        if (felled.pProp)
            felled.pProp->Activate(2);
        felled.StartFall();
        felled.Land();
        manager->WriteSyncObject(&felled, &sync);
        manager->WriteSyncObject(logic.GetTree(1), &sync);
    }
    if (logic.GetTrunkCount() >= 2)
    {
        TTrunk& spawned = *logic.GetTrunk(0);
        spawned.Spawn();
        spawned.Release();
        manager->WriteSyncObject(&spawned, &sync);
        manager->WriteSyncObject(logic.GetTrunk(1), &sync);
    }
    fs::create_directories(out / "sync_records");
    std::ofstream(out / "sync_records" / "seed-trees-and-logs", std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.GetBuffer(0)), stream.GetSize());

    const auto writeRecord = [&](int machine, const char* name) {
        TGameVehicle* record = logic.GetMachineRecord(machine);
        if (!record)
            return;
        TMemoryStream recordStream;
        TSyncStream recordSync(&recordStream, 1);
        manager->WriteSyncObject(record, &recordSync);
        std::ofstream(out / "sync_records" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(recordStream.GetBuffer(0)), recordStream.GetSize());
    };
    writeRecord(TGameLogicManager::MachinePlayer, "seed-machine-player-on-foot");
    if (TGameVehicle* cutter = logic.GetMachineRecord(TGameLogicManager::MachineCutter))
    {
        cutter->controlPlayerId = 0;
        writeRecord(TGameLogicManager::MachineCutter, "seed-machine-cutter");
        // A client tells its own machine's record apart by the game it is in.
        TMultiPlayerManager* previous = g_MultiPlayerManager;
        g_MultiPlayerManager = manager.get();
        manager->SetLocalPlayerId(2);
        cutter->controlPlayerId = 2;
        writeRecord(TGameLogicManager::MachineCutter, "seed-machine-input-only");
        manager->SetLocalPlayerId(0);
        g_MultiPlayerManager = previous;
        cutter->controlPlayerId = -1;
    }
    if (TGameVehicle* chip = logic.GetMachineRecord(TGameLogicManager::MachineChipTruck); chip && chip->pChipTruck)
    {
        TChipTruck& truck = *chip->pChipTruck;
        const TChipTruck idle = truck;
        truck.MachineState = TChipTruck::cmsChipping;
        truck.fill = 40;
        truck.machinecontent = 35;
        truck.machinedistance = 0.2f;
        chip->controlPlayerId = 0;
        writeRecord(TGameLogicManager::MachineChipTruck, "seed-machine-chip-truck");
        truck.MachineState = TChipTruck::cmsIdle;
        truck.FactoryState = TChipTruck::fsEmptying;
        truck.fill = 100;
        truck.machinedistance = 30.0f;
        writeRecord(TGameLogicManager::MachineChipTruck, "seed-machine-chip-truck-emptying");
        chip->controlPlayerId = -1;
        truck = idle;
    }
    if (TGameVehicle* record = logic.GetMachineRecord(TGameLogicManager::MachineSawmillCrane); record && record->pCrane)
    {
        TCraneControls& controls = record->pCrane->Controls;
        controls.rotation = 30.0f;
        controls.rotationheld = 1;
        controls.rotationdirection = -1;
        controls.rotationspeed = 2.0f;
        controls.extension = 10.0f;
        controls.springval = 2.0f;
        controls.hoistdirection = -1;
        controls.hoistactive = 1;
        controls.forkdirection = 1;
        record->controlPlayerId = 0;
        writeRecord(TGameLogicManager::MachineSawmillCrane, "seed-machine-sawmill-crane");
        record->controlPlayerId = -1;
    }
    manager->client = nullptr;
    level.Unload();
}
