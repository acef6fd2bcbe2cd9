// command_save: writes the current settings back as command scripts that
// exec reads again. Four variables name the scripts ("system/<name>.qcom"):
// the start-up variables, the other variables, the command binds and the
// input actions. Each named script is replaced with every section whose
// variable holds its name, so with the defaults "device" gets the start-up
// variables, "settings" the variables and the binds (it is written twice,
// the same both times) and "actions" the input actions. An empty name writes
// no script.
#include "core/stream/TMemoryStream.h"
#include "core/stream/WholeFile.h"
#include "core/system/Format.h"
#include "core/system/TSystemLog.h"
#include "engine/input/TInput.h"
#include "engine/input/TInputBind.h"
#include "engine/input/TInputManager.h"
#include "engine/system/commands/SystemCommands.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/variables/TVariable.h"

#include <cstring>

namespace {

TVariable s_SaveVariables("command_save_variables", "Filename used for variables for 'command.save' command.", 0,
                          "settings");
TVariable s_SaveStartupVariables("command_save_startupvariables",
                                 "Filename used for startup variables for 'command.save' command.", 0, "device");
TVariable s_SaveCommandBinds("command_save_commandbinds",
                             "Filename used for command bindings for 'command.save' command.", 0, "settings");
TVariable s_SaveInputAction("command_save_inputaction", "Filename used for input actions for 'command.save' command.",
                            0, "actions");

// "set <name> <value>" for every saved variable with the flags asked for.
// Values without a script form (64-bit and hexadecimal integers) are left
// out: set cannot read them back.
void WriteVariables(TStream& file, bool startup)
{
    for (int i = 0; i < g_CommandManager->GetVariableCount(); ++i)
    {
        const TVariable* variable = g_CommandManager->GetVariable(i);
        const int flags = variable->flags;
        if (!(flags & TVariable::FlagModified) || (flags & TVariable::FlagNeverSaved) ||
            ((flags & TVariable::FlagStartup) != 0) != startup)
            continue;
        const char* value = variable->value.ToScriptText();
        if (*value)
            file.WriteText(__Format("set %s %s\n", variable->name.asChar(), value));
    }
}

// "command.toggle" and "command.bind" lines, in bind order.
void WriteBinds(TStream& file)
{
    for (int i = 0; i < g_CommandManager->GetBindCount(); ++i)
    {
        const TCommandManager::TBind& bind = g_CommandManager->GetBind(i);
        const char* input = TInputBind::ToText(TInputBind{bind.inputFlags, bind.inputId, bind.inputValue});
        SystemCommands::BindText texts;
        if (bind.toggled)
            file.WriteText(__Format("command.toggle \"%s\" %s\n", input, bind.toggled->name.asChar()));
        else
            file.WriteText(__Format("command.bind \"%s\" %s\n", input, SystemCommands::BindTexts(bind, texts)));
    }
}

// An input's name as a script word: quoted when it holds a separator, which
// would otherwise cut it into two words.
const char* InputWord(TInput* input)
{
    const char* name = input->GetName()->asChar();
    return strpbrk(name, " \t;") ? __Format("\"%s\"", name) : name;
}

// "action.bind" lines for every bound action of the input manager, in its
// order.
void WriteActions(TStream& file)
{
    if (!g_InputManager)
        return;
    for (int i = 0; i < g_InputManager->GetActionCount(); ++i)
    {
        const TInputAction* action = g_InputManager->GetAction(i);
        if (!action->pPrimary)
            continue;
        const char* primary = InputWord(action->pPrimary);
        if (action->pSecondary)
            file.WriteText(__Format("action.bind \"%s\" %s %s\n", action->name.asChar(), primary,
                                    InputWord(action->pSecondary)));
        else
            file.WriteText(__Format("action.bind \"%s\" %s\n", action->name.asChar(), primary));
    }
}

class TCommandcommand_save : public TCommand
{
public:
    TCommandcommand_save()
        : TCommand("command_save", "save command volatiles",
                   "Save command variables, command bindings and input actions.", 0)
    {
    }
    void Execute(TCommandInstruction&, int resolve) override
    {
        if (resolve)
            return;
        for (const TVariable* script :
             {&s_SaveVariables, &s_SaveStartupVariables, &s_SaveCommandBinds, &s_SaveInputAction})
        {
            if (!script->value.name.IsEmpty())
                _WriteScript(script->value.name);
        }
    }

private:
    static void _WriteScript(TName script)
    {
        TMemoryStream text;
        if (script == s_SaveStartupVariables.value.name)
        {
            text.WriteText("\n// startup variables\n");
            WriteVariables(text, true);
        }
        if (script == s_SaveVariables.value.name)
        {
            text.WriteText("\n// variables\n");
            WriteVariables(text, false);
        }
        if (script == s_SaveCommandBinds.value.name)
        {
            text.WriteText("\n// command binds\n");
            WriteBinds(text);
        }
        if (script == s_SaveInputAction.value.name)
        {
            text.WriteText("\n// input actions\n");
            WriteActions(text);
        }
        // Written whole: a failed write keeps the old script and is logged;
        // the next script is still written.
        const char* path = __Format("system/%s.qcom", script.asChar());
        const int size = text.GetSize();
        if (const int error = __WriteWholeFile(path, text.GetBuffer(0), static_cast<size_t>(size)))
            LOG_ERROR("TCommandcommand_save::Execute(): error: ", "can't save '%s': %s", path,
                      __WholeFileReason(error));
    }
};

TCommandcommand_save s_CommandSave;

} // namespace
