/*
 * Converts between 64-bit file times in 100-nanosecond ticks, timespec values counted from 1970
 * and the calendar fields of TDateTime, and uses this to read and set modification times. The two
 * timespec helpers are the common step: file status and clock readings pass through one, while
 * setting a file's time and filling a TDateTime pass through the other. TDateTime::GetFileTime
 * computes the day number itself, without the C library.
 */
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
    // The two parts are joined without a separator between them, so one of them has to bring it.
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
    // Negative values are refused because their remainder would give negative nanoseconds, which a
    // timespec does not allow.
    if (fileTime < 0)
        return false;
    // Five ticks past the second 2 of 1970 give tv_sec 2 and tv_nsec 500. Times before 1970 get a
    // negative tv_sec.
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
    // Here the path is always taken under the temporary folder, whereas __GetFileTime leaves that
    // to its caller.
    if (!BuildPath(path, true, native) || stat(native, &status) != 0 || S_ISDIR(status.st_mode))
        return SetFileTimeNoFile;
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT; // the access time stays
    // The second element is the modification time; utimensat is reached only after the conversion
    // has filled it.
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
    // The fields are written only after these checks, so a failure leaves the object as it was.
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

int64_t __GetLocalFileTime()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm calendar;
    if (!localtime_r(&now.tv_sec, &calendar))
        return __FileTimeFromTimespec(now);
    // The local clock fields are encoded as if they were UTC, so the result is shifted by the
    // zone's offset: at 12:00 UTC in a zone two hours ahead it reads 14:00.
    TDateTime local = {};
    local.year = static_cast<uint16_t>(calendar.tm_year + 1900);
    local.month = static_cast<uint8_t>(calendar.tm_mon + 1);
    local.day = static_cast<uint8_t>(calendar.tm_mday);
    local.hour = static_cast<uint8_t>(calendar.tm_hour);
    local.minute = static_cast<uint8_t>(calendar.tm_min);
    // A leap second reported as 60 would be refused by GetFileTime.
    local.second = static_cast<uint8_t>(calendar.tm_sec > 59 ? 59 : calendar.tm_sec);
    local.milliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
    int64_t fileTime = 0;
    if (local.GetFileTime(&fileTime) != 0)
        return __FileTimeFromTimespec(now);
    return fileTime;
}

int TDateTime::GetFileTime(int64_t* fileTime) const
{
    static const uint8_t monthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month's range is tested before it indexes the table. February is listed with 29 days;
    // the leap-year test below sorts out ordinary years.
    if (year < 1601 || month < 1 || month > 12 || day < 1 || day > monthDays[month - 1] || hour > 23 ||
        minute > 59 || second > 59 || milliseconds > 999)
        return 1;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap)
        return 1;
    // Days from 1970-01-01 of the proleptic Gregorian calendar.
    const int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
    // An era is 400 years, which have 146097 days. Years start in March here, so a leap day is the
    // last day of its year. For 2000-03-01 the era is 5 and the day of the era 0, giving 730485 -
    // 719468 = 11017 days.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;
    const int64_t shiftedMonth = month > 2 ? month - 3 : month + 9;
    // The fraction yields the days before the month, counted from March: 31 for April (shifted
    // month 1) and 61 for May (2).
    const int64_t dayOfYear = (153 * shiftedMonth + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const int64_t days = era * 146097 + dayOfEra - 719468;
    const int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second + FileTimeUnixEpochSeconds;
    *fileTime = seconds * FileTimeTicksPerSecond + static_cast<int64_t>(milliseconds) * 10000;
    return 0;
}
