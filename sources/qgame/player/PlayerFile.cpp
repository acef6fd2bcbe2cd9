#include "qgame/player/PlayerFile.h"

#include "core/system/Directory.h"
#include "core/system/FileAttributes.h"
#include "qgame/player/PlayerPaths.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace PlayerFile {

namespace {

bool WriteAll(int handle, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        const ssize_t written = write(handle, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Makes a finished rename durable.
void SyncFolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int handle = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (handle < 0)
        return;
    fsync(handle);
    close(handle);
}

} // namespace

int WriteWhole(const std::u16string& path, const void* data, size_t size)
{
    if (__DirectoryCreate(path.c_str()) != DirectoryCreateDone)
        return 1;
    const std::string target = PlayerPaths::Utf8(path);
    if (target.empty())
        return 1;
    const std::string temporary = target + ".tmp";
    const int handle = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (handle < 0)
        return 1;
    bool written = WriteAll(handle, data, size) && fsync(handle) == 0;
    written = close(handle) == 0 && written;
    if (!written || rename(temporary.c_str(), target.c_str()) != 0)
    {
        unlink(temporary.c_str());
        return 1;
    }
    SyncFolderOf(target);
    return 0;
}

bool IsFile(const std::u16string& path)
{
    struct stat status;
    return stat(PlayerPaths::Utf8(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool IsFolder(const std::u16string& path)
{
    struct stat status;
    return stat(PlayerPaths::Utf8(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

int Delete(const std::u16string& path)
{
    const int attributes = __GetFileAttributes(path.c_str());
    if (attributes < 0 || (attributes & (FileAttributeReadOnly | FileAttributeFolder)) != 0)
        return 1;
    return unlink(PlayerPaths::Utf8(path).c_str()) == 0 ? 0 : 1;
}

int Copy(const std::u16string& from, const std::u16string& to)
{
    std::ifstream source(PlayerPaths::Utf8(from), std::ios::binary);
    if (!source)
        return 1;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    if (source.bad())
        return 1;
    return WriteWhole(to, bytes.data(), bytes.size());
}

} // namespace PlayerFile
