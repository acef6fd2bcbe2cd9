// A "game" chunk, as game.load reads it from a file, read from memory into
// level 11 loaded headless (GameChunkLevel.h), the level that carries the
// machines: the parameters, the effects' transition, the game state, the
// vehicles with their bodies, the trees, the machines' availability and
// chunks (the puller's among them) and the cranes. The level's own chunk,
// written once after the load and read back once then, is read back after
// every input, so that no run carries over into the next and every run
// hands back what it made (libFuzzer re-runs an input whose allocations do
// not balance, to look for a leak). The names the level and the chunk
// markers make are kept in the store every run starts from rather than
// made again in every run (inserting each into the sorted store).
//
// Reading the level's chunk back puts nearly every body where it already
// stands: the reader leaves such a body's node alone (SavedBodyPose.h) and
// the physics stand-in its collision, which were most of a run's time.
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

// Level 11, whose image the registry uses in place until the process ends
// (the managers let go of it only in their own destructors), and its chunk
// as it loaded: empty when the level is missing.
struct TLevelChunk
{
    TGameChunkLevel level;
    std::vector<uint8_t> chunk;
};
TLevelChunk* s_Level = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzInitialize(argc, argv);
    s_Level = new TLevelChunk;
    if (g_GameLogicManager && s_Level->level.Load(std::string(QUELLARY_DATA_PATH) + "/data/level11.data"))
    {
        TMemoryStream stream;
        TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
        if (context.RecurseSave(TGameChunk::Game, *g_GameLogicManager) == 0)
            s_Level->chunk.assign(stream.GetBuffer(0), stream.GetBuffer(0) + stream.GetSize());
        // Every input then reads into the level as its chunk reads back.
        if (!s_Level->chunk.empty())
            ReadGameChunk(s_Level->chunk.data(), s_Level->chunk.size());
    }
    // The names of the level and of the chunk's markers stay in the store
    // every run starts from, as they stay in the program.
    FuzzKeepNames();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    const std::vector<uint8_t>& level = s_Level->chunk;
    if (level.empty() || size > (1u << 20))
        return -1;
    ReadGameChunk(data, size);
    ReadGameChunk(level.data(), level.size());
    return 0;
}
