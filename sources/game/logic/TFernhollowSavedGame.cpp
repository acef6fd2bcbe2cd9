/*
 * Stores a game as a short header, the level code and the parameter summary, followed by the full
 * state of the game logic manager. OnPreLoad reads only the header, for listing. OnLoad reads the
 * header again and then the state, so OnSave must keep that order.
 */
#include "game/logic/TFernhollowSavedGame.h"

#include "core/stream/TStream.h"
#include "core/system/TSystemLog.h"
#include "game/logic/TGameLogicManager.h"
#include "qgame/player/TPlayerProfileManager.h"
#include "qgame/savegame/TGameSaveContext.h"

int TFernhollowSavedGame::OnPreLoad(int32_t level, TStream* stream)
{
    if (level != PatchLevel)
    {
        LOG_ERROR("TFernhollowSavedGame::OnPreLoad(): error: ",
                  "Saved game is from a different patch level. Don't know how to convert.");
        return 1;
    }
    if (stream->Read(&levelCode, 4) != 4)
        return 1;
    // A short summary still lists the saved game: its level is known.
    parameters.ReadSummary(stream);
    return 0;
}

int TFernhollowSavedGame::OnSave(TStream* stream)
{
    if (!g_GameLogicManager)
        return 1;
    levelCode = g_GameLogicManager->GetLevel();
    if (stream->Write(&levelCode, 4) != 4)
        return 1;
    // A copy, so the summary written and the one kept for the list are the same.
    const TGameParameters summary = g_GameLogicManager->parameters;
    if (summary.WriteSummary(stream) != 0)
        return 1;
    parameters = summary;
    TGameSaveContext context(*stream, 1, TPlayerProfileManager::ExpectedPatchLevel());
    return context.RecurseSave(TGameChunk::Game, *g_GameLogicManager) != 0 ? 1 : 0;
}

int TFernhollowSavedGame::OnLoad(int32_t level, TStream* stream)
{
    if (!g_GameLogicManager)
        return 1;
    // The level was chosen from the listed header already.
    int32_t storedLevel = 0;
    // Read only to move the stream on to the summary.
    if (stream->Read(&storedLevel, 4) != 4)
        return 1;
    if (parameters.ReadSummary(stream) != 0)
        return 1;
    // The manager receives the parameters before its state is loaded, so they are in place during
    // RecurseLoad.
    g_GameLogicManager->parameters = parameters;
    TGameSaveContext context(*stream, 0, level);
    return context.RecurseLoad(TGameChunk::Game, *g_GameLogicManager) != 0 ? 1 : 0;
}
