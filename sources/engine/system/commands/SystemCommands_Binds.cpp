// The console commands of the command binds: bind command texts or a
// variable toggle to a key combination ("shift+F5"), remove binds and list
// them. The key combinations are read and written by TInputBind.
#include "core/system/Format.h"
#include "core/system/templates/SString.h"
#include "engine/input/TInputBind.h"
#include "engine/system/commands/SystemCommands.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/variables/TVariable.h"

#include <cstring>
#include <strings.h>

namespace {

using namespace SystemCommands;

// The bind's key combination as it is typed.
const char* InputText(const TCommandManager::TBind& bind)
{
    // The braces fill TInputBind by position: flags, id, value.
    return TInputBind::ToText(TInputBind{bind.inputFlags, bind.inputId, bind.inputValue});
}

// A key combination typed as a parameter; false when it names no input
// (the parser has printed why).
bool ParseInput(TName text, TInputBind& bind)
{
    // The caller's bind is overwritten even when parsing fails, so it may be used only after a
    // true result. A negative id is the sign of failure.
    bind = TInputBind::Parse(text.asChar());
    return bind.id >= 0;
}

// Prints why a bind was not added.
void ReportBindResult(int result, const char* text)
{
    // Only the three refusals listed here have a message; any other result, success included,
    // prints nothing.
    switch (result)
    {
    case TCommandManager::BindTableFull:
        g_CommandManager->PrintError("'%s': not bound, %d binds exist", text, TCommandManager::MaxBinds);
        break;
    case TCommandManager::BindTooManyTexts:
        g_CommandManager->PrintError("'%s': not bound, at most %d commands", text, TCommandManager::MaxBindTexts);
        break;
    case TCommandManager::BindTextTooLong:
        // The capacity counts the closing zero, so the longest text that fits is one character
        // shorter.
        g_CommandManager->PrintError("'%s': not bound, commands longer than %d characters", text,
                                     TCommandManager::BindTextCapacity - 1);
        break;
    default:
        break;
    }
}

// Lists the binds in table order. The filter is held against what a bind does, not against its
// keys, so a command's name finds the keys it is bound to.
class TCommandbind_list : public TCommand
{
public:
    TCommandbind_list() : TCommand("bind_list", "list command binds", "Liat all command binds.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve)
            return;
        const char* filter = Filter(instruction);
        for (int i = 0; i < g_CommandManager->GetBindCount(); ++i)
        {
            const TCommandManager::TBind& bind = g_CommandManager->GetBind(i);
            BindText text;
            // For command texts the compared text includes the quotes and blanks that BindTexts
            // adds, so a filter may match across two neighbouring commands.
            if (!Contains(BindTexts(bind, text), filter))
                continue;
            const char* input = InputText(bind);
            // A bind is either a toggle or a set of texts, and the toggled pointer tells which. It
            // is tested first, since the texts are read only for a bind without a variable.
            if (bind.toggled)
                g_CommandManager->Print("   ^F%s|150^.%s (%d)", input, bind.toggled->name.asChar(),
                                        bind.toggled->value.ToInt());
            else if (bind.count == 1)
                g_CommandManager->Print("   ^F%s|150^D%s", input, bind.texts[0].c_str());
            else
            {
                // Several texts go below the key combination, one per line, numbered from 0.
                g_CommandManager->Print("   ^F%s", input);
                for (int t = 0; t < bind.count; ++t)
                    g_CommandManager->Print("      [%d] ^D%s", t, bind.texts[t].c_str());
            }
        }
    }
};

class TCommandcommand_bind : public TCommand
{
public:
    TCommandcommand_bind()
        : TCommand("command_bind", "binds command to input", "Binds user console command to the input.", 0)
    {
    }
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        // The key combination and at least one command text are needed.
        if (!CheckAtLeast(instruction, 2) || resolve)
            return;
        TInputBind input;
        if (!ParseInput(instruction.parameters[0], input))
            return;
        // Only pointers are gathered here. The key combination takes parameter 0, so the texts are
        // one fewer than the parameters: a count of 3 gives texts 0 and 1, taken from parameters 1
        // and 2.
        const char* texts[TCommandInstruction::MaxParameters];
        const int count = instruction.count - 1;
        for (int i = 0; i < count; ++i)
            texts[i] = instruction.parameters[i + 1].asChar();
        // The key combination is reported as it was typed, not as ToText would write it.
        ReportBindResult(g_CommandManager->AddBind(input.flags, input.id, input.value, texts, count),
                         instruction.parameters[0].asChar());
    }
};

