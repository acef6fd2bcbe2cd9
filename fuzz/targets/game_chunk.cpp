// A "game" chunk, as game.load reads it from a file, read from memory into
// level 11 loaded headless (GameChunkLevel.h), the level that carries the
// machines: the parameters, the effects' transition, the game state, the
// vehicles with their bodies, the trees, the machines' availability and
// chunks (the puller's among them) and the cranes. The level's own chunk,
// written once after the load, is read back before every input, so that no
// run carries over into the next.
//
// Under 1,000 runs a second (about 100 to 300 alone on one core on a busy
// machine) mostly by that read-back: a profile shows over half of the time
// reading chunks, the level's and the input's, and over half of that in
// the physics stand-in, which rebuilds a body's collision shape whenever a
// chunk sets the pose of one of its shapes.
#include "FuzzEnvironment.h"
#include "GameChunkLevel.h"

#include "core/stream/TMemoryStream.h"
#include "game/logic/TGameLogicManager.h"
#include "qgame/savegame/TGameSaveContext.h"

#include <vector>

namespace {

int ReadGameChunk(std::vector<uint8_t>& bytes)
{
    TMemoryStream stream;
    stream.Open(bytes.data(), static_cast<int>(bytes.size()));
    TGameSaveContext context(stream, 0, TGameSaveContext::CommandFilePatchLevel);
    return context.RecurseLoad(TGameChunk::Game, *g_GameLogicManager);
}

// Level 11 and its chunk as it loaded; empty when the level is missing.
std::vector<uint8_t>& LevelChunk()
{
    static std::vector<uint8_t> chunk = [] {
        std::vector<uint8_t> bytes;
        // The registry uses the image in place until the process ends: the
        // managers let go of it only in their own destructors.
        static TGameChunkLevel& level = *new TGameChunkLevel;
        if (!g_GameLogicManager || !level.Load(std::string(QUELLARY_DATA_PATH) + "/data/level11.data"))
            return bytes;
        TMemoryStream stream;
        TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
        if (context.RecurseSave(TGameChunk::Game, *g_GameLogicManager) == 0)
            bytes.assign(stream.GetBuffer(0), stream.GetBuffer(0) + stream.GetSize());
        return bytes;
    }();
    return chunk;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    std::vector<uint8_t>& level = LevelChunk();
    if (level.empty() || size > (1u << 20))
        return -1;
    ReadGameChunk(level);
    std::vector<uint8_t> bytes(data, data + size);
    ReadGameChunk(bytes);
    return 0;
}
