/*
 * Tests the system log, which collects lines in memory while the file system is locked and writes
 * them to a script file of Add() calls once it is unlocked. Each line carries a level, the timer's
 * seconds and the text. The tests cover order, times, overlong lines, a file that cannot be opened
 * and writers on several threads. The last ones end a child process and then read the log it left
 * behind, to show that a fatal end unlocks and writes the waiting lines as well.
 */
#include "core/system/TSystemLog.h"

#include "FatalMatcher.h"
#include "LogFixture.h"
#include "core/system/Abort.h"
#include "core/system/TTimer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using TSystemLogTest = LogTest;

// Stands in for the clock, so that the tests choose the time. It counts nanoseconds: 12345600000
// is 12.3456 seconds.
int64_t fakeNow = 0;
int64_t FakeCounter()
{
    return fakeNow;
}

TEST_F(TSystemLogTest, LinesWaitForTheUnlockAndKeepTheirOrder)
{
    LOG_PRINT("First::Step(): ", "one");
    LOG_ERROR("Second::Step(): error: ", "two %d", 2);
    // Nothing may reach the disk before the unlock, not even an empty file.
    EXPECT_FALSE(std::filesystem::exists("system.log.js"));

    Unlock();
    LOG_WARNING("Third::Step(): warning: ", "three");
    // The first two lines waited and the third came after the unlock, yet the file has them in the
    // order of the calls. Plain messages have level 0, errors 90 and warnings 50. The time is 0
    // because no timer is set.
    EXPECT_EQ(LogText(), "Add( 0 , 0 , \"First::Step(): one\" );\n"
                         "Add( 90 , 0 , \"Second::Step(): error: two 2\" );\n"
                         "Add( 50 , 0 , \"Third::Step(): warning: three\" );\n");
}

TEST_F(TSystemLogTest, LinesCarryTheTimersSecondsWithThreeDecimals)
{
    Unlock();
    // The counter does not start at 0, which shows that the log prints the time since the timer
    // was made: 12.3456 seconds, rounded to 12.346.
    fakeNow = 1000;
    TTimer timer(&FakeCounter);
    g_Timer = &timer;
    fakeNow += 12345600000; // 12.3456 s
    LOG_ERROR("TTimer::Update(): error: ", "negative delta time detected (reset to 0)");
    // The timer is a local object, so the global pointer must be cleared before the test ends.
    g_Timer = nullptr;
    EXPECT_EQ(LogText(), "Add( 90 , 12.346 , \"TTimer::Update(): error: negative delta time detected (reset to 0)\" );\n");
}

TEST_F(TSystemLogTest, TextsAreWrittenUnchanged)
{
    Unlock();
    // Only the format is expanded, so "%%" becomes "%". Quotes and backslashes go into the file
    // without being escaped.
    TSystemLog::PrintRaw(g_SystemLog, "say \"%s\" \\ %%", "hi");
    EXPECT_EQ(LogText(), "Add( 0 , 0 , \"say \"hi\" \\ %\" );\n");
}

TEST_F(TSystemLogTest, ALongTextIsCutButTheLineKeepsItsEnd)
{
    Unlock();
    const std::string text(3000, 'x');
    LOG_PRINT("", "%s", text.c_str());
    LOG_PRINT("", "next");
    const std::string log = LogText();
    const size_t firstEnd = log.find('\n');
    // The limit counts the whole line with its newline, so the text is shortened by as much as the
    // frame around it needs.
    EXPECT_EQ(firstEnd + 1, static_cast<size_t>(TSystemLog::MaxLineLength));
    // The last five characters are the closing quote, the space, the bracket, the semicolon and
    // the newline. Without them the next line would run into this one.
    EXPECT_EQ(log.substr(firstEnd - 4, 5), "\" );\n");
    EXPECT_EQ(log.substr(firstEnd + 1), "Add( 0 , 0 , \"next\" );\n");
}

TEST_F(TSystemLogTest, AFileThatCannotBeOpenedDropsEveryLine)
{
    // A folder with the name of the log file makes opening it for writing fail.
    std::filesystem::create_directory("system.log.js");
    Unlock();
    LOG_PRINT("", "lost");
    EXPECT_TRUE(g_SystemLog->HasFailed());
    LOG_PRINT("", "lost too");
    // After the failure the later message is dropped too, and the folder is left as it was.
    EXPECT_TRUE(std::filesystem::is_directory("system.log.js"));
}

