// The console commands that build and drive the manager system: systems and
// their lists, the start and stop passes, and the list of registered
// managers. The start-up script uses them to build the engine; all but
// manager_list are hidden from command_list.
#include "core/system/TSystemLog.h"
#include "engine/system/commands/SystemCommands.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/managers/TManagerManager.h"

#include <cstdio>

namespace {

using namespace SystemCommands;

// Goes into a command's flags. The listing and the completion of help show only commands whose
// flags are 0, so any nonzero value would hide a command there; it can still be run by name.
constexpr int Hidden = 1;

// Creates a system under the given name. Making it the active one is a step of its own, done by
// manager_system_activate.
class TCommandmanager_system_create : public TCommand
{
public:
    TCommandmanager_system_create() : TCommand("manager_system_create", nullptr, nullptr, Hidden) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (!CheckCount(instruction, 1) || resolve)
            return;
        // g_ManagerManager is used without a test here and in the other commands of this file, so
        // it must be set before any of them runs.
        g_ManagerManager->CreateSystem(instruction.parameters[0]);
    }
};

class TCommandmanager_system_activate : public TCommand
{
public:
    TCommandmanager_system_activate() : TCommand("manager_system_activate", nullptr, nullptr, Hidden) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        // A missing system is logged by the manager system itself.
        if (!CheckCount(instruction, 1) || resolve)
            return;
        // The add commands and the passes name no system themselves but work on the active one, so
        // a script has to activate a system before it fills or starts it.
        g_ManagerManager->__ActivateSystem(instruction.parameters[0]);
    }
};

// manager_<list>_add kind [step]: appends the registered manager of that
// kind to one list of the active system.
class TManagerListCommand : public TCommand
{
public:
    using TAdd = void (TManagerManager::*)(TManager* manager, int step);

    // In the initializer the outer add is the member and the inner one the parameter of the same
    // name.
    TManagerListCommand(const char* identifier, TAdd add) : TCommand(identifier, nullptr, nullptr, Hidden), add(add)
    {
    }
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (!CheckAtLeast(instruction, 1) || resolve)
            return;
        const TName kind = instruction.parameters[0];
        // The manager is looked up by its kind when the command runs, so it must be registered by
        // then. A missing one prints an error and leaves the list unchanged.
        TManager* manager = g_ManagerManager->FindManager(kind);
        if (!manager)
        {
            g_CommandManager->PrintError("'%s': undeclared manager", kind.asChar());
            return;
        }
        // The step may be left out and is then 0: manager_update_add Device passes 0,
        // manager_update_add Device 2 passes 2. Further parameters are ignored.
        const int step = instruction.count > 1 ? instruction.parameters[1].ToInt() : 0;
        (g_ManagerManager->*add)(manager, step);
    }

private:
    // The TManagerManager method that appends to the wanted list. It is set once by the derived
    // class, so that one Execute serves all the lists.
    TAdd add;
};

// This class and the three after it only choose a command name and the matching method; the work
// is done in TManagerListCommand. A command for a further list needs just such a class and an
// object at the end of the file.
class TCommandmanager_initialize_add : public TManagerListCommand
{
public:
    TCommandmanager_initialize_add()
        : TManagerListCommand("manager_initialize_add", &TManagerManager::AddInitializeManager)
    {
    }
};

// The finalize list is filled by its own command. Nothing here derives it from the initialize
// list, so a script must add a manager to both if it is to appear in both.
class TCommandmanager_finalize_add : public TManagerListCommand
{
public:
    TCommandmanager_finalize_add() : TManagerListCommand("manager_finalize_add", &TManagerManager::AddFinalizeManager)
    {
    }
};

class TCommandmanager_update_add : public TManagerListCommand
{
public:
    TCommandmanager_update_add() : TManagerListCommand("manager_update_add", &TManagerManager::AddUpdateManager) {}
};

class TCommandmanager_render_add : public TManagerListCommand
{
public:
    TCommandmanager_render_add() : TManagerListCommand("manager_render_add", &TManagerManager::AddRenderManager) {}
};

// Takes the render managers from another system, named by the only parameter, instead of adding
// them one by one.
class TCommandmanager_render_inherit : public TCommand
{
public:
    TCommandmanager_render_inherit() : TCommand("manager_render_inherit", nullptr, nullptr, Hidden) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (!CheckCount(instruction, 1) || resolve)
            return;
        // The other system must have been created before; an unknown name prints an error and
        // nothing is inherited.
        const TManagerSystem* other = g_ManagerManager->FindSystem(instruction.parameters[0]);
        if (!other)
        {
            g_CommandManager->PrintError("'%s': undeclared manager system", instruction.parameters[0].asChar());
            return;
        }
        g_ManagerManager->InheritRenderManagers(other);
    }
};

// One start or stop pass over the active system. Each pass logs the managers
// it walked, so that the log tells how far the start or the end went.
class TManagerPassCommand : public TCommand
{
public:
    using TPass = void (TManagerManager::*)();

