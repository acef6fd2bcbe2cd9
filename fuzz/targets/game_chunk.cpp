// A "game" chunk, as game.load reads it from a file, read from memory into
// level 11 loaded headless (GameChunkLevel.h), the level that carries the
// machines: the parameters, the effects' transition, the game state, the
// vehicles with their bodies, the trees, the machines' availability and
// chunks (the puller's among them) and the cranes. The level's own chunk,
// written once after the load, is read back before every input, so that no
// run carries over into the next. The names the level and the chunk
// markers make are kept in the store every run starts from rather than
// made again in every run (inserting each into the sorted store).
//
// Reading the level's chunk back sets the pose of every shape of every
// body, nearly all of them to the pose they have: the physics stand-in
// leaves a body's collision alone then, which was half of a run's time.
#include "FuzzEnvironment.h"
#include "FuzzFolder.h"
#include "GameChunkLevel.h"

#include "core/stream/TMemoryStream.h"
#include "game/logic/TGameLogicManager.h"
#include "qgame/savegame/TGameSaveContext.h"

#include <vector>

namespace {

// The stream reads the bytes in place: a read never writes to them.
int ReadGameChunk(const uint8_t* data, size_t size)
{
    TMemoryStream stream;
    stream.Open(const_cast<uint8_t*>(data), static_cast<int>(size));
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
        // The names of the level and of the chunk's markers stay in the
        // store every run starts from, as they stay in the program.
        FuzzKeepNames();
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
    ReadGameChunk(level.data(), level.size());
    ReadGameChunk(data, size);
    return 0;
}
