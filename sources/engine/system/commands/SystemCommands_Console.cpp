// The console commands that inspect what the command manager holds:
// commands, variables and environment variables, and the help of one
// command. Each lists in the order of its set; a single parameter filters by
// name (by value for environment variables).
#include "engine/system/commands/SystemCommands.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/variables/TVariable.h"

namespace {

using namespace SystemCommands;

// Prints one line per command, with its name and short help.
class TCommandcommand_list : public TCommand
{
public:
    TCommandcommand_list() : TCommand("command_list", "list commands", "List all console commands.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve)
            return;
        // Any count other than one lists every visible command.
        const char* filter = Filter(instruction);
        for (int i = 0; i < g_CommandManager->GetCommandCount(); ++i)
        {
            const TCommand* command = g_CommandManager->GetCommand(i);
            // Nonzero flags keep a command out of the list, even when the filter is its full name.
            if (command->flags == 0 && Contains(command->name.asChar(), filter))
                g_CommandManager->Print("   %s|200^k%s", command->name.asChar(), command->shortHelp);
        }
    }
};

// Prints each variable with its value in script form.
class TCommandvariables_list : public TCommand
{
public:
    TCommandvariables_list() : TCommand("variables_list", "list variables", "List console variables.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve)
            return;
        const char* filter = Filter(instruction);
        for (int i = 0; i < g_CommandManager->GetVariableCount(); ++i)
        {
            const TVariable* variable = g_CommandManager->GetVariable(i);
            if (!Contains(variable->name.asChar(), filter))
                continue;
            // The letter completes the colour code in the format below. Never saved is tested
            // before modified, so it wins when both flags are set.
            const char colour = (variable->flags & TVariable::FlagNeverSaved) ? 'l'
                                : (variable->flags & TVariable::FlagModified) ? 'F'
                                                                              : 'k';
            g_CommandManager->Print("   %s|320^%c%s", variable->name.asChar(), colour, variable->value.ToScriptText());
        }
    }
};

// Works like variables_list, but prints the help text in place of the value.
class TCommandvariables_help : public TCommand
{
public:
    TCommandvariables_help()
        : TCommand("variables_help", "variables description", "Diaply description for console variables.", 0)
    {
    }
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve)
            return;
        const char* filter = Filter(instruction);
        for (int i = 0; i < g_CommandManager->GetVariableCount(); ++i)
        {
            const TVariable* variable = g_CommandManager->GetVariable(i);
            // The filter looks at the name only; a word that occurs just in the help text finds
            // nothing.
            if (Contains(variable->name.asChar(), filter))
                g_CommandManager->Print("   %s|320^k%s", variable->name.asChar(), variable->help.asChar());
        }
    }
};

class TCommandenvironment_list : public TCommand
{
public:
    TCommandenvironment_list()
        : TCommand("environment_list", "list environment variables", "List all environment variables.", 0)
    {
    }
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve)
            return;
        const char* filter = Filter(instruction);
        // A reference to the manager's own set, so nothing is copied; the loop only reads it.
        const TCommandManager::TEnvironmentSet& environment = g_CommandManager->GetEnvironment();
        for (int i = 0; i < environment.Count(); ++i)
        {
            // The match is case-sensitive, and a variable's key plays no part in it.
            if (Contains(environment[i].value.asChar(), filter))
                g_CommandManager->Print("   %s|200^k%s", environment[i].key.asChar(), environment[i].value.asChar());
        }
    }
};

class TCommandenvironment_set : public TCommand
{
public:
    TCommandenvironment_set() : TCommand("environment_set", "set environment variable", "Set environment variable.", 0)
    {
    }
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        // Exactly a name and a value are needed. A value with blanks has to arrive as one
        // parameter, since further words make the count wrong.
        if (!CheckCount(instruction, 2) || resolve)
            return;
        g_CommandManager->SetEnvironment(instruction.parameters[0], instruction.parameters[1]);
    }
};

// Prints the long help of one command, found by its exact name rather than by a filter.
class TCommandhelp : public TCommand
{
public:
    TCommandhelp() : TCommand("help", "help for commands", "Displays help for specific command.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (!CheckCount(instruction, 1) || resolve)
            return;
        // The position is negative when no command has this name, so it must be tested before
        // GetCommand is called with it.
        const int index = g_CommandManager->FindCommand(instruction.parameters[0]);
        if (index < 0)
        {
            g_CommandManager->PrintError("'%s': undeclared command", instruction.parameters[0].asChar());
            return;
        }
        // The help goes through %s rather than serving as the format itself, so that a percent
        // sign in it is printed as it stands.
        g_CommandManager->Print("%s", g_CommandManager->GetCommand(index)->longHelp);
    }
    // The visible commands whose names contain the word typed as the first
    // parameter, unless that word already names a command.
    void GetCompletion(const char* prefix, int wordCount, const char* partial, TCompletionList& completions,
                       TCompletionList& descriptions) override
    {
        // A complete name ends the completion, even if longer names contain it: for help nothing
        // is offered, although variables_help contains the word; for hel both are.
        if (wordCount != 1 || g_CommandManager->FindCommand(TName(partial, 0)) >= 0)
            return;
        for (int i = 0; i < g_CommandManager->GetCommandCount(); ++i)
        {
            const TCommand* command = g_CommandManager->GetCommand(i);
            // The same rule as in command_list: commands with nonzero flags are not offered.
            if (command->flags != 0 || !Contains(command->name.asChar(), partial))
                continue;
            // The line is built in a local text, which has to last until AddCompletion returns.
            TCompletionText text;
            text.Append(prefix, 1);
            text.Append(" ", 1);
            text.Append(command->name.asChar(), 1);
            AddCompletion(completions, descriptions, text.c_str(), command->shortHelp);
        }
    }
};

// The sets these commands list are read when a command runs, not when these objects are
// constructed, so variables and commands added later show up as well.
TCommandcommand_list s_CommandList;
TCommandvariables_list s_VariablesList;
TCommandvariables_help s_VariablesHelp;
TCommandenvironment_list s_EnvironmentList;
TCommandenvironment_set s_EnvironmentSet;
TCommandhelp s_Help;

} // namespace