    // The last parameter has no effect on the pass. It only picks the list whose names are logged
    // afterwards, so it must fit the list that the given pass walks.
    TManagerPassCommand(const char* identifier, const char* logPrefix, const char* done, TPass pass, bool finalizeList)
        : TCommand(identifier, nullptr, nullptr, Hidden), logPrefix(logPrefix), done(done), pass(pass),
          finalizeList(finalizeList)
    {
    }
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (!CheckCount(instruction, 0) || resolve)
            return;
        // Without an active system the pass itself is fatal.
        (g_ManagerManager->*pass)();
        // Read after the pass, so the line is logged only once the pass has returned; a start that
        // stops inside a manager leaves no line for that pass.
        const TManagerSystem* system = g_ManagerManager->ActiveSystem();
        if (!system)
            return;
        const TManagerSystem::TList& list = finalizeList ? system->finalizeList : system->initializeList;
        // The names get 255 characters less than the longest log line, which leaves room for the
        // prefix, the system's name, the count and the wording around them.
        char names[TSystemLog::MaxLineLength - 255] = "";
        int used = 0;
        // snprintf returns the length it wanted to write, not what it wrote. With 10 bytes left
        // and 15 characters to add, it stores 9 and a closing zero, and used ends 5 past the size.
        // The loop condition then stops before the remaining size, which is unsigned, could wrap
        // round. Names that do not fit are cut off, but the text stays terminated.
        for (int i = 0; i < list.Count() && used < static_cast<int>(sizeof(names)); ++i)
            used += snprintf(names + used, sizeof(names) - used, "%s%s", i ? " " : "", list[i].manager->name.asChar());
        // The number is the length of the whole list, so it is right even when the names were cut.
        LOG_PRINT(logPrefix, "'%s': %d %s: %s", system->name.asChar(), list.Count(), done, names);
    }

private:
    // Only the pointers are kept, not copies, so both texts must outlive the command; the derived
    // classes pass string literals.
    const char* logPrefix;
    const char* done;
    TPass pass;
    bool finalizeList;
};

// This and the three classes below differ only in the texts, the pass and the list to log. The two
// start passes log the initialize list.
class TCommandmanager_initialize : public TManagerPassCommand
{
public:
    TCommandmanager_initialize()
        : TManagerPassCommand("manager_initialize", "TCommandmanager_initialize::Execute(): ", "managers initialized",
                              &TManagerManager::Initialize, false)
    {
    }
};

class TCommandmanager_begin : public TManagerPassCommand
{
public:
    TCommandmanager_begin()
        : TManagerPassCommand("manager_begin", "TCommandmanager_begin::Execute(): ", "managers begun",
                              &TManagerManager::Begin, false)
    {
    }
};

// The two stop passes log the finalize list, hence the true as last argument.
class TCommandmanager_end : public TManagerPassCommand
{
public:
    TCommandmanager_end()
        : TManagerPassCommand("manager_end", "TCommandmanager_end::Execute(): ", "managers ended",
                              &TManagerManager::End, true)
    {
    }
};

class TCommandmanager_finalize : public TManagerPassCommand
{
public:
    TCommandmanager_finalize()
        : TManagerPassCommand("manager_finalize", "TCommandmanager_finalize::Execute(): ", "managers finalized",
                              &TManagerManager::Finalize, true)
    {
    }
};

// The one command here with flags 0 and help texts, so it appears in command_list. It shows the
// registered managers of the whole program, whether or not a system uses them.
class TCommandmanager_list : public TCommand
{
public:
    TCommandmanager_list() : TCommand("manager_list", "list managers", "List engine managers.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (!CheckCount(instruction, 0) || resolve)
            return;
        const TManagerManager::TRegistry& registry = g_ManagerManager->Registry();
        for (int i = 0; i < registry.Count(); ++i)
        {
            const TManager* manager = registry[i].value;
            // The second column is filled only when the implementation's name differs from the
            // manager's own; equal names would just repeat the first column.
            const char* implementation =
                manager->implementationName == manager->name ? "" : manager->implementationName.asChar();
            g_CommandManager->Print("   %s|200%s", manager->name.asChar(), implementation);
        }
    }
};

// Only the concrete commands get an object. TManagerListCommand and TManagerPassCommand serve as
// bases and have none of their own.
TCommandmanager_system_create s_SystemCreate;
TCommandmanager_system_activate s_SystemActivate;
TCommandmanager_initialize_add s_InitializeAdd;
TCommandmanager_finalize_add s_FinalizeAdd;
TCommandmanager_update_add s_UpdateAdd;
TCommandmanager_render_add s_RenderAdd;
TCommandmanager_render_inherit s_RenderInherit;
TCommandmanager_initialize s_Initialize;
TCommandmanager_begin s_Begin;
TCommandmanager_end s_End;
TCommandmanager_finalize s_Finalize;
TCommandmanager_list s_ManagerList;

} // namespace
