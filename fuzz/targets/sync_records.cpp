// Sync records as a synchronisation message's receiver reads them: one
// record after the other until the bytes are used up or a record ends the
// reading. One manager, in a game as slot 1, and one table of objects serve
// every run: four test objects, then the trees, logs and machine sync
// records of tutorial 1 (GameSyncObjects.h), put back as the load left them
// before every input.
#include "FuzzEnvironment.h"
#include "GameSyncObjects.h"
#include "NetFuzzInput.h"

#include "core/stream/TMemoryStream.h"
#include "network/TMultiPlayerManager.h"
#include "network/TNetworkClient.h"

#include <cstring>
#include <memory>

namespace {

struct TSyncTable
{
    TMultiPlayerManager* manager = nullptr;
    TGameSyncObjects game;
    bool withGame = false;
};

TSyncTable& Table()
{
    static TFuzzSyncObject objects[NetFuzzInput::SyncObjectCount] = {TFuzzSyncObject(0), TFuzzSyncObject(1),
                                                                      TFuzzSyncObject(2), TFuzzSyncObject(3)};
    static TNetworkClient client;
    static TSyncTable* table = [] {
        TSyncTable* made = new TSyncTable;
        made->manager = new TMultiPlayerManager();
        made->manager->client = &client;
        made->manager->SetLocalPlayerId(1);
        for (TFuzzSyncObject& object : objects)
            made->manager->AddSyncObject(&object);
        // The registry uses the image in place until the process ends.
        static TGameChunkLevel& level = *new TGameChunkLevel;
        made->withGame = made->game.Register(level, *made->manager);
        return made;
    }();
    return *table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    TSyncTable& table = Table();
    if (table.withGame)
        table.game.Restore();
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    std::memcpy(bytes.get(), data, size);
    TMemoryStream stream;
    stream.Open(bytes.get(), static_cast<int>(size));
    TSyncStream sync(&stream, 0);
    // Each record moves the position on by at least its 8-byte head.
    for (size_t records = 0; records <= size / 8 && stream.GetPosition() < stream.GetSize(); ++records)
        table.manager->ReadSyncObject(&sync);
    return 0;
}