TEST_F(TSystemLogTest, WithoutALogMessagesAreDropped)
{
    TSystemLog::Print(nullptr, 0, "", "nowhere");
    SUCCEED() << "a null log accepts the call";
    Unlock();
    LOG_PRINT("", "here");
    EXPECT_EQ(LogText(), "Add( 0 , 0 , \"here\" );\n");
}

TEST_F(TSystemLogTest, WritersOnSeveralThreadsLoseNothing)
{
    Unlock();
    constexpr int threads = 8;
    constexpr int messages = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([t] {
            for (int m = 0; m < messages; ++m)
                LOG_PRINT("Writer::Run(): ", "%d.%d", t, m);
        });
    for (auto& writer : writers)
        writer.join();

    const std::string log = LogText();
    size_t lines = 0;
    for (char c : log)
        lines += c == '\n';
    // Eight threads with 200 messages each must give exactly 1600 newlines; fewer would mean lost
    // lines.
    EXPECT_EQ(lines, static_cast<size_t>(threads * messages));
    // Finding the last message of each thread unbroken, with both quotes, shows that lines of
    // different threads do not mix inside a text.
    for (int t = 0; t < threads; ++t)
        EXPECT_NE(log.find("\"Writer::Run(): " + std::to_string(t) + "." + std::to_string(messages - 1) + "\""),
                  std::string::npos);
}

// Inlining would remove this function's own stack frame, and the test looks for its name in the
// logged call stack.
__attribute__((noinline)) void FailDeepInside()
{
    ABORT("FailDeepInside", "broken %s", "invariant");
}

// These death tests read the file their child wrote, so the child must be a
// plain fork that shares this test's folder.
TEST_F(TSystemLogTest, AFatalErrorBeforeTheUnlockStillLeavesALog)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            LOG_PRINT("Early::Step(): ", "waiting");
            FailDeepInside();
        },
        ::testing::ExitedWithCode(1), FatalPattern("FailDeepInside", "broken invariant"));

    // The child wrote this file and has ended, so the parent can read the complete log.
    const std::string log = LogText();
    const size_t waiting = log.find("\"Early::Step(): waiting\"");
    const size_t unlocked = log.find("\"__Abort(): warning: file system forcefully unlocked\"");
    const size_t abort = log.find("Add( 100 , 0 , \"=== ABORT: \" );\n");
    const size_t location = log.find("TSystemLogTest.cpp(");
    const size_t callstack = log.find("\"callstack\"");
    ASSERT_NE(waiting, std::string::npos) << log;
    ASSERT_NE(unlocked, std::string::npos) << log;
    ASSERT_NE(abort, std::string::npos) << log;
    ASSERT_NE(location, std::string::npos) << log;
    ASSERT_NE(callstack, std::string::npos) << log;
    // The messages that waited come first, then the note about the forced unlock, then the abort
    // with its location and last the call stack.
    EXPECT_LT(waiting, unlocked);
    EXPECT_LT(unlocked, abort);
    EXPECT_LT(abort, location);
    EXPECT_LT(location, callstack);
    EXPECT_NE(log.find(") : abort in FailDeepInside: broken invariant"), std::string::npos);
    // The stack names real functions with their source files and modules.
    EXPECT_NE(log.find("FailDeepInside+"), std::string::npos) << log;
    EXPECT_NE(log.find("(core_system_tests)"), std::string::npos) << log;
}

// Writes to the error stream because that is the output EXPECT_EXIT compares with its pattern.
void RecordReason(const char* reason)
{
    fprintf(stderr, "termination callback: '%s'\n", reason);
}

TEST_F(TSystemLogTest, TerminationCallsTheCallbackAndUnlocks)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    // The callback is set inside the statement, which runs in the child, so the parent's global
    // pointer stays unchanged.
    EXPECT_EXIT(
        {
            g_TerminationCallback = &RecordReason;
            __TerminateApplication("reason %d", 7);
        },
        ::testing::ExitedWithCode(1), "termination callback: 'reason 7'");
    EXPECT_NE(LogText().find("\"__TerminateApplication(): warning: file system forcefully unlocked\""),
              std::string::npos);
}

} // namespace
