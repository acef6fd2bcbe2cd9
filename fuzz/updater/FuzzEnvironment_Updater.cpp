// The fuzz environment of the update program's readers: the update
// program's core (every name kept), an unlocked file system and the log in a
// fresh working folder, a listener that drops what it is told, and a fatal
// error that ends the process through abort(). The engine's managers are not
// part of it: the update program links its own core build.
#include "FuzzEnvironment.h"

#include "core/system/Abort.h"
#include "core/system/CoreStartup.h"
#include "core/system/SystemFolders.h"
#include "core/system/TFileSystemLock.h"
#include "core/system/TName.h"
#include "core/system/TNameManager.h"
#include "updater/TUpdateListener.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

struct TCoreStart
{
    int started = CoreInitialize();
};
TCoreStart s_CoreStart __attribute__((init_priority(1010)));

std::string s_Folder;

class TSilentListener : public TUpdateListener
{
public:
    void OnFile(const char*) override {}
    void OnStatus(int, const char*) override {}
    void OnProgress(int, float) override {}
};
TSilentListener s_Listener;

void AbortOnFatal(const char*)
{
    abort();
}

// Every name the update program makes is kept, so each run starts from the
// store as the start left it (see FuzzEnvironment.h).
std::vector<uint8_t> s_NameBlocks[3];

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
        for (int i = 0; i < 3; ++i)
            g_NameManager->SetBlock(i, s_NameBlocks[i].data(), static_cast<int32_t>(s_NameBlocks[i].size()));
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
    g_UpdateListener = &s_Listener;
    __SetProjectName(TName("timberfall"), TName());
    g_FileSystemLock->Unlock(TName("."));
    for (int i = 0; i < 3; ++i)
    {
        const void* block = nullptr;
        int32_t size = 0;
        g_NameManager->GetBlock(i, &block, &size);
        s_NameBlocks[i].assign(static_cast<const uint8_t*>(block), static_cast<const uint8_t*>(block) + size);
    }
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
