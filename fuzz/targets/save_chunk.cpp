// A saved game's chunks: nested chunks of the chunk table's names, each
// holding every primitive of the save context (SaveChunkOwner.h), read from
// memory.
#include "FuzzEnvironment.h"
#include "SaveChunkOwner.h"

#include "core/stream/TMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    if (size > (1u << 20))
        return -1;
    std::vector<uint8_t> bytes(data, data + size);
    TMemoryStream stream;
    stream.Open(bytes.data(), static_cast<int>(bytes.size()));
    TGameSaveContext context(stream, 0, TGameSaveContext::SavedGamePatchLevel);
    TFuzzChunkOwner game(TGameChunk::Game);
    context.RecurseLoad(TGameChunk::Game, game);
    return 0;
}
