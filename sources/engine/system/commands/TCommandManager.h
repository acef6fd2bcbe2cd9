#pragma once
// TCommandManager: the manager "Command". It keeps the registered console
// commands and variables in sets sorted by name value, the environment
// variables that texts refer to as "$(name)", the binds that run commands or
// toggle variables when an input is pressed, and the one console listener
// that receives every line of output. Scripts, the console and the option
// screens run commands through it, and command scripts run through its
// compiled cache.
//
// Rules: commands and variables register only during static initialisation
// (compiled scripts keep positions in the sets); everything runs on the main
// thread; output without a listener goes nowhere; errors are silent while
// scripts are resolved.

#include "core/cluster/TClusterMethods.h"
#include "core/system/TName.h"
#include "core/system/templates/SArray.h"
#include "core/system/templates/SSet.h"
#include "core/system/templates/SString.h"
#include "core/system/templates/TMapKey.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/commands/TCommandMethods.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/variables/TVariable.h"

#include <cstdarg>
#include <cstdint>

// Its cluster listener operations stay empty: environment texts are always
// kept, so nothing needs redoing after a load.
class TCommandManager : public TManager, public TClusterMethods
{
public:
    static constexpr const char* VersionText = "0.99.15";
    static constexpr int MaxCommands = 128;
    static constexpr int MaxVariables = 256;
    static constexpr int MaxBinds = 128;
    static constexpr int MaxBindTexts = 8;
    static constexpr int BindTextCapacity = 64;
    static constexpr int MaxEnvironment = 128;
    static constexpr int PrintBufferSize = 1024;
    static constexpr int ErrorLineCapacity = 256;

    using TCommandSet = SSet<TMapKey<TName, TCommand*>, MaxCommands, TName, 0>;
    using TVariableSet = SSet<TMapKey<TName, TVariable*>, MaxVariables, TName, 0>;
    using TEnvironmentSet = SSet<TMapKey<TName, TName>, MaxEnvironment, TName, 0>;

    // A bind: an input (modifier bits 1 shift, 2 alt, 4 ctrl, the input id and
    // one more word, as the input manager defines them) and either up to eight
    // command texts run one per press in turn, or a variable it toggles.
    struct TBind
    {
        uint32_t inputFlags;
        int32_t inputId;
        int32_t inputValue;
        int32_t pressed;
        int32_t current;
        int32_t count;
        SString<BindTextCapacity> texts[MaxBindTexts];
        TVariable* toggled;
    };

    // Results of AddBind.
    static constexpr int BindAdded = 0;
    static constexpr int BindTableFull = 1;
    static constexpr int BindTooManyTexts = 2;
    static constexpr int BindTextTooLong = 3;

    // Registers every command and variable linked so far and the three
    // environment variables.
    TCommandManager();
    ~TCommandManager() override;

    int InitializeManager() override { return 0; }
    // Runs the pressed binds.
    void UpdateManager(float dt) override;

    // Registration (normally through the statics' constructors). 0; a second
    // object of the same name is not entered.
    int AddCommand(const char* identifier, const char* shortHelp, const char* longHelp, TCommand* command, int flags);
    int AddVariable(TVariable* variable);

    // Positions in the sorted sets, -1 when missing.
    int FindCommand(TName name) const;
    int FindVariable(TName name) const;
    TCommand* GetCommand(int index) const { return commands[index].value; }
    TVariable* GetVariable(int index) const { return variables[index].value; }
    int GetCommandCount() const { return commands.Count(); }
    int GetVariableCount() const { return variables.Count(); }
    // Identifies the registered commands and variables: their counts and
    // names. Compiled scripts are valid only for the same signature.
    uint32_t GetSignature() const;

    void SetListener(TCommandMethods* newListener) { listener = newListener; }
    TCommandMethods* GetListener() const { return listener; }

