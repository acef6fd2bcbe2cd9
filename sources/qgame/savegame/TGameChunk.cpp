#include "qgame/savegame/TGameChunk.h"

namespace {

constexpr const char* s_ChunkTexts[] = {"game",   "vehicles", "vehicle", "tree",      "trunk",
                                        "truck",  "lifter",   "puller",  "cutter",    "chiptruck",
                                        "feller", "player",   "cranes",  "crane"};
static_assert(sizeof(s_ChunkTexts) / sizeof(s_ChunkTexts[0]) == static_cast<int>(TGameChunk::Count),
              "one text per chunk");

} // namespace

const char* GameChunkText(TGameChunk chunk)
{
    return s_ChunkTexts[static_cast<int>(chunk)];
}

TName GameChunkName(TGameChunk chunk)
{
    return TName(GameChunkText(chunk), 1);
}

void InternGameChunkNames()
{
    for (const char* text : s_ChunkTexts)
        TName(text, 1);
}
