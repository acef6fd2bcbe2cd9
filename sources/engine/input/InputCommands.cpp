// The console commands of the input bindings: bind, record and unbind an
// action's inputs, list the actions, and echo the next pressed input. Record
// and echo wait for the next press through the input manager's capture.
#include "core/system/Abort.h"
#include "core/system/Clipboard.h"
#include "core/system/Format.h"
#include "engine/input/TInput.h"
#include "engine/input/TInputManager.h"
#include "engine/input/TInputMethods.h"
#include "engine/system/commands/SystemCommands.h"
#include "engine/system/commands/TCommandManager.h"

#include <string>

namespace {

using SystemCommands::CheckAtLeast;
using SystemCommands::CheckCount;
using SystemCommands::Contains;

// The index is not checked here, so callers first test the instruction's parameter count.
const char* Parameter(const TCommandInstruction& instruction, int index)
{
    return instruction.parameters[index].asChar();
}

// An unbound slot gives the empty text, so callers can print an action's inputs without testing
// them for null.
const char* NameOf(TInput* input)
{
    return input ? input->GetName()->asChar() : "";
}

const char* DriverOf(TInput* input)
{
    return input ? input->GetDriverName()->asChar() : "";
}

// Every action whose name contains the partial word, with its binding.
void CompleteActions(const char* prefix, const char* partial, TCompletionList& completions,
                     TCompletionList& descriptions)
{
    for (int i = 0; i < g_InputManager->GetActionCount(); ++i)
    {
        TInputAction* action = g_InputManager->GetAction(i);
        if (!Contains(action->name.asChar(), partial))
            continue;
        std::string description;
        // With two inputs the description holds both names; with only a primary it holds that
        // input's name and driver; an unbound action keeps the empty description.
        if (action->pSecondary)
            description = __Format("%s|090%s", NameOf(action->pPrimary), NameOf(action->pSecondary));
        else if (action->pPrimary)
            description = __Format("%s|090^l%s", NameOf(action->pPrimary), DriverOf(action->pPrimary));
        // The completion is the whole command text: what was typed before the partial word, then
        // the full name, then a space so that the next parameter can follow at once.
        AddCompletion(completions, descriptions, __Format("%s%s ", prefix, action->name.asChar()),
                      description.c_str());
    }
}

// Every input whose name contains the partial word, with its driver.
void CompleteInputs(const char* prefix, const char* partial, TCompletionList& completions,
                    TCompletionList& descriptions)
{
    for (int i = 0; i < g_InputManager->GetInputCount(); ++i)
    {
        TInput* input = g_InputManager->GetInput(i);
        if (Contains(NameOf(input), partial))
            AddCompletion(completions, descriptions, __Format("%s%s ", prefix, NameOf(input)),
                          DriverOf(input));
    }
}

// Looks its names up on each execution and does nothing in the resolve pass, unlike record and
// unbind, which keep indexes in the instruction's cache between the two passes.
class TCommandaction_bind : public TCommand
{
public:
    TCommandaction_bind() : TCommand("action_bind", "binds action with input", "Binds the action with an input.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (!CheckAtLeast(instruction, 2) || resolve)
            return;
        // This comes before the lookup, and its result is not used: the index found next decides
        // whether the action exists.
        g_InputManager->CreateAction(instruction.parameters[0]);
        const int action = g_InputManager->FindActionIndex(instruction.parameters[0]);
        const int first = g_InputManager->FindInputIndex(instruction.parameters[1]);
        // -2 stands for "no second input given" and must differ from -1, the failed lookup. With
        // two parameters the value stays -2, passes the checks below without an error and becomes
        // a null secondary in the Bind call.
        const int second = instruction.count > 2 ? g_InputManager->FindInputIndex(instruction.parameters[2]) : -2;
        if (action == -1)
            return g_CommandManager->PrintError("'%s': undeclared action", Parameter(instruction, 0));
        if (first == -1)
            return g_CommandManager->PrintError("'%s': undeclared input", Parameter(instruction, 1));
        // Only a lookup gives -1, so the third parameter exists whenever this message reads it.
        if (second == -1)
            return g_CommandManager->PrintError("'%s': undeclared input", Parameter(instruction, 2));
        if (action >= g_InputManager->GetActionCount() || first >= g_InputManager->GetInputCount() ||
            second >= g_InputManager->GetInputCount())
        {
            g_CommandManager->PurgeCache();
            ABORT("TCommandaction_bind::Execute", "command cache file is invalid (purged) - rerun application");
        }
        // Bind replaces both slots. Binding with a single input therefore also removes a secondary
        // input that the action had before.
        TInputAction::Bind(g_InputManager->GetAction(action), g_InputManager->GetInput(first),
                           second >= 0 ? g_InputManager->GetInput(second) : nullptr);
    }
    // Word 1 is the action and words 2 and 3 are the inputs, matching the order in which Execute
    // reads its parameters. Further words get no completions.
    void GetCompletion(const char* prefix, int wordCount, const char* partial, TCompletionList& completions,
                       TCompletionList& descriptions) override
    {
        if (wordCount == 1)
            CompleteActions(prefix, partial, completions, descriptions);
        else if (wordCount == 2 || wordCount == 3)
            CompleteInputs(prefix, partial, completions, descriptions);
    }
};

// Waits for the next pressed input and completes the typed record command
// with its name.
class TRecordInput : public TInputMethods
{
public:
    int OnCapture(TInput* input) override
    {
        // The capture ends before anything else happens, so one request takes one press. Without a
        // console listener the press is still consumed but completes nothing.
        g_InputManager->SetCapture(nullptr);
        if (TCommandMethods* console = g_CommandManager->GetListener())
            console->OnSetInput(__Format("%s%s ", text.c_str(), NameOf(input)));
        return 0;
    }
    // The command text typed so far, set just before the capture starts. It is a copy because the
    // press arrives after GetCompletion has returned, when its prefix pointer may no longer be
    // valid. With "action_record Jump " here, pressing Space yields "action_record Jump Space ".
    std::string text;
};

// Static because SetCapture is given its address and the press comes after the requesting call has
// ended.
TRecordInput s_RecordInput;

// Works in two passes: the resolve pass turns the two names into indexes, and execution binds by
// those indexes without another lookup. It sets one input only.
class TCommandaction_record : public TCommand
{
public:
    TCommandaction_record() : TCommand("action_record", "record input action", "Record input action.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (!CheckAtLeast(instruction, 2))
            return;
        if (resolve)
        {
            // Failed lookups are stored without a message; the error appears when the command
            // executes.
            instruction.cache[0] = g_InputManager->FindActionIndex(instruction.parameters[0]);
            instruction.cache[1] = g_InputManager->FindInputIndex(instruction.parameters[1]);
            return;
        }
        // The range test covers the negative index of an unknown name as well as an index past the
        // current count, and it must come before GetAction uses the value.
        if (instruction.cache[0] < 0 || instruction.cache[0] >= g_InputManager->GetActionCount())
            return g_CommandManager->PrintError("'%s': undeclared action", Parameter(instruction, 0));
        if (instruction.cache[1] < 0 || instruction.cache[1] >= g_InputManager->GetInputCount())
            return g_CommandManager->PrintError("'%s': undeclared input", Parameter(instruction, 1));
        // The null secondary means that recording also drops a second input bound earlier.
        TInputAction::Bind(g_InputManager->GetAction(instruction.cache[0]),
                           g_InputManager->GetInput(instruction.cache[1]), nullptr);
    }
    void GetCompletion(const char* prefix, int wordCount, const char* partial, TCompletionList& completions,
                       TCompletionList& descriptions) override
    {
        if (wordCount == 1)
        {
            CompleteActions(prefix, partial, completions, descriptions);
        }
        else if (wordCount == 2)
        {
            // Asking for the second word offers no list. It starts the capture instead, and the
            // pressed input's name arrives later through OnCapture. The text is stored first so
            // that it is in place when the press comes.
            s_RecordInput.text = prefix;
            g_InputManager->SetCapture(&s_RecordInput);
        }
    }
};

// Uses the same two passes as the record command, with the action's index in cache slot 0.
class TCommandaction_unbind : public TCommand
{
public:
    TCommandaction_unbind() : TCommand("action_unbind", "unbinds action", "Unbinds the specified action.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (!CheckCount(instruction, 1))
            return;
        if (resolve)
        {
            instruction.cache[0] = g_InputManager->FindActionIndex(instruction.parameters[0]);
            return;
        }
        if (instruction.cache[0] < 0 || instruction.cache[0] >= g_InputManager->GetActionCount())
            return g_CommandManager->PrintError("'%s': undeclared action", Parameter(instruction, 0));
        // The action itself stays and can be bound again; Clear empties both slots and publishes
        // the empty binding.
        TInputAction::Clear(g_InputManager->GetAction(instruction.cache[0]));
    }
    void GetCompletion(const char* prefix, int wordCount, const char* partial, TCompletionList& completions,
                       TCompletionList& descriptions) override
    {
        if (wordCount == 1)
            CompleteActions(prefix, partial, completions, descriptions);
    }
};

class TCommandaction_list : public TCommand
{
public:
    TCommandaction_list() : TCommand("action_list", "list actions", "List all actions and assigned input.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        // There is nothing to resolve: the bindings are read when the list is printed, so it shows
        // their current state.
        if (resolve)
            return;
        // The filter is optional, so the count is tested before the parameter is read.
        const char* filter = instruction.count > 0 ? Parameter(instruction, 0) : "";
        for (int i = 0; i < g_InputManager->GetActionCount(); ++i)
        {
            TInputAction* action = g_InputManager->GetAction(i);
            if (!Contains(action->name.asChar(), filter))
                continue;
            // Unbound actions are listed too, with an empty input name and driver.
            g_CommandManager->Print("   %s|180^F%s|320^k%s", action->name.asChar(), NameOf(action->pPrimary),
                                    DriverOf(action->pPrimary));
            // The secondary input has a separate print that leaves out the action's name.
            if (action->pSecondary)
                g_CommandManager->Print("|180^F%s|320^k%s", NameOf(action->pSecondary), DriverOf(action->pSecondary));
        }
    }
};

// Prints the next pressed input with its driver and copies its name.
class TInputEcho : public TInputMethods
{
public:
    int OnCapture(TInput* input) override
    {
        // Released first, so that only one press is echoed.
        g_InputManager->SetCapture(nullptr);
        g_CommandManager->Print("%s|200^k%s", NameOf(input), DriverOf(input));
        // Only the name is copied, without the driver, because the name is what the bind commands
        // accept as an input parameter.
        __SetClipboardText(NameOf(input));
        return 0;
    }
};

// Must outlive the command that starts the wait, as the capture refers to it until the next press.
TInputEcho s_InputEcho;

class TCommandinput_echo : public TCommand
{
public:
    TCommandinput_echo() : TCommand("input_echo", "echo input", "Echo next input and put it on clipboard.", 0) {}
    void Execute(TCommandInstruction&, int resolve) override
    {
        // Capturing only on execution keeps a mere resolve pass from taking the user's next press.
        // The command returns at once, and the output follows from OnCapture.
        if (!resolve)
            g_InputManager->SetCapture(&s_InputEcho);
    }
};

// One static instance per command; constructing it hands the command's name and help texts to the
// TCommand base.
TCommandaction_bind s_action_bind;
TCommandaction_record s_action_record;
TCommandaction_unbind s_action_unbind;
TCommandaction_list s_action_list;
TCommandinput_echo s_input_echo;

} // namespace
