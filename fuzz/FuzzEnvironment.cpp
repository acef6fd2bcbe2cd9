/*
 * Brings the engine up by feeding console lines to the command manager and judges whether a parsed
 * program is fit to run. The core starts during static initialisation, then the two fuzz commands
 * are constructed, and FuzzStart later registers the fuzz resources and runs the line tables in
 * sequence. FuzzIsHarmless relies on those same two command objects, comparing their addresses
 * with what the command manager finds.
 */
#include "FuzzEnvironment.h"
#include "FuzzFolder.h"

#include "core/cluster/TCluster.h"
#include "core/system/CoreStartup.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/commands/TCommandProgram.h"
#include "engine/system/managers/TManagerManager.h"

#include <cstring>

namespace {

// The core starts before the engine's static objects register anything, as
// in the program.
struct TCoreStart
{
    int started = CoreInitialize();
};
// Lower init priorities are constructed first and objects without one come last, so CoreInitialize
// has run before s_Note and s_Fail below are constructed, whatever the link order.
TCoreStart s_CoreStart __attribute__((init_priority(1010)));

// Commands a fuzzed script may run: they read their words and print.
class TCommandfuzz_note : public TCommand
{
public:
    TCommandfuzz_note() : TCommand("fuzz_note", "note words", "Prints the lengths of its words.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve)
            return;
        size_t total = 0;
        // The count can exceed the parameter array, so the loop stops at MaxParameters while the
        // printed word count stays the full one.
        for (int i = 0; i < instruction.count && i < TCommandInstruction::MaxParameters; ++i)
            total += strlen(instruction.parameters[i].asChar());
        g_CommandManager->Print("%d words, %zu characters", instruction.count, total);
    }
};

class TCommandfuzz_fail : public TCommand
{
public:
    TCommandfuzz_fail() : TCommand("fuzz_fail", "fail", "Prints an error.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (!resolve)
            g_CommandManager->PrintError("failed with %d words", instruction.count);
    }
};

TCommandfuzz_note s_Note;
TCommandfuzz_fail s_Fail;

const char* const StartLines[] = {
    "system.directory \".\"",
    "manager.system.create \"main\"",
    "manager.initialize.add \"Command\"",
    "manager.initialize.add \"Resource\"",
    "manager.initialize.add \"Input\"",
    "manager.initialize.add \"State\"",
    "manager.initialize.add \"Localization\"",
    "manager.initialize.add \"Node\"",
    "manager.initialize.add \"Particle\"",
    "manager.update.add \"Command\"",
    "manager.update.add \"Resource\"",
    "manager.update.add \"Input\"",
    "manager.update.add \"Node\"",
    "manager.update.add \"Particle\"",
};

// The game systems' managers with state passes, where the target links them.
const char* const GameLines[] = {
    "manager.initialize.add \"Damage\"",
    "manager.update.add \"Damage\"",
    "manager.initialize.add \"Effects\"",
};
const char* const BallisticsLines[] = {
    "manager.initialize.add \"Ballistics\"",
    "manager.update.add \"Ballistics\"",
};

// The UX manager, where the target links it: its input pass runs in the
// input manager's update.
const char* const UXLines[] = {
    "manager.initialize.add \"UX\"",
    "manager.update.add \"UX\"",
};

const char* const EndLines[] = {
    "manager.system.activate \"main\"",
    "manager.initialize",
    "manager.begin",
};

} // namespace

void FuzzStart()
{
    // False means an earlier call did the start and the names have just been restored, so nothing
    // below may run twice.
    if (!FuzzStartFolder())
        return;
    extern void FuzzRegisterResources();
    FuzzRegisterResources();
    // Built after the registration above, so that the fuzz resource class is already in the
    // cluster.
    g_Cluster->__BuildTypeTable();
    for (const char* line : StartLines)
        g_CommandManager->ExecuteString(line);
    // Optional managers are added between the system's creation in StartLines and its activation
    // in EndLines. Finding Damage also decides for Effects, which is not looked up itself.
    if (g_ManagerManager->FindManager(TName("Damage")))
        for (const char* line : GameLines)
            g_CommandManager->ExecuteString(line);
    if (g_ManagerManager->FindManager(TName("UX")))
        for (const char* line : UXLines)
            g_CommandManager->ExecuteString(line);
    if (g_ManagerManager->FindManager(TName("Ballistics")))
        for (const char* line : BallisticsLines)
            g_CommandManager->ExecuteString(line);
    for (const char* line : EndLines)
        g_CommandManager->ExecuteString(line);
    // Comes last so that the snapshot includes the names made by the lines above; later runs are
    // put back to this point.
    FuzzKeepNames();
}

// An instruction carries both a name and an index, and either could lead to a real command, so
// both must pass. An unknown name with index -1 passes, and so does an empty program.
bool FuzzIsHarmless(const TCommandProgram& program)
{
    const auto harmless = [](const TCommand* command) { return command == &s_Note || command == &s_Fail; };
    const DArray<TCommandInstruction, 0>& instructions = program.Instructions();
    for (int i = 0; i < instructions.Count(); ++i)
    {
        const TCommandInstruction& instruction = instructions[i];
        const int byName = g_CommandManager->FindCommand(instruction.command);
        if (byName >= 0 && !harmless(g_CommandManager->GetCommand(byName)))
            return false;
        if (g_CommandManager->FindVariable(instruction.command) >= 0)
            return false;
        const int index = instruction.index;
        // The range test comes first so that GetCommand never sees a bad index: with 40 commands,
        // index 40 is refused without a lookup.
        if (index >= 0 && (index >= g_CommandManager->GetCommandCount() || !harmless(g_CommandManager->GetCommand(index))))
            return false;
    }
    return true;
}
