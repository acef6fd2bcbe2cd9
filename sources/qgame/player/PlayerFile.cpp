/*
 * Asks the file system about player files and deletes, copies or sets them aside, turning each
 * UTF-16 path to UTF-8 for the system calls. Each function works from its arguments alone. Delete
 * and Copy answer 0 or 1, while KeepDamaged returns the new path.
 */
#include "qgame/player/PlayerFile.h"

#include "core/stream/WholeFile.h"
#include "core/system/FileAttributes.h"
#include "core/system/TSystemLog.h"
#include "qgame/player/PlayerPaths.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace PlayerFile {

// stat follows symbolic links, so a link to a plain file counts as one; a path that stat fails on
// gives false.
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

// The attributes are tested first because unlink needs write permission on the folder, not on the
// file, and would remove a read-only file.
int Delete(const std::u16string& path)
{
    const int attributes = __GetFileAttributes(path.c_str());
    if (attributes < 0 || (attributes & (FileAttributeReadOnly | FileAttributeFolder)) != 0)
        return 1;
    return unlink(PlayerPaths::Utf8(path).c_str()) == 0 ? 0 : 1;
}

// The source is read into memory before the target is written, so a source that cannot be opened
// leaves the target as it was.
int Copy(const std::u16string& from, const std::u16string& to)
{
    std::ifstream source(PlayerPaths::Utf8(from), std::ios::binary);
    if (!source)
        return 1;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    if (source.bad())
        return 1;
    return __WriteWholeFileW(to.c_str(), bytes.data(), bytes.size(), WholeFileCreateFolders) == 0 ? 0 : 1;
}

std::u16string KeepDamaged(const std::u16string& path, const char* logPrefix, const char* reason)
{
    const time_t now = time(nullptr);
    struct tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    strftime(stamp, sizeof(stamp), ".damaged-%Y%m%d-%H%M%S", &local);
    const std::string from = PlayerPaths::Utf8(path);
    // Tries the bare stamp, then "-2" to "-99". The stat is needed because rename would silently
    // replace an older copy of the same second.
    for (int copy = 1; copy < 100; ++copy)
    {
        const std::string suffix = copy == 1 ? std::string(stamp) : std::string(stamp) + "-" + std::to_string(copy);
        struct stat status;
        if (stat((from + suffix).c_str(), &status) == 0)
            continue;
        if (rename(from.c_str(), (from + suffix).c_str()) != 0)
            break;
        LOG_PRINT(logPrefix, "Damaged player file %s (%s) kept as %s%s.", from.c_str(), reason, from.c_str(),
                  suffix.c_str());
        return path + std::u16string(suffix.begin(), suffix.end());
    }
    LOG_PRINT(logPrefix, "Damaged player file %s (%s) could not be moved aside.", from.c_str(), reason);
    return std::u16string();
}

} // namespace PlayerFile
