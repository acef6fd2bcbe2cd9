/*
 * Checks parameter counts, filters lists and finds variables for the console commands. A command
 * that names a variable goes through two steps: the resolve pass stores the variable's position in
 * the instruction, and the run pass turns that position back into a variable. The position is only
 * a hint, confirmed by name before use. All look-ups and messages go through g_CommandManager,
 * which must exist before any of these functions that use it is called.
 */
#include "engine/system/commands/SystemCommands.h"

#include "core/system/Format.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/variables/TVariable.h"

#include <cstring>

namespace SystemCommands {

bool CheckCount(const TCommandInstruction& instruction, int expected)
{
    if (instruction.count == expected)
        return true;
    g_CommandManager->PrintError("command does not take %d parameter (%d expected)", instruction.count, expected);
    return false;
}

bool CheckAtLeast(const TCommandInstruction& instruction, int minimum)
{
    if (instruction.count >= minimum)
        return true;
    g_CommandManager->PrintError("command does not take %d parameters (at least %d expected)", instruction.count,
                                 minimum);
    return false;
}

const char* Filter(const TCommandInstruction& instruction)
{
    return instruction.count == 1 ? instruction.parameters[0].asChar() : "";
}

bool Contains(const char* text, const char* filter)
{
    // The comparison is case-sensitive. A null text counts as empty, so it matches only a null or
    // empty filter.
    return !filter || !*filter || strstr(text ? text : "", filter) != nullptr;
}

void ResolveVariable(TCommandInstruction& instruction, int slot)
{
    // There is one word for the result, so a second call on the same instruction overwrites the
    // first position.
    instruction.cache[0] = g_CommandManager->FindVariable(instruction.parameters[slot]);
}

TVariable* RunVariable(const TCommandInstruction& instruction, int slot)
{
    const TName name = instruction.parameters[slot];
    int index = instruction.cache[0];
    // The range is tested before the variable is read. With 3 variables a stored 5 is out of
    // range, and a stored 1 is used only if variable 1 bears the name; otherwise the name is
    // searched for. The new position is not written back, as the instruction is const.
    if (index < 0 || index >= g_CommandManager->GetVariableCount() ||
        !(g_CommandManager->GetVariable(index)->name == name))
        index = g_CommandManager->FindVariable(name);
    if (index < 0)
    {
        g_CommandManager->PrintError("'%s': undeclared variable", name.asChar());
        return nullptr;
    }
    return g_CommandManager->GetVariable(index);
}

void CompleteVariables(const char* prefix, const char* partial, TCompletionList& completions,
                       TCompletionList& descriptions)
{
    for (int i = 0; i < g_CommandManager->GetVariableCount(); ++i)
    {
        const TVariable* variable = g_CommandManager->GetVariable(i);
        const char* name = variable->name.asChar();
        if (!Contains(name, partial))
            continue;
        const char* value = variable->value.ToScriptText();
        // The never-saved flag is tested first, so it decides the colour of a variable that is
        // also modified.
        const char* description = (variable->flags & TVariable::FlagNeverSaved) ? __Format("^l%s", value)
                                  : (variable->flags & TVariable::FlagModified) ? __Format("^A%s", value)
                                                                                : __Format("[%s]", value);
        AddCompletion(completions, descriptions, __Format("%s%s ", prefix, name), description);
    }
}

} // namespace SystemCommands
