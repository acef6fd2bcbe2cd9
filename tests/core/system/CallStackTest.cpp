#include "core/system/CallStack.h"

#include "FatalMatcher.h"
#include "core/system/Abort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Outside any namespace, so that their names are plain.
__attribute__((noinline)) int InnerFrame(TCallStackEntry* entries)
{
    int count = __GetCallStack(entries);
    asm volatile("" ::: "memory"); // keeps this frame out of tail calls
    return count;
}

__attribute__((noinline)) int OuterFrame(TCallStackEntry* entries)
{
    int count = InnerFrame(entries);
    asm volatile("" ::: "memory");
    return count;
}

// Aborts depth frames below its first call; a negative depth returns, so
// the recursion has an end the compiler can see.
__attribute__((noinline)) void AbortBelowEntry(int depth)
{
    if (depth < 0)
        return;
    if (depth == 0)
        ABORT("AbortBelowEntry", "deep");
    AbortBelowEntry(depth - 1);
    asm volatile("" ::: "memory");
}

// Plays the program entry: the fatal report's box ends with it.
__attribute__((noinline)) int WinMain()
{
    AbortBelowEntry(3);
    asm volatile("" ::: "memory");
    return 0;
}

namespace {

TEST(CallStack, NamesTheCallersWithFilesAndLines)
{
    TCallStackEntry entries[MaxCallStackEntries];
    const int count = OuterFrame(entries);
    ASSERT_GE(count, 2);
    EXPECT_STREQ(entries[0].function, "InnerFrame");
    EXPECT_STREQ(entries[1].function, "OuterFrame");
    EXPECT_NE(strstr(entries[0].file, "CallStackTest.cpp"), nullptr) << entries[0].file;
    EXPECT_GT(entries[0].line, 0);
    EXPECT_STREQ(entries[0].module, "core_system_tests");
    EXPECT_LE(count, MaxCallStackEntries);
}

TEST(CallStackDeath, TheBoxEndsWithTheEntryFunction)
{
    // The box lists AbortBelowEntry four times, then WinMain, and nothing
    // after it although more frames exist.
    EXPECT_EXIT(WinMain(), ::testing::ExitedWithCode(1),
                "Terminal error: 'deep'\n\nCall stack:\n\n"
                "( +AbortBelowEntry +\t[^\n]*\n){4}"
                " +WinMain +\t[^\n]*CallStackTest.cpp\\([0-9]+\\)\n\n");
}

} // namespace
