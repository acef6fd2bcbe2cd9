// The game's console commands: game_save and game_load store and restore the
// running level's state in a file of one "game" chunk, and the cheat
// commands unlock and use the test shortcuts. All are typed with a point
// (game.save) and do nothing in the console's resolve pass.
#include "game/logic/GameCheats.h"

#include "core/stream/TFileStream.h"
#include "core/stream/TMemoryStream.h"
#include "core/stream/WholeFile.h"
#include "core/system/TSystemLog.h"
#include "engine/system/commands/SystemCommands.h"
#include "game/logic/TGameLogicManager.h"
#include "qgame/savegame/TGameSaveContext.h"

namespace {

using SystemCommands::CheckCount;

int s_LoggedIn = 0;
int s_AllLevelsOpen = 0;

class TCommandcheating_login : public TCommand
{
public:
    TCommandcheating_login() : TCommand("cheating_login", "", "", 0) {}

    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve || !CheckCount(instruction, 1))
            return;
        static const TName accessCode("QuTeMoLaVinoRedaxa");
        s_LoggedIn = instruction.parameters[0] == accessCode ? 1 : 0;
    }
};

class TCommandcheating_endlevel : public TCommand
{
public:
    TCommandcheating_endlevel() : TCommand("cheating_endlevel", "", "", 0) {}

    // The chips are left: the next update's rules decide the level.
    void Execute(TCommandInstruction&, int resolve) override
    {
        if (resolve || !s_LoggedIn || !g_GameLogicManager)
            return;
        TGameParameters& parameters = g_GameLogicManager->parameters;
        parameters.logcount = parameters.targetlogs;
        parameters.treecount = parameters.targettrees;
    }
};

class TCommandcheating_openalllevels : public TCommand
{
public:
    TCommandcheating_openalllevels() : TCommand("cheating_openalllevels", "", "", 0) {}

    void Execute(TCommandInstruction&, int resolve) override
    {
        if (resolve || !s_LoggedIn)
            return;
        s_AllLevelsOpen = 1;
    }
};

// The file is one "game" chunk, no container header, at the command files'
// patch level. The chunk is built in memory and the file written whole, so
// the old file stays until a complete new one replaces it; a chunk that
// fails (logged by the chunk code) writes nothing.
class TCommandgame_save : public TCommand
{
public:
    TCommandgame_save() : TCommand("game_save", "", "", 0) {}

    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve || !CheckCount(instruction, 1) || !g_GameLogicManager)
            return;
        TMemoryStream memory;
        TGameSaveContext context(memory, 1, TGameSaveContext::CommandFilePatchLevel);
        if (context.RecurseSave(TGameChunk::Game, *g_GameLogicManager) != 0)
            return;
        const char* path = instruction.parameters[0].asChar();
        path = path ? path : "";
        const int size = memory.GetSize();
        if (const int error = __WriteWholeFile(path, memory.GetBuffer(0), static_cast<size_t>(size)))
            LOG_ERROR("TCommandgame_save::Execute(): error: ", "can't save '%s': %s", path, __WholeFileReason(error));
    }
};

class TCommandgame_load : public TCommand
{
public:
    TCommandgame_load() : TCommand("game_load", "", "", 0) {}

    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve || !CheckCount(instruction, 1) || !g_GameLogicManager)
            return;
        TFileStream file;
        file.Open(instruction.parameters[0], FileStreamModeRead);
        TGameSaveContext context(file, 0, TGameSaveContext::CommandFilePatchLevel);
        context.RecurseLoad(TGameChunk::Game, *g_GameLogicManager);
        file.Close();
    }
};

TCommandcheating_login s_CheatingLoginCommand;
TCommandcheating_endlevel s_CheatingEndLevelCommand;
TCommandcheating_openalllevels s_CheatingOpenAllLevelsCommand;
TCommandgame_save s_GameSaveCommand;
TCommandgame_load s_GameLoadCommand;

} // namespace

bool GameCheats::IsLoggedIn()
{
    return s_LoggedIn != 0;
}

bool GameCheats::AreAllLevelsOpen()
{
    return s_AllLevelsOpen != 0;
}
