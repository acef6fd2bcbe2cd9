#include "FuzzFolder.h"
#include "FuzzEnvironment.h"

#include "core/system/Abort.h"
#include "core/system/CoreStartup.h"
#include "core/system/SystemFolders.h"
#include "core/system/TFileSystemLock.h"
#include "core/system/TName.h"
#include "core/system/TNameManager.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

std::string s_Folder;

// The name store as the start left it. Names are only ever added, so the
// runs of a fuzzer would fill the store's fixed capacity (which is fatal)
// between them; each run starts from this store instead, as after a cluster
// load.
std::vector<uint8_t> s_NameBlocks[3];

void AbortOnFatal(const char*)
{
    abort();
}

void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(s_Folder, ignored);
}

} // namespace

bool FuzzStartFolder()
{
    if (!s_Folder.empty())
    {
        for (int i = 0; i < 3; ++i)
            g_NameManager->SetBlock(i, s_NameBlocks[i].data(), static_cast<int32_t>(s_NameBlocks[i].size()));
        return false;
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
    return true;
}

void FuzzKeepNames()
{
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
