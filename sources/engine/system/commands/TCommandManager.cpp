/*
 * Collects the commands and variables registered by static objects into sorted sets, and runs
 * single console lines against them. The constructor walks both registration lists; later
 * registrations arrive through the same two Add methods. Positions in the sets serve as handles,
 * so the signature condenses the registered names into one number by which compiled scripts can be
 * matched to them. ExecuteString compiles, resolves and runs a line while tracking nesting and the
 * current script.
 */
#include "engine/system/commands/TCommandManager.h"

#include "core/system/NameHash.h"
#include "core/system/TNameManager.h"
#include "core/system/TSystemLog.h"
#include "engine/system/commands/TCommandProgram.h"
#include "engine/system/managers/TManagerManager.h"

#include <cstring>

TCommandManager* g_CommandManager = nullptr;

namespace {

// The program's command manager, made in the first stage of static
// initialisation after the core singletons and the random-number seed: every
// later unit registers into it directly, and units before it are picked up
// from the lists. It registers with the manager system, which exists before
// every other static.
struct TCommandManagerInstance
{
    // As a member it is constructed before the body below runs, so both lists have been taken in
    // by the time it registers with the manager system.
    TCommandManager manager;
    TCommandManagerInstance() { g_ManagerManager->RegisterManager("Command", "Command", &g_CommandManager, &manager); }
    ~TCommandManagerInstance()
    {
        // This body runs before the member is destroyed, so the global stops pointing at the
        // manager while it is still whole.
        if (g_CommandManager == &manager)
            g_CommandManager = nullptr;
    }
};

TCommandManagerInstance s_CommandManager __attribute__((init_priority(1050)));

} // namespace

TCommandManager::TCommandManager()
{
    // Binds must work also while the timer stands still.
    flags &= ~FlagSkipIdle;
    // The temporary is discarded; it is made only to intern the text.
    TName(StatementBreakText, 1);
    for (TCommand* command = TCommand::First(); command; command = command->next)
        AddCommand(command->identifier, command->shortHelp, command->longHelp, command, command->flags);
    for (TVariable* variable = TVariable::First(); variable; variable = variable->next)
        AddVariable(variable);
    _InitializeEnvironment();
}

TCommandManager::~TCommandManager() = default;

int TCommandManager::AddCommand(const char* identifier, const char* shortHelp, const char* longHelp,
                                TCommand* command, int commandFlags)
{
    command->name = TCommand::DottedName(identifier, 1);
    command->flags = commandFlags;
    command->shortHelp = shortHelp;
    command->longHelp = longHelp;
    commands.Insert({command->name, command});
    return 0;
}

int TCommandManager::AddVariable(TVariable* variable)
{
    variable->name = TCommand::DottedName(variable->identifier, 1);
    variable->help = TName(variable->helpText, 1);
    if (variable->defaultName)
        TName(variable->defaultName, 1);
    variables.Insert({variable->name, variable});
    return 0;
}

int TCommandManager::FindCommand(TName name) const
{
    // An entry whose pointer is null counts as missing, so a position returned here leads to an
    // object.
    const int index = commands.Find(name);
    return index >= 0 && commands[index].value ? index : -1;
}

int TCommandManager::FindVariable(TName name) const
{
    const int index = variables.Find(name);
    return index >= 0 && variables[index].value ? index : -1;
}

uint32_t TCommandManager::GetSignature() const
{
    // With 2 commands and 3 variables the start value is 2003. Variables stay below 1000, so
    // different pairs of counts start differently.
    uint32_t signature = static_cast<uint32_t>(commands.Count() * 1000 + variables.Count());
    auto fold = [&signature](TName name) {
        const uint32_t value = name.Value();
        // Bytes are taken lowest first, so 0x11223344 is folded as 44 33 22 11 whatever the
        // machine's byte order.
        const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8),
                               static_cast<char>(value >> 16), static_cast<char>(value >> 24)};
        signature = NameHash(bytes, 4, signature);
    };
    // The sets are sorted by name value, so the order of registration does not affect the result.
    for (int i = 0; i < commands.Count(); ++i)
        fold(commands[i].key);
    for (int i = 0; i < variables.Count(); ++i)
        fold(variables[i].key);
    return signature;
}

void TCommandManager::__KeepName(uint32_t value, const char* text)
{
    if (!g_NameManager)
        return;
    const int length = static_cast<int>(strlen(text));
    // A text of 5 characters needs 6 in the pool, one for its terminating zero.
    const bool room = g_NameManager->KeptStore().Count() < TNameManager::KeptStoreCapacity &&
                      g_NameManager->KeptPool().Count() + length + 1 <= TNameManager::KeptPoolCapacity;
    if (room)
    {
        g_NameManager->AddKept(value, text);
        return;
    }
    // A name that is already kept loses nothing when the store is full, so it causes no warning.
    if (g_NameManager->KeptStore().Find(static_cast<int32_t>(value)) >= 0)
        return;
    // Only the first name turned away is logged.
    if (!keptStoreFull)
        LOG_WARNING("TCommandManager::__KeepName(): warning: ", "kept names full, '%s' is not kept", text);
    keptStoreFull = 1;
}

int TCommandManager::ExecuteString(const char* text)
{
    // One program serves every console line; a line run from inside another
    // gets its own.
    static TCommandProgram shared;
    // Refused before any state changes: a line started at depth 15 runs as the sixteenth, and one
    // started inside it returns 1.
    if (runDepth >= MaxRunDepth)
    {
        LOG_ERROR("TCommandManager::ExecuteString(): error: ", "command line nests deeper than %d runs", MaxRunDepth);
        PrintError("command line nests deeper than %d runs", MaxRunDepth);
        return 1;
    }
    TCommandProgram nested;
    // The outer line is still executing out of the shared program, so parsing a nested line into
    // it would overwrite the running instructions.
    TCommandProgram& program = executeStringDepth == 0 ? shared : nested;
    const TName caller = currentScript;
    ++executeStringDepth;
    ++runDepth;
    // With no current script, errors in this line are not attributed to the script that ran it;
    // the caller's name is put back afterwards for its remaining instructions.
    currentScript = TName();
    program.Parse(text);
    program.Resolve();
    program._Execute();
    currentScript = caller;
    --runDepth;
    --executeStringDepth;
    return 0;
}
