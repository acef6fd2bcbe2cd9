// The commands and variables that the command tests register.
#include "CommandFixture.h"
#include "core/system/TFileSystemLock.h"
#include "engine/system/commands/TCommandProgram.h"

#include <cstring>
#include <initializer_list>

namespace TestCommands {

std::vector<TRecordedCall> calls;
int64_t clockNow = 0;
std::string completionPrefix;
int completionWords = -1;
std::string completionPartial;
int handledChanges = 0;
int twinRan = 0;
std::vector<int> execResults;
std::vector<bool> lockStates;

} // namespace TestCommands

namespace {

using namespace TestCommands;

void Record(const TCommandInstruction& instruction, int resolve)
{
    TRecordedCall call;
    call.command = instruction.command.asChar();
    call.resolve = resolve;
    call.count = instruction.count;
    for (int i = 0; i < instruction.count && i < TCommandInstruction::MaxParameters; ++i)
        call.parameters.push_back(instruction.parameters[i].asChar());
    call.line = instruction.line;
    call.cache0 = instruction.cache[0];
    call.script = g_CommandManager->currentScript.asChar();
    calls.push_back(call);
}

// Records both passes; the resolve pass keeps 42 in the first cache word.
class TCommandtest_record : public TCommand
{
public:
    TCommandtest_record() : TCommand("test_record", "record calls", "Records its calls.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        Record(instruction, resolve);
        if (resolve)
            instruction.cache[0] = 42;
    }
};

// Prints its parameters; its resolve pass prints an error nobody may see.
class TCommandtest_echo : public TCommand
{
public:
    TCommandtest_echo() : TCommand("test_echo", "echo parameters", "Prints its parameters.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve)
        {
            g_CommandManager->PrintError("resolve pass");
            return;
        }
        Record(instruction, resolve);
        std::string text = "echo";
        for (int i = 0; i < instruction.count; ++i)
            text += std::string(" ") + instruction.parameters[i].asChar();
        g_CommandManager->Print("%s", text.c_str());
    }
};

class TCommandtest_fail : public TCommand
{
public:
    TCommandtest_fail() : TCommand("test_fail", "fail", "Prints an error.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve)
            return;
        Record(instruction, resolve);
        g_CommandManager->PrintError("failed %s", instruction.count ? instruction.parameters[0].asChar() : "");
    }
};

class TCommandtest_slow : public TCommand
{
public:
    TCommandtest_slow() : TCommand("test_slow", "slow", "Takes a quarter of a second.", 0) {}
    void Execute(TCommandInstruction&, int resolve) override
    {
        if (!resolve)
            clockNow += 250000000;
    }
};

class TCommandtest_hidden : public TCommand
{
public:
    TCommandtest_hidden() : TCommand("test_hidden", "hidden test", "Never listed.", 1) {}
    void Execute(TCommandInstruction&, int) override {}
};

class TCommandtest_complete : public TCommand
{
public:
    TCommandtest_complete() : TCommand("test_complete", "complete words", "Completes alpha and beta.", 0) {}
    void Execute(TCommandInstruction&, int) override {}
    void GetCompletion(const char* prefix, int wordCount, const char* partial, TCompletionList& completions,
                       TCompletionList& descriptions) override
    {
        completionPrefix = prefix;
        completionWords = wordCount;
        completionPartial = partial;
        for (const char* word : {"beta", "alpha"})
        {
            if (strstr(word, partial))
                AddCompletion(completions, descriptions, (std::string(prefix) + word + " ").c_str(), word);
        }
    }
};

// Two commands of one name: the first registered is the one that runs.
class TCommandtest_twin : public TCommand
{
public:
    explicit TCommandtest_twin(int which) : TCommand("test_twin", "twin", "", 0), which(which) {}
    void Execute(TCommandInstruction&, int resolve) override
    {
        if (!resolve)
            twinRan = which;
    }
    int which;
};

// Runs a script through the cache from inside a script.
class TCommandtest_exec : public TCommand
{
public:
    TCommandtest_exec() : TCommand("test_exec", "exec through the cache", "", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (!resolve)
            execResults.push_back(g_CommandManager->Execute(instruction.parameters[0]));
    }
};

// Records whether the file system is locked while it runs.
class TCommandtest_lockstate : public TCommand
{
public:
    TCommandtest_lockstate() : TCommand("test_lockstate", "file-system lock state", "", 0) {}
    void Execute(TCommandInstruction&, int resolve) override
    {
        if (!resolve)
            lockStates.push_back(IsFileSystemLocked());
    }
};

class Ttest_handledVariable : public TVariable
{
public:
    Ttest_handledVariable() : TVariable("test_handled", "handled test variable", 0, TVariableValue::Int(0)) {}
    void OnValueChanged() override { ++handledChanges; }
};

TCommandtest_record s_Record;
TCommandtest_echo s_Echo;
TCommandtest_fail s_Fail;
TCommandtest_slow s_Slow;
TCommandtest_hidden s_Hidden;
TCommandtest_complete s_Complete;
TCommandtest_twin s_TwinFirst(1);
TCommandtest_twin s_TwinSecond(2);
TCommandtest_exec s_Exec;
TCommandtest_lockstate s_LockState;

TVariable s_Int("test_int", "integer test variable", 0, TVariableValue::Int(5));
TVariable s_Float("test_float", "float test variable", 0, TVariableValue::Float(0.5f));
TVariable s_Vector("test_vector", "vector test variable", 0, TVariableValue::Float4(1, 2, 3, 1));
TVariable s_Name("test_name", "name test variable", 0, "settings");
Ttest_handledVariable s_Handled;
TVariable s_Hex("test_hex", "hexadecimal test variable", TVariable::FlagNeverSaved, TVariableValue::Hex(255));

int64_t FakeClock()
{
    return clockNow;
}

} // namespace

namespace TestCommands {

TVariable& intVariable = s_Int;
TVariable& floatVariable = s_Float;
TVariable& vectorVariable = s_Vector;
TVariable& nameVariable = s_Name;
TVariable& handledVariable = s_Handled;
TVariable& hexVariable = s_Hex;

void Reset()
{
    calls.clear();
    clockNow = 0;
    completionPrefix.clear();
    completionWords = -1;
    completionPartial.clear();
    handledChanges = 0;
    twinRan = 0;
    execResults.clear();
    lockStates.clear();
    s_Int.value = TVariableValue::Int(5);
    s_Float.value = TVariableValue::Float(0.5f);
    s_Vector.value = TVariableValue::Float4(1, 2, 3, 1);
    s_Name.value = TVariableValue::Name(TName("settings", 0));
    s_Handled.value = TVariableValue::Int(0);
    s_Hex.value = TVariableValue::Hex(255);
    for (TVariable* variable : std::initializer_list<TVariable*>{&s_Int, &s_Float, &s_Vector, &s_Name, &s_Handled})
        variable->flags = 0;
    s_Hex.flags = TVariable::FlagNeverSaved;
    TCommandProgram::SetClock(&FakeClock);
}

} // namespace TestCommands
