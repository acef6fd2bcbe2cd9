// The console commands of the program as a whole: running a script, ending
// the process at once, the data folder, driver checks and file compression.
#include "core/stream/CompressedFile.h"
#include "core/stream/TFileStream.h"
#include "core/stream/TMemoryStream.h"
#include "core/stream/WholeFile.h"
#include "core/system/Format.h"
#include "core/system/TFileList.h"
#include "core/system/TFileSystemLock.h"
#include "core/system/TPluginRegistry.h"
#include "core/system/TSystemLog.h"
#include "core/system/TrackedMemory.h"
#include "engine/system/commands/SystemCommands.h"
#include "engine/system/commands/TCommandManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace SystemCommands;

constexpr int Hidden = 1;
constexpr int TerminateExitCode = 1337;

class TCommandexec : public TCommand
{
public:
    TCommandexec() : TCommand("exec", "execute file", "Execute command file.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (!CheckCount(instruction, 1) || resolve)
            return;
        g_CommandManager->Execute(instruction.parameters[0]);
    }
    // The scripts of the "system" folder, by the names exec takes, with their
    // sizes. The folder is listed once, at the first completion, and the list
    // is kept for the process's life (commands are statics that never end).
    void GetCompletion(const char* prefix, int wordCount, const char* partial, TCompletionList& completions,
                       TCompletionList& descriptions) override
    {
        (void)partial;
        if (wordCount != 1)
            return;
        if (!scripts)
            scripts = TrackedNew<TFileList>("system/*.qcom");
        for (int i = 0; i < scripts->Count(); ++i)
        {
            const TFileListEntry& entry = (*scripts)[i];
            char name[TFileList::PathSize];
            snprintf(name, sizeof(name), "%s", entry.path.Text());
            if (char* dot = strchr(name, '.'))
                *dot = 0;
            AddCompletion(completions, descriptions, __Format("%s%s ", prefix, name),
                          __Format("|100^>%ub", entry.size));
        }
    }

private:
    TFileList* scripts = nullptr;
};

// Ends the process without the manager system's end and finalise passes;
// the static destructors still run.
class TCommandterminate : public TCommand
{
public:
    TCommandterminate()
        : TCommand("terminate", "terminate application immediately", "Terminate the application immediately.", 0)
    {
    }
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (!CheckCount(instruction, 0) || resolve)
            return;
        LOG_PRINT("TCommandterminate::Execute(): ", "terminate");
        exit(TerminateExitCode);
    }
};

class TCommandsystem_directory : public TCommand
{
public:
    TCommandsystem_directory() : TCommand("system_directory", nullptr, nullptr, Hidden) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (!CheckCount(instruction, 1) || resolve)
            return;
        if (g_FileSystemLock)
            g_FileSystemLock->Unlock(instruction.parameters[0]);
    }
};

// Stops the program when the named plug-in is missing; selects nothing.
class TCommandsystem_driver : public TCommand
{
public:
    TCommandsystem_driver() : TCommand("system_driver", nullptr, nullptr, Hidden) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (!CheckCount(instruction, 2) || resolve)
            return;
        g_PluginRegistry->Get(instruction.parameters[0], instruction.parameters[1]);
    }
};

class TCommandcompress : public TCommand
{
public:
    TCommandcompress() : TCommand("compress", "compress file", "Compress file.", 0) {}
    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (!CheckCount(instruction, 2) || resolve)
            return;
        const char* source = instruction.parameters[0].asChar();
        const char* target = instruction.parameters[1].asChar();
        // Packed in memory and written whole: the streams and the writer log
        // why it failed; the console is told that it did.
        TFileStream input;
        TMemoryStream packed;
        int error = 0;
        if (input.Open(TName(source), FileStreamModeRead) != FileStreamOpened ||
            __CompressStream(&input, &packed) != CompressDone ||
            (error = __WriteWholeFile(target, packed.GetBuffer(0), static_cast<size_t>(packed.GetSize()))) != 0)
        {
            if (error != 0)
                LOG_ERROR("TCommandcompress::Execute(): error: ", "can't save '%s': %s", target,
                          __WholeFileReason(error));
            g_CommandManager->PrintError("unable to compress '%s' into '%s'", source, target);
        }
    }
};

TCommandexec s_Exec;
TCommandterminate s_Terminate;
TCommandsystem_directory s_SystemDirectory;
TCommandsystem_driver s_SystemDriver;
TCommandcompress s_Compress;

} // namespace
