/*
 * Checks a 64-bit time that counts 100 ns ticks from the start of 1601 in UTC. The same count is
 * written to and read from files, turned into a timespec and into calendar fields, and taken from
 * the system clock. LeapDay is the shared sample, with digits down to the single tick so that a
 * loss of precision shows. Files get their stamp by a bare name in the temporary folder, which is
 * why the tests create them under TempFolder().
 */
#include "core/system/FileTime.h"

#include "PlatformFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <time.h>

namespace {

namespace fs = std::filesystem;

using FileTimeTest = PlatformTest;

// 2024-02-29 12:34:56.789 UTC, a Thursday: 1709210096 s after 1970.
constexpr int64_t LeapDay = (1709210096 + FileTimeUnixEpochSeconds) * FileTimeTicksPerSecond + 7891234;

TEST_F(FileTimeTest, FileTimesRoundTripAtFullResolution)
{
    std::ofstream(TempFolder() + "script.qcom") << "x";
    EXPECT_EQ(__SetFileTime("script.qcom", LeapDay), SetFileTimeDone);
    // With 1 the name is looked up in the temporary folder, with 0 the path is taken as it stands.
    EXPECT_EQ(__GetFileTime("script.qcom", 1), LeapDay);
    EXPECT_EQ(__GetFileTime((TempFolder() + "script.qcom").c_str(), 0), LeapDay);
    EXPECT_EQ(__GetFileTime("script.qcom", 0), 0); // not in the current folder

    // Only the last-write time changes.
    const auto written = fs::last_write_time(TempFolder() + "script.qcom");
    // Ten ticks of 100 ns make the one microsecond expected below.
    EXPECT_EQ(__SetFileTime("script.qcom", LeapDay + 10), SetFileTimeDone);
    EXPECT_EQ(fs::last_write_time(TempFolder() + "script.qcom") - written, std::chrono::microseconds(1));
}

TEST_F(FileTimeTest, MissingFilesAndFoldersHaveNoFileTime)
{
    fs::create_directory(TempFolder() + "folder");
    EXPECT_EQ(__GetFileTime("missing", 0), 0);
    EXPECT_EQ(__GetFileTime("missing", 1), 0);
    EXPECT_EQ(__GetFileTime("folder", 1), 0);
    EXPECT_EQ(__SetFileTime("missing", LeapDay), SetFileTimeNoFile);
    EXPECT_EQ(__SetFileTime("folder", LeapDay), SetFileTimeNoFile);
}

TEST_F(FileTimeTest, ATimeBefore1601CannotBeSet)
{
    std::ofstream(TempFolder() + "file") << "x";
    // One tick before 1601 is refused with a result of its own, although the file exists.
    EXPECT_EQ(__SetFileTime("file", -1), SetFileTimeFailed);
}

TEST(FileTime, TheUnixEpochIsElevenBillionSecondsIn)
{
    // 11644473600 s lie between 1601 and 1970, and at 10000000 ticks a second they give this
    // count.
    EXPECT_EQ(__FileTimeFromTimespec(timespec{0, 0}), 116444736000000000);
    // 999 ns hold nine whole ticks and the rest is dropped, so the way back gives 900 ns.
    EXPECT_EQ(__FileTimeFromTimespec(timespec{1, 999}), 116444736010000009);
    timespec back;
    ASSERT_TRUE(__FileTimeToTimespec(116444736010000009, &back));
    EXPECT_EQ(back.tv_sec, 1);
    EXPECT_EQ(back.tv_nsec, 900);
}

TEST(FileTime, TheSystemTimeIsNow)
{
    // The same clock on both sides: time() reads a coarse clock that may
    // still show the last second just after the precise one passed it.
    timespec before{}, after{};
    clock_gettime(CLOCK_REALTIME, &before);
    const int64_t now = __GetSystemFileTime();
    clock_gettime(CLOCK_REALTIME, &after);
    // The bounds are cut to whole ticks like the value itself, so equality has to pass.
    EXPECT_GE(now, __FileTimeFromTimespec(before));
    EXPECT_LE(now, __FileTimeFromTimespec(after));
}

TEST(TDateTime, FileTimesBecomeUtcCalendarTimes)
{
    TDateTime date{};
    // The last 7891234 ticks are 789.1234 ms, of which the calendar form keeps 789. Week days
    // count from Sunday as 0, so this Thursday is 4.
    ASSERT_EQ(date.SetFileTime(LeapDay), 0);
    EXPECT_EQ(date.year, 2024);
    EXPECT_EQ(date.month, 2);
    EXPECT_EQ(date.day, 29);
    EXPECT_EQ(date.dayOfWeek, 4);
    EXPECT_EQ(date.hour, 12);
    EXPECT_EQ(date.minute, 34);
    EXPECT_EQ(date.second, 56);
    EXPECT_EQ(date.milliseconds, 789);

    ASSERT_EQ(date.SetFileTime(0), 0);
    EXPECT_EQ(date.year, 1601);
    EXPECT_EQ(date.month, 1);
    EXPECT_EQ(date.day, 1);
    EXPECT_EQ(date.dayOfWeek, 1); // a Monday
    // A refused time returns 1 and leaves the fields of the earlier call in place.
    EXPECT_EQ(date.SetFileTime(-1), 1);
    EXPECT_EQ(date.year, 1601);
}

TEST(TDateTime, CalendarTimesBecomeFileTimesToTheMillisecond)
{
    TDateTime date{};
    ASSERT_EQ(date.SetFileTime(LeapDay), 0);
    int64_t fileTime = 0;
    ASSERT_EQ(date.GetFileTime(&fileTime), 0);
    EXPECT_EQ(fileTime, LeapDay - 1234); // below the millisecond is gone
    ASSERT_EQ(date.SetFileTime(0), 0);
    ASSERT_EQ(date.GetFileTime(&fileTime), 0);
    EXPECT_EQ(fileTime, 0);

    // Fields outside their ranges convert to nothing.
    struct TCase
    {
        uint16_t year;
        uint8_t month, day, hour, minute, second;
        uint16_t milliseconds;
    };
    // Each row puts a single field out of range, and the day is judged by its month and year: 29
    // February fails in 2023 although LeapDay passes in 2024. Second 60 is refused too, so there
    // is no room for a leap second.
    const TCase refused[] = {
        {1600, 12, 31, 0, 0, 0, 0}, {2023, 2, 29, 0, 0, 0, 0}, {2024, 13, 1, 0, 0, 0, 0}, {2024, 4, 31, 0, 0, 0, 0},
        {2024, 1, 0, 0, 0, 0, 0},   {2024, 1, 1, 24, 0, 0, 0}, {2024, 1, 1, 0, 60, 0, 0}, {2024, 1, 1, 0, 0, 60, 0},
        {2024, 1, 1, 0, 0, 0, 1000},
    };
    for (const TCase& bad : refused)
    {
        TDateTime time{};
        time.year = bad.year;
        time.month = bad.month;
        time.day = bad.day;
        time.hour = bad.hour;
        time.minute = bad.minute;
        time.second = bad.second;
        time.milliseconds = bad.milliseconds;
        // The 7 is a marker that shows a failed conversion does not write to its output.
        fileTime = 7;
        EXPECT_EQ(time.GetFileTime(&fileTime), 1) << bad.year << "-" << int(bad.month) << "-" << int(bad.day);
        EXPECT_EQ(fileTime, 7);
    }
}

TEST(FileTime, TheLocalTimeIsTheLocalCalendarCountedAsUtc)
{
    // The precise clock: time() reads a coarse one that may lag the clock
    // the local time is read from by a few milliseconds.
    const auto seconds = [] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return static_cast<time_t>(now.tv_sec);
    };
    const time_t before = seconds();
    const int64_t local = __GetLocalFileTime();
    const time_t after = seconds();
    struct tm calendar;
    ASSERT_NE(localtime_r(&before, &calendar), nullptr);
    // timegm reads the local fields as if they were UTC, which puts the zone's offset into the
    // count.
    const int64_t lowest = (timegm(&calendar) + FileTimeUnixEpochSeconds) * FileTimeTicksPerSecond;
    ASSERT_NE(localtime_r(&after, &calendar), nullptr);
    // The second read afterwards has lost its fraction, so the local time may lie almost a second
    // beyond it. One more second makes a bound that is never reached.
    const int64_t highest = (timegm(&calendar) + 1 + FileTimeUnixEpochSeconds) * FileTimeTicksPerSecond;
    EXPECT_GE(local, lowest);
    EXPECT_LT(local, highest);
    EXPECT_EQ(local % 10000, 0); // whole milliseconds
}

} // namespace
