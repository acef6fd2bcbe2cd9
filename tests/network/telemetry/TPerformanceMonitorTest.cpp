/*
 * Tests the reports the performance monitor sends to the update host: start, exit, frame rate,
 * abort and crash. Serve sets up the host, the monitor sends to it, and the test then compares the
 * received bytes. Each report begins with two words, its length and its kind, followed by 16
 * identity bytes that end in the security token, and some carry a text from byte 24. The tests of
 * a fatal end let a child process die and look at what the host received from it.
 */
#include "FatalMatcher.h"
#include "network/TelemetryFixture.h"
#include "core/system/Abort.h"
#include "engine/system/variables/TVariable.h"
#include "engine/system/variables/TVariableValue.h"
#include "platform/registry/Registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ostream>
#include <thread>

namespace {

using ::testing::HasSubstr;

class TPerformanceMonitorTest : public TelemetryTest
{
protected:
    // The update program's key, with a value when given one.
    static void WriteUpdateKey(const uint32_t* type, const void* value, uint32_t size)
    {
        TRegistryHandle key = 0;
        ASSERT_EQ(RegistryCreateKey(RegistryCurrentUser, TPerformanceMonitor::RegistryKeyPath, &key), RegistryDone);
        // Without a type the key is created but holds no value, a case that reads differently from
        // having no key at all.
        if (type)
        {
            ASSERT_EQ(RegistrySetValue(key, "SecurityToken", *type, value, size), RegistryDone);
        }
        RegistryCloseKey(key);
    }
};

TEST_F(TPerformanceMonitorTest, StartAndStopReportTheirEventsAndTheThreadEnds)
{
    // One entry for each report the host is to receive, here the start and the exit.
    Serve({Report(), Report()});
    StartPerformanceMonitor();
    ASSERT_TRUE(WaitForStartReport());
    // Event 1 is the start and 2 the exit. The token is -2 because no update key exists.
    EXPECT_EQ(host->Requests(), std::vector<TReportBytes>{EventReport(1, -2)});
    EXPECT_EQ(LogLinesHolding("TWinThread::Start(): thread 'PerformanceMonitor' (").size(), 1u);

    StopPerformanceMonitor();
    // The exit report has reached the host before the stop returned.
    EXPECT_EQ(host->Requests(), (std::vector<TReportBytes>{EventReport(1, -2), EventReport(2, -2)}));
    EXPECT_FALSE(g_PerformanceMonitor.IsRunning());
    // Stopping the monitor ends its thread but leaves both failure hooks installed.
    EXPECT_EQ(UserCallback, &__ReportCrash);
    EXPECT_EQ(g_TerminationCallback, &__ReportAbort);
}

// However soon the stop follows the start, the host sees the start first.
TEST_F(TPerformanceMonitorTest, AStopRightAfterTheStartReportsStartThenExit)
{
    Serve({Report(), Report()});
    StartPerformanceMonitor();
    StopPerformanceMonitor();
    EXPECT_EQ(Received(), (std::vector<TReportBytes>{EventReport(1, -2), EventReport(2, -2)}));
}

// One state of the registry and the token expected from it. With key false nothing is written, and
// a size of 0 makes the key without its value.
struct TTokenCase
{
    const char* name;
    bool key;
    uint32_t type;
    uint64_t value;
    uint32_t size;
    int64_t token;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TTokenCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const TTokenCase& test, std::ostream* out)
{
    *out << test.name;
}

class TSecurityTokenTest : public TPerformanceMonitorTest, public ::testing::WithParamInterface<TTokenCase>
{
};

TEST_P(TSecurityTokenTest, ComesFromTheUpdateProgramsKey)
{
    const TTokenCase& test = GetParam();
    if (test.key)
        WriteUpdateKey(test.size ? &test.type : nullptr, &test.value, test.size);
    // A monitor of the test's own reads the token directly, without a thread or a host.
    TPerformanceMonitor monitor;
    monitor.ReadSecurityToken();
    EXPECT_EQ(monitor.Identity().securityToken, test.token);
}

// -2 stands for a missing key and 0 for a key without a usable value: the 4-byte value is not
// taken over, and only the 8-byte one arrives. The case names become part of the test names, so
// they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, TSecurityTokenTest,
    ::testing::Values(TTokenCase{"NoKey", false, 0, 0, 0, -2}, TTokenCase{"NoValue", true, 0, 0, 0, 0},
                      TTokenCase{"Dword", true, RegistryTypeDword, 0x11223344u, 4, 0},
                      TTokenCase{"Qword", true, RegistryTypeQword, 0x1122334455667788u, 8, 0x1122334455667788}),
    [](const ::testing::TestParamInfo<TTokenCase>& info) { return info.param.name; });

