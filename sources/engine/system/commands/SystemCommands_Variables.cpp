// The console commands that change variables: set a value, and reset, which
// keeps the value but no longer saves it. Both find their variable in the
// resolve pass and keep its position in the instruction.
#include "engine/system/commands/SystemCommands.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/variables/TVariable.h"
#include "engine/system/variables/TVariableValue.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using namespace SystemCommands;

// "0x" followed by at least one more character is hexadecimal; anything else,
// "0x" alone included, is decimal.
int ReadInteger(TName value)
{
    const char* text = value.asChar();
    if (strncmp(text, "0x", 2) == 0 && text[2])
        return static_cast<int>(static_cast<uint32_t>(strtoull(text + 2, nullptr, 16)));
    return value.ToInt();
}

class TCommandset : public TCommand
{
public:
    TCommandset() : TCommand("set", "set variable", "Set variable value.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (!CheckAtLeast(instruction, 2))
            return;
        if (resolve)
        {
            ResolveVariable(instruction, 0);
            return;
        }
        TVariable* variable = RunVariable(instruction, 0);
        if (!variable)
            return;
        const TName* values = instruction.parameters + 1;
        const int count = instruction.count - 1;
        switch (variable->value.type)
        {
        case TVariableValue::TypeInt:
            variable->SetInt(ReadInteger(values[0]));
            break;
        case TVariableValue::TypeFloat:
            variable->SetFloat(__NameToFloat(values[0]));
            break;
        case TVariableValue::TypeFloat4:
            // Components not given are 0.
            variable->SetFloat4(__NameToFloat(values[0]), count > 1 ? __NameToFloat(values[1]) : 0.0f,
                                count > 2 ? __NameToFloat(values[2]) : 0.0f,
                                count > 3 ? __NameToFloat(values[3]) : 0.0f);
            break;
        case TVariableValue::TypeName:
            variable->SetName(values[0]);
            break;
        default:
            // 64-bit and hexadecimal variables are not set from scripts.
            break;
        }
    }
    void GetCompletion(const char* prefix, int wordCount, const char* partial, TCompletionList& completions,
                       TCompletionList& descriptions) override
    {
        if (wordCount == 1)
            CompleteVariables(prefix, partial, completions, descriptions);
    }
};

class TCommandreset : public TCommand
{
public:
    TCommandreset() : TCommand("reset", "reset variable", "Reset variable value as default value.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (!CheckAtLeast(instruction, 1))
            return;
        if (resolve)
        {
            ResolveVariable(instruction, 0);
            return;
        }
        if (TVariable* variable = RunVariable(instruction, 0))
            variable->ClearModified();
    }
};

TCommandset s_Set;
TCommandreset s_Reset;

} // namespace
