#include "core/system/FileTime.h"

#include "core/system/SystemFolders.h"
#include "core/system/WideText.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The path, under the temporary folder when asked; false when too long.
bool BuildPath(const char* path, bool underTemporaryFolder, char (&native)[PlatformPathSize])
{
    const char* folder = underTemporaryFolder ? __GetTempPath() : "";
    if (snprintf(native, sizeof(native), "%s%s", folder, path) >= static_cast<int>(sizeof(native)))
        return false;
    __NativeSeparators(native);
    return true;
}

} // namespace

int64_t __FileTimeFromTimespec(const timespec& time)
{
    return (static_cast<int64_t>(time.tv_sec) + FileTimeUnixEpochSeconds) * FileTimeTicksPerSecond +
           time.tv_nsec / 100;
}

bool __FileTimeToTimespec(int64_t fileTime, timespec* time)
{
    if (fileTime < 0)
        return false;
    time->tv_sec = static_cast<time_t>(fileTime / FileTimeTicksPerSecond - FileTimeUnixEpochSeconds);
    time->tv_nsec = static_cast<long>(fileTime % FileTimeTicksPerSecond * 100);
    return true;
}

int64_t __GetFileTime(const char* path, int underTemporaryFolder)
{
    char native[PlatformPathSize];
    struct stat status;
    if (!BuildPath(path, underTemporaryFolder, native) || stat(native, &status) != 0 || S_ISDIR(status.st_mode))
        return 0;
    return __FileTimeFromTimespec(status.st_mtim);
}

int __SetFileTime(const char* path, int64_t fileTime)
{
    char native[PlatformPathSize];
    struct stat status;
    if (!BuildPath(path, true, native) || stat(native, &status) != 0 || S_ISDIR(status.st_mode))
        return SetFileTimeNoFile;
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT; // the access time stays
    if (!__FileTimeToTimespec(fileTime, &times[1]) || utimensat(AT_FDCWD, native, times, 0) != 0)
        return SetFileTimeFailed;
    return SetFileTimeDone;
}

int64_t __GetSystemFileTime()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return __FileTimeFromTimespec(now);
}

int TDateTime::SetFileTime(int64_t fileTime)
{
    timespec time;
    struct tm calendar;
    if (!__FileTimeToTimespec(fileTime, &time) || !gmtime_r(&time.tv_sec, &calendar) || calendar.tm_year + 1900 > 30827)
        return 1;
    year = static_cast<uint16_t>(calendar.tm_year + 1900);
    month = static_cast<uint8_t>(calendar.tm_mon + 1);
    dayOfWeek = static_cast<uint8_t>(calendar.tm_wday);
    day = static_cast<uint8_t>(calendar.tm_mday);
    hour = static_cast<uint8_t>(calendar.tm_hour);
    minute = static_cast<uint8_t>(calendar.tm_min);
    second = static_cast<uint8_t>(calendar.tm_sec);
    milliseconds = static_cast<uint16_t>(time.tv_nsec / 1000000);
    return 0;
}