    // Output with environment references replaced: at most 1,023 characters.
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // An error line "^I", then "<script>(<line>): error: " while a script
    // runs, else "error: ", then the message; cut to 255 characters with a
    // warning in the log. The log gets the error too (level 90, script and
    // line first). Silent while the error output flag is 0.
    void PrintError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The same for a line of the current script that no instruction holds
    // (the compiler's complaints about a script's text).
    void PrintScriptError(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

    // Enters or replaces an environment variable. Both texts are kept, so
    // they survive cluster loads.
    void SetEnvironment(TName name, TName value);
    const TEnvironmentSet& GetEnvironment() const { return environment; }
    // Enters "directorysave", the folder a program keeps its player's files
    // in: "<data folder>/<project>" in the user's data folder (see
    // SystemFolders.h), or "save" when the user has none. The program's
    // entry calls it with its project's name; its start-up script sets
    // save_directory to "$(directorysave)".
    void SetSaveEnvironment(const char* project);
    // Replaces every "$(name)" of an environment variable by its value. The
    // narrow form returns the text itself when it holds no '$', else a static
    // buffer whose text is cut at 1,023 characters. The wide form writes into
    // target; a result that does not fit capacity is fatal.
    const char* ExpandEnvironment(const char* text);
    void ExpandEnvironment(const char16_t* text, char16_t* target, int capacity);

    // Compiles, resolves and runs one line (console input, option screens);
    // 0, or 1 when runs already nest MaxRunDepth deep (an error line says so).
    int ExecuteString(const char* text);

    // How deep scripts and lines may run one another (exec inside exec, a
    // line that runs a script ...). A run past it is refused with an error
    // line naming the script, and the caller goes on with its next
    // instruction.
    static constexpr int MaxRunDepth = 16;
    // Execute's and __SystemExecute's result for a refused run.
    static constexpr int RunTooDeep = 3;

    // Word completion for the console.
    void GetCompletion(const char* text, TCompletionList& completions, TCompletionList& descriptions);

    // Binds. Texts longer than 63 characters, more than 8 texts or a full
    // table are refused with the results above.
    int AddBind(uint32_t inputFlags, int32_t inputId, int32_t inputValue, const char* const* texts, int count);
    int AddToggle(uint32_t inputFlags, int32_t inputId, int32_t inputValue, TVariable* variable);
    // The last bind moves into the freed place.
    void RemoveBind(int index);
    void RemoveAllBinds() { binds.SetCount(0); }
    int GetBindCount() const { return binds.Count(); }
    const TBind& GetBind(int index) const { return binds[index]; }
    // Marks every bind of this input id with these shift, alt and ctrl bits.
    void MarkPressed(uint32_t inputFlags, int32_t inputId);

    // The script cache: see TCommandManager_Cache.cpp. Execute and
    // __SystemExecute: 0 run, 1 compile failed, 2 compiled file unreadable,
    // RunTooDeep.
    int Compile(TName cacheName, TName sourceName);
    int Execute(TName scriptName);
    int __SystemExecute(TName scriptName);
    void PurgeCache();

    // Adds a text to the name manager's kept store while it has room.
    void __KeepName(uint32_t value, const char* text);

    // 1 normally; 0 while scripts are resolved.
    int32_t errorOutput = 1;
    // The instruction being resolved or run; null otherwise.
    TCommandInstruction* currentInstruction = nullptr;
    // The script being run; the empty name for console lines.
    TName currentScript;

private:
    void _InitializeEnvironment();
    void _EmitError(int line, const char* format, va_list arguments);
    TBind& _AppendBind(uint32_t inputFlags, int32_t inputId, int32_t inputValue);
    int _RunCached(TName scriptName, int system);

    TCommandSet commands;
    TVariableSet variables;
    TCommandMethods* listener = nullptr;
    SArray<TBind, MaxBinds, 1> binds;
    TEnvironmentSet environment;
    int32_t executeStringDepth = 0;
    // Scripts and lines running inside one another.
    int32_t runDepth = 0;
    int32_t keptStoreFull = 0;
};

// The command manager; null until it is constructed.
extern TCommandManager* g_CommandManager;
