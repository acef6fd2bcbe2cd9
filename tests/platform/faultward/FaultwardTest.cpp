#include "platform/faultward/Faultward.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Writes what it receives, so that the parent sees it on standard error.
void EchoCallback(const char* info)
{
    static const char head[] = "callback: ";
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, head, sizeof(head) - 1);
    written = write(STDERR_FILENO, info, strlen(info));
    written = write(STDERR_FILENO, "\n", 1);
}

int s_CallbackRuns = 0;

// A store the sanitizers leave alone, so that the kernel reports the address
// itself.
__attribute__((no_sanitize("address", "undefined"))) void Poke(uintptr_t address)
{
    *reinterpret_cast<volatile char*>(address) = 1;
}

// Crashes again inside the callback, by a real fault: ThreadSanitizer holds
// back a signal raised inside a handler until the handler returns, but not a
// fault.
void CrashingCallback(const char* info)
{
    ++s_CallbackRuns;
    EchoCallback(info);
    if (s_CallbackRuns > 1)
        _exit(3);
    Poke(0x10);
}

struct TSignalCase
{
    const char* name;
    int number;
    // The report's text as a pattern.
    const char* line;
};

class FaultwardSignalTest : public ::testing::TestWithParam<TSignalCase>
{
};

// The report's first line and the callback's text name the signal; the
// process then ends by that signal.
TEST_P(FaultwardSignalTest, ReportsCallsBackAndEndsBySignal)
{
    const TSignalCase& crash = GetParam();
    const std::string line = crash.line;
    EXPECT_EXIT(
        {
            if (InitFaultward(0, 0, 0) != 0)
                _exit(2);
            UserCallback = &EchoCallback;
            raise(crash.number);
            _exit(4);
        },
        ::testing::KilledBySignal(crash.number),
        "faultward: " + line + " sent by process [0-9]+\n(.|\n)*callback: " + line + " sent by process");
}

INSTANTIATE_TEST_SUITE_P(Signals, FaultwardSignalTest,
                         ::testing::Values(TSignalCase{"SIGSEGV", SIGSEGV, "SIGSEGV \\(segmentation fault\\)"},
                                           TSignalCase{"SIGBUS", SIGBUS, "SIGBUS \\(bus error\\)"},
                                           TSignalCase{"SIGILL", SIGILL, "SIGILL \\(illegal instruction\\)"},
                                           TSignalCase{"SIGFPE", SIGFPE, "SIGFPE \\(arithmetic error\\)"},
                                           TSignalCase{"SIGABRT", SIGABRT, "SIGABRT \\(aborted\\)"},
                                           TSignalCase{"SIGSYS", SIGSYS, "SIGSYS \\(bad system call\\)"}),
                         [](const ::testing::TestParamInfo<TSignalCase>& info) { return info.param.name; });

// A fault in the code (not a signal sent) reports the faulting address.
TEST(FaultwardTest, ReportsTheFaultingAddress)
{
    EXPECT_EXIT(
        {
            InitFaultward(FaultwardQuiet, 0, 0);
            UserCallback = &EchoCallback;
            Poke(0x10);
            _exit(4);
        },
        ::testing::KilledBySignal(SIGSEGV), "^callback: SIGSEGV \\(segmentation fault\\) at 0x0*10\n$");
}

TEST(FaultwardTest, QuietLeavesOutTheReport)
{
    EXPECT_EXIT(
        {
            InitFaultward(FaultwardQuiet, 0, 0);
            UserCallback = &EchoCallback;
            raise(SIGFPE);
        },
        ::testing::KilledBySignal(SIGFPE), "^callback: SIGFPE \\(arithmetic error\\) sent by process [0-9]+\n$");
}

TEST(FaultwardTest, WithoutCallbackOnlyReports)
{
    EXPECT_EXIT(
        {
            InitFaultward(0, 0, 0);
            raise(SIGILL);
        },
        ::testing::KilledBySignal(SIGILL), "faultward: SIGILL");
}

// The handler is not entered again: the second crash (SIGSEGV, inside the
// callback of SIGABRT) ends the process by its own signal, and the callback
// ran once.
TEST(FaultwardTest, CrashInsideTheCallbackEndsTheProcess)
{
    EXPECT_EXIT(
        {
            InitFaultward(FaultwardQuiet, 0, 0);
            UserCallback = &CrashingCallback;
            raise(SIGABRT);
        },
        ::testing::KilledBySignal(SIGSEGV), "^callback: SIGABRT \\(aborted\\) sent by process [0-9]+\n$");
}

// Overflowing the stack is reported from the alternate stack.
__attribute__((no_sanitize("address", "undefined"))) int Recurse(int depth)
{
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    // Never reached before the stack ends; it keeps the recursion finite.
    if (depth == 1 << 30)
        return 0;
    return Recurse(depth + 1) + frame[depth % 2];
}

TEST(FaultwardTest, ReportsAStackOverflow)
{
    EXPECT_EXIT(
        {
            InitFaultward(FaultwardQuiet, 0, 0);
            UserCallback = &EchoCallback;
            Recurse(0);
            _exit(4);
        },
        ::testing::KilledBySignal(SIGSEGV), "^callback: SIGSEGV \\(segmentation fault\\) at 0x[0-9a-f]+\n$");
}

TEST(FaultwardTest, InvalidArgumentsAreRefused)
{
    EXPECT_EQ(InitFaultward(2, 0, 0), -1);
    EXPECT_EQ(InitFaultward(0, -1, 0), -1);
    EXPECT_EQ(InitFaultward(0, 0, 1), -1);
}

} // namespace
