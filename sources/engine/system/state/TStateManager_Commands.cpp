// The state manager's console variable and commands: save_directory,
// state_save, state_loadlast and state_load.
#include "engine/system/state/TStateManager.h"

#include "core/system/FileAttributes.h"
#include "core/system/TFindFile.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/commands/SystemCommands.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/variables/TVariable.h"

#include <cstdio>
#include <cstring>

namespace {

// Hands its value on to the state manager at each change.
class Tsave_directoryVariable : public TVariable
{
public:
    Tsave_directoryVariable() : TVariable("save_directory", "save directory", FlagNeverSaved, "save") {}

    void OnValueChanged() override
    {
        // The variable can change while no manager exists; the manager then keeps its own folder.
        if (!g_StateManager)
            return;
        const char* folder = value.ToString();
        // Expanding environment variables needs the command manager. Without one the text is used
        // as it stands.
        if (g_CommandManager)
            folder = g_CommandManager->ExpandEnvironment(folder);
        g_StateManager->SetSaveFolder(folder);
    }
};

// The parameter is a bare name, as Save adds the folder and the extension: with the default
// folder, "state_save slot1" writes save/slot1.save. The console shows one message for each kind
// of failure, and the log tells them apart.
class TCommandstate_save : public TCommand
{
public:
    TCommandstate_save() : TCommand("state_save", "state save", "Game state save.", 0) {}

    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        // A call with resolve set must not write a file, so it ends here, as does one with the
        // wrong number of parameters.
        if (resolve || !SystemCommands::CheckCount(instruction, 1))
            return;
        if (g_StateManager->Save(instruction.parameters[0].asChar()) != 0)
            g_CommandManager->PrintError("unable to save");
    }
};

class TCommandstate_loadlast : public TCommand
{
public:
    TCommandstate_loadlast() : TCommand("state_loadlast", "state latest load", "Load latest game state.", 0) {}

    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve || !SystemCommands::CheckCount(instruction, 0))
            return;
        // An empty save folder also ends in this message, because LoadLatest returns 1 when it
        // finds no file.
        if (g_StateManager->LoadLatest() != 0)
            g_CommandManager->PrintError("unable to load");
    }
};

// Load takes a path where Save takes a name, so the folder and the extension are added here.
class TCommandstate_load : public TCommand
{
public:
    TCommandstate_load() : TCommand("state_load", "state load", "Game state load.", 0) {}

    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve || !SystemCommands::CheckCount(instruction, 1))
            return;
        SString<TStateManager::PathSize> path(g_StateManager->GetSaveFolder());
        path.Append("/");
        path.Append(instruction.parameters[0].asChar());
        path.Append(".save");
        // No error is printed when the state has to wait for its level, since Load returns 0 for
        // that too.
        if (g_StateManager->Load(path.c_str()) != 0)
            g_CommandManager->PrintError("unable to load");
    }

    // The saves of the save folder, by name.
    void GetCompletion(const char* prefix, int wordCount, const char* partial, TCompletionList& completions,
                       TCompletionList& descriptions) override
    {
        if (wordCount != 1 || !g_StateManager)
            return;
        char typed[TCommandManager::PrintBufferSize];
        // The whole line typed so far, which is compared with whole candidate lines below.
        snprintf(typed, sizeof(typed), "%s%s", prefix, partial);
        char pattern[TStateManager::PathSize];
        // snprintf returns the length it needed. A result of 256 or more means the pattern was cut
        // and would search for something else.
        if (snprintf(pattern, sizeof(pattern), "%s/*.save", g_StateManager->GetSaveFolder()) >= TStateManager::PathSize)
            return;
        TFindFile search;
        for (int found = search.First(pattern); found == 0; found = search.Next())
        {
            if (search.Match().attributes & FileAttributeFolder)
                continue;
            char line[TCommandManager::PrintBufferSize];
            snprintf(line, sizeof(line), "%s%s ", prefix, search.Match().name);
            // The typed text may stand anywhere in the candidate, and case counts. With the prefix
            // "state_load " and the partial word "lev", the file level1.save gives "state_load
            // level1.save ", which contains "state_load lev".
            if (!strstr(line, typed))
                continue;
            // Cutting at the last dot removes the extension and the space after it, while a dot
            // inside the name stays: "quick.1.save " becomes "quick.1". It happens after the
            // comparison, so a name typed with its extension still matches.
            if (char* dot = strrchr(line, '.'))
                *dot = 0;
            AddCompletion(completions, descriptions, line, "");
        }
    }
};

// Constructing the variable is what makes it known, as the TVariable constructor links it into the
// list of variables.
Tsave_directoryVariable s_save_directory;
TCommandstate_save s_state_save;
TCommandstate_loadlast s_state_loadlast;
TCommandstate_load s_state_load;

} // namespace