class TCommandcommand_toggle : public TCommand
{
public:
    TCommandcommand_toggle() : TCommand("command_toggle", "toggle variable", "Toggled a variable to the input.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        // The count is checked before either pass goes on, because the resolve pass already reads
        // parameter 1.
        if (!CheckCount(instruction, 2))
            return;
        if (resolve)
        {
            // The variable is the second parameter, so slot 1 is used here and again in the run
            // pass; the two must agree.
            ResolveVariable(instruction, 1);
            return;
        }
        // The variable is looked up before the keys are parsed. When it is missing, the condition
        // below stops at once and only that message is printed.
        TVariable* variable = RunVariable(instruction, 1);
        TInputBind input;
        if (!variable || !ParseInput(instruction.parameters[0], input))
            return;
        ReportBindResult(g_CommandManager->AddToggle(input.flags, input.id, input.value, variable),
                         instruction.parameters[0].asChar());
    }
    void GetCompletion(const char* prefix, int wordCount, const char* partial, TCompletionList& completions,
                       TCompletionList& descriptions) override
    {
        // Only the second parameter names a variable; for the key combination nothing is offered.
        if (wordCount == 2)
            CompleteVariables(prefix, partial, completions, descriptions);
    }
};

class TCommandcommand_unbind : public TCommand
{
public:
    TCommandcommand_unbind() : TCommand("command_unbind", "unbinds command", "Unbinds user commands.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (!CheckCount(instruction, 1) || resolve)
            return;
        const char* input = instruction.parameters[0].asChar();
        // The word all must be typed in lower case, while key combinations are compared without
        // regard to case.
        if (strcmp(input, "all") == 0)
        {
            // From the end, so that nothing moves.
            while (g_CommandManager->GetBindCount() > 0)
                g_CommandManager->RemoveBind(g_CommandManager->GetBindCount() - 1);
            return;
        }
        // The last bind moves into a freed place, so that place is looked at
        // again.
        for (int i = 0; i < g_CommandManager->GetBindCount();)
        {
            // The typed word is not parsed but compared with the text ToText writes: SHIFT+f5
            // finds a bind written shift+F5, but the same keys in another order find nothing. The
            // search goes on after a hit, so each bind with these keys is removed. With 4 binds,
            // removing number 1 brings number 3 into its place; i stays 1 and the moved bind is
            // tested next.
            if (strcasecmp(InputText(g_CommandManager->GetBind(i)), input) == 0)
                g_CommandManager->RemoveBind(i);
            else
                ++i;
        }
    }
    void GetCompletion(const char* prefix, int wordCount, const char*, TCompletionList& completions,
                       TCompletionList& descriptions) override
    {
        if (wordCount != 1)
            return;
        // This entry comes first and is offered even when there are no binds.
        AddCompletion(completions, descriptions, __Format("%sall ", prefix), "delete all binds");
        for (int i = 0; i < g_CommandManager->GetBindCount(); ++i)
        {
            const TCommandManager::TBind& bind = g_CommandManager->GetBind(i);
            // The description may point into this buffer, so it must live until AddCompletion has
            // returned.
            BindText text;
            // The mark [var] sets a toggled variable apart from command texts.
            const char* description = bind.toggled ? __Format("[var] %s", bind.toggled->name.asChar())
                                                   : BindTexts(bind, text);
            AddCompletion(completions, descriptions, __Format("%s%s ", prefix, InputText(bind)), description);
        }
    }
};

// The order of these objects does not matter to the commands: none of them refers to another.
TCommandbind_list s_BindList;
TCommandcommand_bind s_CommandBind;
TCommandcommand_toggle s_CommandToggle;
TCommandcommand_unbind s_CommandUnbind;

} // namespace

// Defined with its qualified name outside the unnamed namespace, because the shared header
// declares it for other files too. The caller owns the buffer and the result points into it.
// BindText has room for the fullest bind: a text of at most BindTextCapacity - 1 characters plus
// two quotes and a blank makes BindTextCapacity + 2 for each, and one more for the closing zero.
const char* SystemCommands::BindTexts(const TCommandManager::TBind& bind, BindText& text)
{
    // Start from an empty text, as everything below only appends and the caller may pass a buffer
    // already used. A bind with neither variable nor texts therefore gives the empty text.
    text.Set(nullptr);
    if (bind.toggled)
    {
        text.Append(bind.toggled->name.asChar(), 1);
        return text.c_str();
    }
    // Two texts, quit and help me, become "quit" "help me" with a blank after the last quote as
    // well. The quotes keep a text with blanks in one piece.
    for (int i = 0; i < bind.count; ++i)
    {
        text.Append("\"", 1);
        text.Append(bind.texts[i].c_str(), 1);
        text.Append("\" ", 1);
    }
    return text.c_str();
}
