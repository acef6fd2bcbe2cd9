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
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string s_Folder;

// The name store as the start left it. Names are only ever added, so the
// runs of a fuzzer would fill the store's fixed capacity (which is fatal)
// between them, and a later run would see the names of earlier ones; each
// run starts from this store instead, kept names included.
TNameManager::TSnapshot s_Names;

// The files FuzzWriteFile has written, open for the next run to rewrite.
std::map<std::string, int> s_Files;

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
        g_NameManager->__Restore(s_Names);
        return false;
    }
    // A memory-backed folder where there is one: a run's files never wait
    // for a disk.
    char pattern[] = "/dev/shm/quellary-fuzz-XXXXXX";
    char fallback[] = "/tmp/quellary-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made)
        made = mkdtemp(fallback);
    if (!made || chdir(made) != 0)
    {
        perror("fuzz folder");
        abort();
    }
    s_Folder = made;
    atexit(RemoveFolder);
    setenv("TMPDIR", made, 1);
    setenv("XDG_DOCUMENTS_DIR", made, 1);
    setenv("XDG_CONFIG_HOME", made, 1);
    // The system log opens once the file system is open; its lines, one or
    // more a run, would fill the memory-backed folder over a long fuzz run.
    if (symlink("/dev/null", "system.log.js") != 0)
        perror("fuzz log");
    __ForgetTempPath();
    g_TerminationCallback = &AbortOnFatal;
    __SetProjectName(TName("timberfall"), TName());
    g_FileSystemLock->Unlock(TName("."));
    return true;
}

// The fuzzer opens what its command line names only after the start has
// changed the working folder: the inputs and folders, and the paths its
// flags take.
void FuzzInitialize(int* argc, char*** argv)
{
    static const char* const PathFlags[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                            "-features_dir=", "-merge_control_file=", "-seed_inputs="};
    // The rewritten command line lives as long as the process.
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;
    const std::string here = std::filesystem::current_path().string() + "/";
    arguments.assign(*argv, *argv + *argc);
    for (std::string& argument : arguments)
    {
        size_t at = 0;
        if (argument[0] == '-')
        {
            at = std::string::npos;
            for (const char* flag : PathFlags)
                if (argument.rfind(flag, 0) == 0)
                    at = strlen(flag);
        }
        if (&argument != &arguments[0] && at < argument.size() && argument[at] != '/')
            argument.insert(at, here);
    }
    pointers.clear();
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    *argv = pointers.data();
    FuzzStart();
}

// Weak: a target's own start takes its place.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzInitialize(argc, argv);
    return 0;
}

void FuzzKeepNames()
{
    g_NameManager->__Save(&s_Names);
}

const std::string& FuzzFolder()
{
    return s_Folder;
}

// The file is made once and rewritten in place from then on; it is opened
// again only when a reader has removed or replaced it.
std::string FuzzWriteFile(const char* name, const uint8_t* data, size_t size)
{
    const std::string path = s_Folder + "/" + name;
    int& file = s_Files.try_emplace(path, -1).first->second;
    struct stat named, open;
    if (file >= 0 && (stat(path.c_str(), &named) != 0 || fstat(file, &open) != 0 || named.st_ino != open.st_ino))
    {
        close(file);
        file = -1;
    }
    if (file < 0)
        file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    size_t written = 0;
    while (file >= 0 && written < size)
    {
        const ssize_t n = pwrite(file, data + written, size - written, static_cast<off_t>(written));
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    if (file < 0 || written != size || ftruncate(file, static_cast<off_t>(size)) != 0)
    {
        perror(path.c_str());
        abort();
    }
    return path;
}
