/*
 * Replaces a file in one step by writing a neighbour and renaming it. The UTF-16 entry converts
 * its path and calls the narrow one, which normalises separators, creates folders on request and
 * runs the write. Each step runs only if the earlier ones succeeded, apart from closing and
 * cleaning up, and the first error number is the one returned.
 */
#include "core/stream/WholeFile.h"

#include "core/system/Directory.h"
#include "core/system/WideText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// 0, or the error number of the write that failed.
int WriteAll(int handle, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        // write() may take only part: 4096 of 10000 bytes leaves 5904 for the next round. An
        // interrupted call is repeated.
        const ssize_t written = write(handle, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno and would loop forever, so it counts as EIO.
        if (written <= 0)
            return written < 0 ? errno : EIO;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

// Makes a finished rename durable.
void SyncFolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // "a/b.sav" gives "a", "/b.sav" gives "/" and "b.sav" gives ".".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int handle = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The rename is already done, so a failure here does not change the result.
    if (handle < 0)
        return;
    fsync(handle);
    close(handle);
}

int WriteThroughTemporary(const std::string& target, const void* data, size_t size)
{
    // Same folder, hence normally the same file system, which rename needs.
    const std::string temporary = target + ".tmp";
    const int handle = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (handle < 0)
        return errno;
    int error = WriteAll(handle, data, size);
    // The data must be on disk before the rename, or a crash could leave the new name with
    // incomplete contents.
    if (error == 0 && fsync(handle) != 0)
        error = errno;
    if (close(handle) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0)
    {
        // The error is already saved, so unlink may change errno.
        unlink(temporary.c_str());
        return error;
    }
    SyncFolderOf(target);
    return 0;
}

} // namespace

int __WriteWholeFile(const char* path, const void* data, size_t size, int flags)
{
    if (!path || !*path)
        return ENOENT;
    std::string target(path);
    for (char& c : target)
        c = c == '\\' ? '/' : c;
    // Cleared so that a folder failure which sets no errno yields ENOTDIR and not a stale number.
    errno = 0;
    if ((flags & WholeFileCreateFolders) && __DirectoryCreate(target.c_str()) != DirectoryCreateDone)
        return errno != 0 ? errno : ENOTDIR;
    return WriteThroughTemporary(target, data, size);
}

int __WriteWholeFileW(const char16_t* path, const void* data, size_t size, int flags)
{
    if (!path || !*path)
        return ENOENT;
    size_t length = 0;
    while (path[length])
        ++length;
    // A UTF-16 unit needs at most 3 bytes, and a surrogate pair 4 for its two units; 5 units
    // reserve 16 bytes with the terminator.
    std::vector<char> narrow(length * 3 + 1);
    if (__Utf16ToUtf8(narrow.data(), static_cast<int>(narrow.size()), path) < 0)
        return EINVAL;
    return __WriteWholeFile(narrow.data(), data, size, flags);
}

const char* __WholeFileReason(int error)
{
    // A later strerror call may overwrite the text, so use it at once.
    return error == 0 ? "no error" : strerror(error);
}
