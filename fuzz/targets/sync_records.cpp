// Sync records as a synchronisation message's receiver reads them: one
// record after the other until the bytes are used up or a record ends the
// reading. One manager, in a game as slot 1, and one table of objects serve
// every run: four test objects, then the trees, logs and machine sync
// records of tutorial 1 (GameSyncObjects.h); the objects an input's records
// went into are put back as the load left them at the end of its run.
#include "FuzzEnvironment.h"
#include "FuzzFolder.h"
#include "GameSyncObjects.h"
#include "NetFuzzInput.h"

#include "core/stream/TMemoryStream.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "network/transport/TNetworkClient.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

// Made once and kept for the process: the registry uses the level's image
// in place until the process ends.
struct TSyncTable
{
    TFuzzSyncObject objects[NetFuzzInput::SyncObjectCount] = {TFuzzSyncObject(0), TFuzzSyncObject(1),
                                                              TFuzzSyncObject(2), TFuzzSyncObject(3)};
    TNetworkClient client;
    TMultiPlayerManager* manager = nullptr;
    TGameChunkLevel level;
    TGameSyncObjects game;
    bool withGame = false;
};

TSyncTable* s_Table = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzInitialize(argc, argv);
    s_Table = new TSyncTable;
    s_Table->manager = new TMultiPlayerManager();
    s_Table->manager->client = &s_Table->client;
    s_Table->manager->SetLocalPlayerId(1);
    for (TFuzzSyncObject& object : s_Table->objects)
        s_Table->manager->AddSyncObject(&object);
    s_Table->withGame = s_Table->game.Register(s_Table->level, *s_Table->manager);
    FuzzKeepNames();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    TSyncTable& table = *s_Table;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    std::memcpy(bytes.get(), data, size);
    TMemoryStream stream;
    stream.Open(bytes.get(), static_cast<int>(size));
    TSyncStream sync(&stream, 0);
    // Each record moves the position on by at least its 8-byte head.
    for (size_t records = 0; records <= size / 8 && stream.GetPosition() < stream.GetSize(); ++records)
    {
        TSyncObject* object = table.manager->ReadSyncObject(&sync);
        if (object && table.withGame)
            table.game.Touch(object);
    }
    // What the records changed goes back before the run ends, so that the
    // run hands back what it made.
    if (table.withGame)
        table.game.Restore();
    for (TFuzzSyncObject& object : table.objects)
        std::fill(std::begin(object.state), std::end(object.state), 0u);
    return 0;
}
