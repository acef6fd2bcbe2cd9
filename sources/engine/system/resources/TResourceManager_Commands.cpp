// The console commands of the resource manager: resource_load and
// resource_associate.
#include "engine/system/resources/TResourceManager.h"

#include "core/system/TFileList.h"
#include "core/system/TSystemLog.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/commands/SystemCommands.h"
#include "engine/system/commands/TCommandManager.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The repositories a name may complete to, listed on first use and kept.
const TFileList& RepositoryFiles()
{
    // A .data file that appears after the first completion request is not offered, though
    // resource_load still takes its name when typed in full.
    static const TFileList files("*.data");
    return files;
}

class TCommandresource_load : public TCommand
{
public:
    TCommandresource_load() : TCommand("resource_load", "load resource", "Load resource file.", 0) {}

    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        // A nonzero resolve returns before anything is unloaded or read.
        if (resolve || !SystemCommands::CheckCount(instruction, 1))
            return;
        // The window must not deactivate the device during a long load.
        if (!g_DeviceManager)
            LOG_ERROR("TCommandresource_load::Execute(): error: ", "no device manager");
        else
            g_DeviceManager->SetInteractive(0);
        // Flags of 0 ask for a full load: listeners hear of it, pending reads are cancelled and
        // the old cluster is unloaded before the file is read. A name that matches no file is
        // therefore fatal, not merely refused.
        g_ResourceManager->LoadRepository(instruction.parameters[0].asChar(), 0);
        // Reached after a refused load too, because the result is not looked at; LoadRepository
        // has logged the reason by then.
        if (g_DeviceManager)
            g_DeviceManager->SetInteractive(1);
    }

    void GetCompletion(const char* prefix, int wordCount, const char* partial, TCompletionList& completions,
                       TCompletionList& descriptions) override
    {
        // Only the first parameter is a file name, so later words get no suggestions.
        if (wordCount != 1)
            return;
        const TFileList& files = RepositoryFiles();
        for (int i = 0; i < files.Count(); ++i)
        {
            const char* path = files[i].path.Text();
            // Matches anywhere in the path and minds the case; an empty partial matches every
            // file.
            if (!strstr(path, partial))
                continue;
            const std::string completion = std::string(prefix) + "\"" + path + "\"";
            char size[32];
            // 1572864 bytes show as 1.500Mb.
            snprintf(size, sizeof(size), "%.3fMb", files[i].size / 1048576.0);
            AddCompletion(completions, descriptions, completion.c_str(), size);
        }
    }
};

class TCommandresource_associate : public TCommand
{
public:
    TCommandresource_associate()
        : TCommand("resource_associate", "associate resource", "Associate resource id with file name.", 0)
    {
    }

    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        if (resolve || !SystemCommands::CheckCount(instruction, 2))
            return;
        // The association is what _OpenDependencies looks up when a repository names this id as a
        // dependency. Without one, a dependency that is not open yet ends the program.
        g_ResourceManager->AssociateRepository(instruction.parameters[0].ToInt(), instruction.parameters[1].asChar());
    }
};

TCommandresource_load s_ResourceLoadCommand;
TCommandresource_associate s_ResourceAssociateCommand;

} // namespace
