#pragma once
// File times: signed 64-bit counts of 100-nanosecond intervals since
// 1 January 1601 UTC, the engine's stored form (compiled-script caches
// compare them). Read and set on the file's last-write time.

#include <cstdint>
#include <ctime>

constexpr int64_t FileTimeTicksPerSecond = 10000000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t FileTimeUnixEpochSeconds = 11644473600;

int64_t __FileTimeFromTimespec(const timespec& time);
// False when the file time lies before 1970 on a system that cannot hold it.
bool __FileTimeToTimespec(int64_t fileTime, timespec* time);

// The last-write time of a file (under the temporary folder when
// underTemporaryFolder is nonzero); 0 when it is missing or not a file.
int64_t __GetFileTime(const char* path, int underTemporaryFolder);

enum TSetFileTimeResult
{
    SetFileTimeDone = 0,
    SetFileTimeFailed = 1,
    SetFileTimeNoFile = 2,
};

// Sets the last-write time of a file under the temporary folder.
int __SetFileTime(const char* path, int64_t fileTime);

// The current UTC time.
int64_t __GetSystemFileTime();

// The current local time to the millisecond, in the file-time form with no
// zone shift: the local calendar time counted as if it were UTC.
int64_t __GetLocalFileTime();

// A calendar time in UTC.
struct TDateTime
{
    uint16_t year;
    uint8_t month;     // 1-12
    uint8_t dayOfWeek; // 0 Sunday - 6 Saturday
    uint8_t day;       // 1-31
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint16_t milliseconds;

    // 0, or 1 (and nothing changed) when the time cannot be represented.
    int SetFileTime(int64_t fileTime);
    // The file time of this calendar time (day of the week ignored): 0, or 1
    // (and nothing written) when a field lies outside its range or the time
    // falls before 1601.
    int GetFileTime(int64_t* fileTime) const;
};
