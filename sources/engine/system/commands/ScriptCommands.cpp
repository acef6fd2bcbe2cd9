// The console commands of the script system: rebuild, save and load its
// scripts, run one function with arguments typed in, and list its functions
// and threads. Without a script system each says so on the console.
#include "core/stream/TFileStream.h"
#include "core/stream/TMemoryStream.h"
#include "core/stream/WholeFile.h"
#include "core/system/Format.h"
#include "core/system/TSystemLog.h"
#include "engine/system/commands/SystemCommands.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/commands/TScriptManager.h"

namespace {

using namespace SystemCommands;

// script_run compares a function's return type with this name to decide whether there is a result
// to print.
const TName VoidName{NameHash("void")};

// The script manager, or null after the console was told there is none.
TScriptManager* RequireScriptManager()
{
    // The pointer is tested anew on each call and null is handed back after the message, so a
    // caller must test the result before using it.
    if (!g_ScriptManager)
        g_CommandManager->PrintError("no script system");
    return g_ScriptManager;
}

// Parameters given to this command are ignored, as there is no count check.
class TCommandscript_rebuild : public TCommand
{
public:
    TCommandscript_rebuild() : TCommand("script_rebuild", "rebuild scripts", "Recompile scripts.", 0) {}
    void Execute(TCommandInstruction&, int resolve) override
    {
        // A nonzero resolve marks the resolve pass. Nothing here can be looked up ahead, so the
        // work is left to the run pass; without this return the scripts would be rebuilt in both.
        if (resolve)
            return;
        if (TScriptManager* manager = RequireScriptManager())
            manager->Rebuild();
    }
};

class TCommandscript_save : public TCommand
{
public:
    TCommandscript_save() : TCommand("script_save", "save script", "Save scripts.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        // The count is tested first, so a wrong count ends either pass; with the right count the
        // resolve pass still stops here and writes no file.
        if (!CheckCount(instruction, 1) || resolve)
            return;
        TScriptManager* manager = RequireScriptManager();
        if (!manager)
            return;
        // Written whole: a failed write keeps the old file and is logged.
        TMemoryStream memory;
        // The scripts are saved into memory first, so the file is touched only once the complete
        // output exists and its size is known.
        manager->Save(&memory);
        const char* path = instruction.parameters[0].asChar();
        // A null text becomes the empty one, because path goes both to the write and to the %s of
        // the error line.
        path = path ? path : "";
        // Zero means success; a nonzero result is an error code that __WholeFileReason turns into
        // text for the log.
        if (const int error = __WriteWholeFile(path, memory.GetBuffer(0), static_cast<size_t>(memory.GetSize())))
            LOG_ERROR("TCommandscript_save::Execute(): error: ", "can't save '%s': %s", path, __WholeFileReason(error));
    }
};

class TCommandscript_load : public TCommand
{
public:
    TCommandscript_load() : TCommand("script_load", "load script", "Load scripts.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (!CheckCount(instruction, 1) || resolve)
            return;
        TScriptManager* manager = RequireScriptManager();
        TFileStream file;
        // The manager is tested first, so without a script system no file is opened. Load gets the
        // stream only after a successful open; otherwise the loaded scripts stay as they are.
        if (manager && file.Open(instruction.parameters[0], FileStreamModeRead) == FileStreamOpened)
            manager->Load(&file);
    }
};

// script_run function values...: one value per parameter, read by the
// parameter's declared type.
class TCommandscript_run : public TCommand
{
public:
    TCommandscript_run() : TCommand("script_run", "run script", "Run script function.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (!CheckAtLeast(instruction, 1) || resolve)
            return;
        TScriptManager* manager = RequireScriptManager();
        if (!manager)
            return;
        // The first parameter is the function's name; the values for its parameters start at index
        // 1.
        TScript* function = manager->FindFunction(&instruction.parameters[0]);
        if (!function)
        {
            g_CommandManager->PrintError("undefined '%s'", instruction.parameters[0].asChar());
            return;
        }
        const char* name = function->name.asChar();
        // The count includes the function's name: a function with 2 parameters needs a count of 3.
        // Passing this test also ties parameterCount to the typed words, which keeps the index i +
        // 1 below within them.
        if (instruction.count != function->parameterCount + 1)
        {
            g_CommandManager->PrintError("'%s' script function requires %d parameters", name,
                                         function->parameterCount);
            return;
        }
        // Every type is checked before any argument is set.
        TVariableValue arguments[TCommandInstruction::MaxParameters];
        // The values are gathered in a local array first. Each typed word is converted by the type
        // the function declares at that position, so the same word 12 becomes an integer, a float
        // or a name.
        for (int i = 0; i < function->parameterCount; ++i)
        {
            const TName text = instruction.parameters[i + 1];
            switch (function->parameters[i].type)
            {
            case TScript::TypeInt: arguments[i] = TVariableValue::Int(text.ToInt()); break;
            case TScript::TypeFloat: arguments[i] = TVariableValue::Float(__NameToFloat(text)); break;
            case TScript::TypeName: arguments[i] = TVariableValue::Name(text); break;
            // One parameter of another type refuses the whole call. Returning here leaves the
            // arguments held by the function untouched, since none has been handed over yet.
            default:
                g_CommandManager->PrintError("'%s' script function requires unsupported type", name);
                return;
            }
        }
        // Run takes no arguments of its own, only the place for the result, so the values must be
        // stored in the function before it is called.
        for (int i = 0; i < function->parameterCount; ++i)
            TScript::SetArgument(i, arguments[i], function);
        TVariableValue result;
        function->Run(&result);
        // A void function prints nothing; for any other return type the result is printed as text
        // after the word return.
        if (!(function->returnType == VoidName))
            g_CommandManager->Print("return %s", result.ToString());
    }
    // Offers the script functions while the first parameter is typed. The pointer is tested
    // directly instead of through RequireScriptManager, so that completing a word prints no error.
    // The partly typed word is not used, so each function is added whatever has been typed so far.
    void GetCompletion(const char* prefix, int wordCount, const char*, TCompletionList& completions,
                       TCompletionList& descriptions) override
    {
        if (wordCount != 1 || !g_ScriptManager)
            return;
        for (int i = 0; i < g_ScriptManager->GetFunctionCount(); ++i)
        {
            const TScript* function = g_ScriptManager->GetFunction(i);
            const char* type = function->returnType.asChar();
            // The function's name is followed by a blank, ready for its first value. The
            // description is the return type, with a note added for a thread function.
            AddCompletion(completions, descriptions, __Format("%s%s ", prefix, function->name.asChar()),
                          function->threadFlag ? __Format("%s ^l(thread function)", type) : type);
        }
    }
};

class TCommandscript_list : public TCommand
{
public:
    TCommandscript_list() : TCommand("script_list", "list script functions", "List script functions.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve)
            return;
        TScriptManager* manager = RequireScriptManager();
        if (!manager)
            return;
        // With no parameter, or with more than one, the filter is empty and the whole list is
        // printed.
        const char* filter = Filter(instruction);
        for (int i = 0; i < manager->GetFunctionCount(); ++i)
        {
            const TScript* function = manager->GetFunction(i);
            if (!Contains(function->name.asChar(), filter))
                continue;
            // A function may have no record; the empty text then fills its column, so that %s
            // never gets a null pointer.
            const TScriptRecord* record = function->GetRecord();
            const char* recordName = record ? record->name.asChar() : "";
            // Both formats take the same four arguments in the same order, so a column added to
            // one must be added to the other. They differ in the colour code and the closing note.
            g_CommandManager->Print(function->threadFlag ? "   ^F%s|320%s %s %d parameters(thread function)"
                                                         : "   ^k%s|320%s %s %d parameters",
                                    function->name.asChar(), recordName, function->returnType.asChar(),
                                    function->parameterCount);
        }
    }
};

class TCommandscript_status : public TCommand
{
public:
    TCommandscript_status() : TCommand("script_status", "script status", "Script status.", 0) {}
    void Execute(TCommandInstruction&, int resolve) override
    {
        if (resolve)
            return;
        TScriptManager* manager = RequireScriptManager();
        if (!manager)
            return;
        // One line for each thread the manager holds at this moment: its name and, when it has
        // one, the name of its record.
        for (int i = 0; i < manager->GetThreadCount(); ++i)
        {
            const TScriptThread* thread = manager->GetThread(i);
            const TScriptRecord* record = thread->GetRecord();
            g_CommandManager->Print("   %s|320%s", thread->name.asChar(), record ? record->name.asChar() : "");
        }
    }
};

// The one object of each command. They have static storage, so they last until the process ends
// and nothing here deletes them. Within this file they are constructed in the order written;
// against objects of other files the order is not fixed, so a constructor must not count on those.
TCommandscript_rebuild s_Rebuild;
TCommandscript_save s_Save;
TCommandscript_load s_Load;
TCommandscript_run s_Run;
TCommandscript_list s_ScriptList;
TCommandscript_status s_Status;

} // namespace
