#pragma once
// The game parameters at the head of a "game" chunk (game.save's file, a
// saved game's body) as the game logic wrote them, the rest of the chunk
// passed over; and the running level's chunk written as game.save writes it.
#include "core/stream/TMemoryStream.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameParameters.h"
#include "qgame/savegame/TGameSaveContext.h"

#include <string>

class TSavedGameParameters : public TGameSaveOwner
{
public:
    int OnSaveGame(TGameSaveContext&) override { return 1; }
    int OnLoadGame(TGameSaveContext& context) override
    {
        TStream& stream = context.GetStream();
        if (parameters.ReadRaw(&stream))
            return 1;
        return stream.Seek(context.GetChunkEnd(), 0);
    }

    // Reads them out of the bytes: false when they do not hold one chunk.
    bool Read(std::string bytes)
    {
        TMemoryStream stream;
        stream.Open(bytes.data(), static_cast<int>(bytes.size()));
        TGameSaveContext context(stream, 0, TGameSaveContext::CommandFilePatchLevel);
        return context.RecurseLoad(TGameChunk::Game, *this) == 0 &&
               stream.GetPosition() == static_cast<int>(bytes.size());
    }

    TGameParameters parameters;
};

// The running level's "game" chunk, as game.save writes it; empty when the
// writing failed.
inline std::string SaveRunningGame(TGameLogicManager& logic)
{
    TMemoryStream stream;
    TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
    if (context.RecurseSave(TGameChunk::Game, logic) != 0 || stream.GetSize() == 0)
        return {};
    return std::string(reinterpret_cast<const char*>(stream.GetBuffer(0)), static_cast<size_t>(stream.GetSize()));
}