TEST_F(TPerformanceMonitorTest, AStoredTokenTravelsLowWordFirst)
{
    const uint32_t type = RegistryTypeQword;
    const uint64_t token = 0x1122334455667788u;
    WriteUpdateKey(&type, &token, sizeof(token));
    Serve({Report(), Report()});
    StartPerformanceMonitor();
    StopPerformanceMonitor();

    const std::vector<TReportBytes> reports = Received();
    ASSERT_EQ(reports.size(), 2u);
    // The token fills the last 8 of the 16 identity bytes, at offsets 16 to 23.
    EXPECT_EQ(TReportBytes(reports[0].begin() + 16, reports[0].begin() + 24),
              (TReportBytes{0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}));
    EXPECT_EQ(reports[1], EventReport(2, 0x1122334455667788));
}

// The front end's detail level, which this binary does not link.
TVariable s_TelemetryDetailLevel("device_detaillevel", "", 0, TVariableValue::Int(3));

// A timer whose clock the test moves.
int64_t s_MonitorClockNs = 0;
// TTimer is given this function's address, so the time it returns has to live outside the test's
// body.
int64_t MonitorClock()
{
    return s_MonitorClockNs;
}

// Ticks count only while the game timer exists; the report after 2,400 of
// them carries the rate of the timer's smoothed frame time.
TEST_F(TPerformanceMonitorTest, FrameRateIsReportedAfter2400TicksWithTheTimer)
{
    Serve({Report()});
    TPerformanceMonitor monitor;
    monitor.ReadIdentity();

    g_Timer = nullptr;
    // More than the 2,400 ticks of a report, so ticks counted without a timer would show up as a
    // report sent too early.
    for (int i = 0; i < 3000; ++i)
        monitor.Tick();
    TTimer timer(&MonitorClock);
    // Fills the whole smoothing window with frames of 20 ms, so the smoothed time is exactly that:
    // 1 / 0.02 gives the 50.0 in the text.
    for (int frame = 0; frame < TTimer::SmoothingFrames; ++frame)
    {
        s_MonitorClockNs += 20000000;
        timer.Update();
    }
    g_Timer = &timer;
    for (int i = 0; i < 2399; ++i)
        monitor.Tick();
    EXPECT_TRUE(host->Requests().empty());

    monitor.Tick();
    const std::vector<TReportBytes> reports = Received();
    ASSERT_EQ(reports.size(), 1u);
    const TReportBytes& report = reports[0];
    // The length word is the text's length plus 31: the text below has 24 characters, which makes
    // 55.
    EXPECT_EQ(WordAt(report, 0), 55u);
    EXPECT_EQ(WordAt(report, 4), 9u);
    EXPECT_EQ(TReportBytes(report.begin() + 8, report.begin() + 24), IdentityBytes(-2));
    EXPECT_EQ(ReportText(report, 24), "fps=50.0; detail=3; id=0");
}

