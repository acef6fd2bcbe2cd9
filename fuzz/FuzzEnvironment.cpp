#include "FuzzEnvironment.h"

#include "core/cluster/TCluster.h"
#include "core/system/Abort.h"
#include "core/system/CoreStartup.h"
#include "core/system/SystemFolders.h"
#include "core/system/TFileSystemLock.h"
#include "core/system/TName.h"
#include "core/system/TNameManager.h"
#include "engine/system/TCommand.h"
#include "engine/system/TCommandManager.h"
#include "engine/system/TCommandProgram.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

// The core starts before the engine's static objects register anything, as
// in the program.
struct TCoreStart
{
    int started = CoreInitialize();
};
TCoreStart s_CoreStart __attribute__((init_priority(1010)));

std::string s_Folder;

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

void AbortOnFatal(const char*)
{
    abort();
}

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
    "manager.system.activate \"main\"",
    "manager.initialize",
    "manager.begin",
};

// The name store as the start left it. Names are only ever added, so the
// runs of a fuzzer would fill the store's fixed capacity (which is fatal)
// between them; each run starts from this store instead, as after a cluster
// load.
std::vector<uint8_t> s_NameBlocks[3];

void KeepNames()
{
    for (int i = 0; i < 3; ++i)
    {
        const void* block = nullptr;
        int32_t size = 0;
        g_NameManager->GetBlock(i, &block, &size);
        s_NameBlocks[i].assign(static_cast<const uint8_t*>(block), static_cast<const uint8_t*>(block) + size);
    }
}

void RestoreNames()
{
    for (int i = 0; i < 3; ++i)
        g_NameManager->SetBlock(i, s_NameBlocks[i].data(), static_cast<int32_t>(s_NameBlocks[i].size()));
}

void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(s_Folder, ignored);
}

} // namespace

void FuzzStart()
{
    if (!s_Folder.empty())
    {
        RestoreNames();
        return;
    }
    char pattern[] = "/tmp/quellary-fuzz-XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0)
    {
        perror("fuzz folder");
        abort();
    }
    s_Folder = pattern;
    atexit(RemoveFolder);
    setenv("TMPDIR", pattern, 1);
    setenv("XDG_DOCUMENTS_DIR", pattern, 1);
    setenv("XDG_CONFIG_HOME", pattern, 1);
    __ForgetTempPath();
    g_TerminationCallback = &AbortOnFatal;

    __SetProjectName(TName("timberfall"), TName());
    g_FileSystemLock->Unlock(TName("."));
    extern void FuzzRegisterResources();
    FuzzRegisterResources();
    g_Cluster->__BuildTypeTable();
    for (const char* line : StartLines)
        g_CommandManager->ExecuteString(line);
    KeepNames();
}

const std::string& FuzzFolder()
{
    return s_Folder;
}

std::string FuzzWriteFile(const char* name, const uint8_t* data, size_t size)
{
    const std::string path = s_Folder + "/" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    return path;
}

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
        if (index >= 0 && (index >= g_CommandManager->GetCommandCount() || !harmless(g_CommandManager->GetCommand(index))))
            return false;
    }
    return true;
}
