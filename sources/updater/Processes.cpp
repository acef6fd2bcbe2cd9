/*
 * Starts, finds and kills programs through Linux interfaces: posix_spawn, the /proc folder and
 * process descriptors. A start reports whether the program was launched and does not wait for it
 * or return its id; __FindProcess can look up an id by program name for __KillProcessAndWait.
 */
#include "updater/Processes.h"

#include "core/system/TSystemLog.h"
#include "updater/CommandLine.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

int __StartProcess(const char* commandLine)
{
    const std::vector<std::string> arguments = __SplitCommandLine(commandLine ? commandLine : "");
    if (arguments.empty())
        return -1;
    // posix_spawn takes a path, so a bare name such as "tool" becomes "./tool" in the working
    // folder.
    const std::string path = arguments[0].find('/') == std::string::npos ? "./" + arguments[0] : arguments[0];
    if (access(path.c_str(), X_OK) != 0)
        return -1;
    std::vector<char*> vector;
    // The pointers refer to the strings in arguments, which must stay unchanged until posix_spawn
    // returns; the null entry ends the vector.
    for (const std::string& argument : arguments)
        vector.push_back(const_cast<char*>(argument.c_str()));
    vector.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, vector.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
    {
        LOG_WARNING("", "Cannot start \"%s\"", path.c_str());
        return -1;
    }
    return 0;
}

int __FindProcess(const char* moduleName)
{
    DIR* folder = opendir("/proc");
    if (!folder)
        return 0;
    std::vector<int> ids;
    while (const dirent* entry = readdir(folder))
    {
        char* end = nullptr;
        const long id = strtol(entry->d_name, &end, 10);
        // Entries such as "self" are not whole decimal numbers and are passed over.
        if (end != entry->d_name && *end == '\0' && id > 0 && id <= INT_MAX)
            ids.push_back(static_cast<int>(id));
    }
    closedir(folder);
    // Sorted so that the lowest matching id wins, whatever order readdir gives.
    std::sort(ids.begin(), ids.end());
    for (int id : ids)
    {
        std::string name = "Unknown";
        char target[PATH_MAX];
        const std::string link = "/proc/" + std::to_string(id) + "/exe";
        const ssize_t length = readlink(link.c_str(), target, sizeof(target) - 1);
        if (length > 0)
        {
            // readlink adds no terminating zero; the one byte kept back above makes room for it.
            target[length] = '\0';
            const char* slash = strrchr(target, '/');
            name = slash ? slash + 1 : target;
        }
        if (strcasecmp(name.c_str(), moduleName) == 0)
            return id;
    }
    return 0;
}

bool __KillProcessAndWait(int pid)
{
    // The process is held by a descriptor before it is signalled, so the
    // wait is for this process even if its id is reused.
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (handle < 0)
    {
        LOG_WARNING("", "Cannot open process %d", pid);
        return false;
    }
    if (syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0) != 0)
    {
        LOG_WARNING("", "Cannot end process %d", pid);
        close(handle);
        return false;
    }
    // The descriptor becomes readable once the process has ended; -1 sets no time limit, and a
    // wait broken by a signal starts again.
    pollfd ended = {handle, POLLIN, 0};
    while (poll(&ended, 1, -1) < 0 && errno == EINTR)
    {
    }
    // Our own child is reaped too.
    waitpid(pid, nullptr, WNOHANG);
    close(handle);
    return true;
}