// A fatal error ends the process through the termination hook.
TEST_F(TPerformanceMonitorTest, AnAbortReportsItsMessage)
{
    Serve({Report(), Report()});
    EXPECT_FATAL(
        {
            StartPerformanceMonitor();
            if (!WaitForStartReport())
                _exit(3);
            system->SetProgress(TManagerManager::PhaseFinalize, 2);
            ABORT("TDisk::Write", "disk %s", "full");
        },
        "TDisk::Write", "disk full");

    const std::vector<TReportBytes> reports = Received();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], EventReport(1, -2));
    // An abort and a crash share kind 10; the info part of the text tells them apart.
    EXPECT_EQ(WordAt(reports[1], 4), 10u);
    EXPECT_EQ(TReportBytes(reports[1].begin() + 8, reports[1].begin() + 24), IdentityBytes(-2));
    // The digit after the point is the second argument of SetProgress, here 2, and the one before
    // it stands for the phase. The crash test's phase and step give 4.5 in the same way.
    EXPECT_EQ(ReportText(reports[1], 24), "track=3.2; info='abort'; comment='disk full'");
}

// The crash report is sent from inside the crash reporter's handler, and the
// process still ends by its signal.
TEST_F(TPerformanceMonitorTest, ACrashIsReportedAndTheProcessStillEndsBySignal)
{
    Serve({Report(), Report()});
    // The start report arrives just before the child crashes.
    std::chrono::steady_clock::time_point started{};
    std::thread watch;
    // The thread is started only where there is a host to watch.
    if (host)
        watch = std::thread([this, &started] {
            if (WaitUntil([this] { return !host->Requests().empty(); }))
                started = std::chrono::steady_clock::now();
        });
    // The child has to die by the signal itself. _exit(3) marks a start report that never came and
    // _exit(4) a raise that returned, and neither satisfies KilledBySignal.
    EXPECT_EXIT(
        {
            InitFaultward(0, 0, 0);
            StartPerformanceMonitor();
            if (!WaitForStartReport())
                _exit(3);
            system->SetProgress(TManagerManager::PhaseUpdate, 5);
            raise(SIGSEGV);
            _exit(4);
        },
        ::testing::KilledBySignal(SIGSEGV), "faultward: SIGSEGV");
    // Taken before the join, so that waiting for the thread is not counted as part of the crash.
    const auto ended = std::chrono::steady_clock::now();
    // The thread writes started, so it may be read only after this join.
    watch.join();

    // If the start report was never seen, started is still zero and the duration below would mean
    // nothing.
    ASSERT_NE(started, std::chrono::steady_clock::time_point{});
    // Sending from inside the handler must not hold up the end of the process for long.
    EXPECT_LT(ended - started, std::chrono::seconds(5));
    const std::vector<TReportBytes> reports = Received();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(WordAt(reports[1], 4), 10u);
    EXPECT_EQ(ReportText(reports[1], 24), "track=4.5; info='crash'; comment=''");
}

// Before any report has found the host, a crash sends nothing: it may not
// look a name up from inside the handler.
TEST_F(TPerformanceMonitorTest, ACrashBeforeAnyReportSendsNothing)
{
    Serve({});
    EXPECT_EQ(g_PerformanceMonitor.SendFailureReport("crash", "", TelemetryKeptAddress), TelemetryNoAddress);
    EXPECT_TRUE(Received().empty());
}

TEST_F(TPerformanceMonitorTest, AFailureTextIsCutTo1999Characters)
{
    Serve({Report()});
    const std::string comment(2500, 'x');
    TPerformanceMonitor monitor;
    // TelemetryResolve lets the call look the host up itself, which the crash path may not do.
    EXPECT_EQ(monitor.SendFailureReport("abort", comment.c_str(), TelemetryResolve), TelemetrySent);

    const std::vector<TReportBytes> reports = Received();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(WordAt(reports[0], 0), 1999u + 31u);
    const std::string text = ReportText(reports[0], 24);
    // The text before the comment takes 34 characters, so 1965 of the 2500 x remain and the
    // closing quote is cut off. That is why only the beginning is compared below.
    EXPECT_EQ(text.size(), 1999u);
    EXPECT_THAT(text, ::testing::StartsWith("track=0.0; info='abort'; comment='xxx"));
}

} // namespace
