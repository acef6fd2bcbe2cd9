/*
 * Finds the temporary, documents and data folders from environment variables. The temporary folder
 * is worked out under a lock, kept as 8-bit and UTF-16 text, and served from that cache until it
 * is forgotten. The other two are read again at each call into thread-local buffers, so a later
 * call on the same thread overwrites the earlier result.
 */
#include "core/system/SystemFolders.h"

#include "core/system/TSystemLog.h"
#include "core/system/WideText.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex tempLock;
char tempPath[PlatformPathSize];
char16_t tempPathW[PlatformPathSize];
bool tempKnown = false;

// The base folder with one final '/'.
void BaseTempFolder(char* base, size_t size)
{
    const char* folder = getenv("TMPDIR");
    // The 2 spare bytes hold the added '/' and the terminator; a longer value is replaced by /tmp,
    // not cut.
    if (!folder || !*folder || strlen(folder) + 2 > size)
        folder = "/tmp";
    snprintf(base, size, "%s", folder);
    __NativeSeparators(base);
    size_t length = strlen(base);
    while (length > 1 && base[length - 1] == '/')
        base[--length] = 0;
    // "/var/tmp//" was trimmed to "/var/tmp" and gets its '/' back here; the root "/" was left
    // alone and needs none.
    if (base[length - 1] != '/')
        snprintf(base + length, size - length, "/");
}

// A folder shared with other users could be another user's trap; only a real
// folder of our own is used.
bool IsOwnFolder(const char* path)
{
    // Without the final '/', which would make lstat follow a link.
    char folder[PlatformPathSize];
    snprintf(folder, sizeof(folder), "%s", path);
    size_t length = strlen(folder);
    while (length > 1 && folder[length - 1] == '/')
        folder[--length] = 0;
    struct stat status;
    // lstat describes a link itself, so S_ISDIR refuses a link even when it leads to a folder.
    return lstat(folder, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == getuid();
}

// The caller holds tempLock. Both text forms are filled before tempKnown is set, so either getter
// may come first.
void FindTempPath()
{
    // 32 bytes short of tempPath, which leaves room for the user's part: at most 20 characters
    // with a ten-digit id.
    char base[PlatformPathSize - 32];
    BaseTempFolder(base, sizeof(base));
    char own[32];
    snprintf(own, sizeof(own), "quellary-%u/", static_cast<unsigned>(getuid()));
    snprintf(tempPath, sizeof(tempPath), "%s%s", base, own);
    // EEXIST is the normal case after the first run. Other failures are only logged, because the
    // ownership check below decides which folder is used.
    if (mkdir(tempPath, 0700) != 0 && errno != EEXIST)
        LOG_ERROR("__GetTempPath(): error: ", "unable to create '%s'", tempPath);
    if (!IsOwnFolder(tempPath))
    {
        LOG_ERROR("__GetTempPath(): error: ", "'%s' is not a folder of this user, using '%s'", tempPath, base);
        snprintf(tempPath, sizeof(tempPath), "%s", base);
    }
    __Utf8ToUtf16(tempPathW, PlatformPathSize, tempPath);
    tempKnown = true;
}

} // namespace

const char* __GetTempPath()
{
    std::lock_guard<std::mutex> lock(tempLock);
    if (!tempKnown)
        FindTempPath();
    return tempPath;
}

const char16_t* __GetTempPathW()
{
    std::lock_guard<std::mutex> lock(tempLock);
    if (!tempKnown)
        FindTempPath();
    return tempPathW;
}

void __ForgetTempPath()
{
    std::lock_guard<std::mutex> lock(tempLock);
    tempKnown = false;
}

const char* __GetDocumentsPath()
{
    thread_local char path[PlatformPathSize];
    path[0] = 0;
    const char* documents = getenv("XDG_DOCUMENTS_DIR");
    const char* home = getenv("HOME");
    struct stat status;
    if (documents && *documents)
        snprintf(path, sizeof(path), "%s", documents);
    else if (home && *home)
    {
        // A path that would be cut is never tested; it falls back to $HOME just as a missing
        // folder does.
        if (snprintf(path, sizeof(path), "%s/Documents", home) >= static_cast<int>(sizeof(path)) ||
            stat(path, &status) != 0 || !S_ISDIR(status.st_mode))
            snprintf(path, sizeof(path), "%s", home);
    }
    // Stopping at length 1 keeps the root "/" and also leaves an empty path alone.
    size_t length = strlen(path);
    while (length > 1 && (path[length - 1] == '/' || path[length - 1] == '\\'))
        path[--length] = 0;
    return path;
}

const char* __GetDataPath()
{
    thread_local char path[PlatformPathSize];
    path[0] = 0;
    const char* data = getenv("XDG_DATA_HOME");
    const char* home = getenv("HOME");
    // A relative value is no folder of the user's: it is ignored.
    if (data && data[0] == '/')
        snprintf(path, sizeof(path), "%s", data);
    else if (home && *home)
        snprintf(path, sizeof(path), "%s/.local/share", home);
    size_t length = strlen(path);
    while (length > 1 && path[length - 1] == '/')
        path[--length] = 0;
    return path;
}

const char16_t* __GetDocumentsPathW()
{
    thread_local char16_t path[PlatformPathSize];
    // This also rewrites the thread's 8-bit buffer behind __GetDocumentsPath.
    __Utf8ToUtf16(path, PlatformPathSize, __GetDocumentsPath());
    return path;
}
