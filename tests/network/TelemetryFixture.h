#pragma once
// Telemetry under test: an engine core of the test's own (so the registry
// lies in the test's folder and holds no key until a test writes one), the
// project named "timberfall", and an update host on 127.0.0.1 that
// RELAYUP_UPDATE_HOST names. The monitor's thread ticks every 10 ms.
//
// A death test's child runs the test again up to its death statement: it
// makes no host of its own and reports to its parent's, whose setting it
// inherits.
#include "EngineCoreFixture.h"
#include "EnvironmentOverride.h"
#include "UpdateHost.h"
#include "WaitUntil.h"
#include "core/system/CoreStartup.h"
#include "core/system/SystemServices.h"
#include "core/system/TTimer.h"
#include "core/system/UpdateHost.h"
#include "network/telemetry/TPerformanceMonitor.h"
#include "platform/faultward/Faultward.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using TReportBytes = std::vector<uint8_t>;

// Little-endian words, as the reports carry them.
inline void AppendWord(TReportBytes& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline uint32_t WordAt(const TReportBytes& bytes, size_t offset)
{
    if (offset + 4 > bytes.size())
        return 0xFFFFFFFFu;
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

// The text a report carries at the offset of its length word, checked
// against the total: the characters, a zero byte and two more zeros end the
// packet. Empty with a failure when the packet is not so framed.
inline std::string ReportText(const TReportBytes& bytes, size_t lengthOffset)
{
    const uint32_t length = WordAt(bytes, lengthOffset);
    const size_t start = lengthOffset + 4;
    if (bytes.size() != start + length + 3 || WordAt(bytes, 0) != bytes.size())
    {
        ADD_FAILURE() << "a report of " << bytes.size() << " bytes with a text of " << length;
        return {};
    }
    EXPECT_EQ(bytes[start + length], 0);
    EXPECT_EQ(bytes[start + length + 1], 0);
    EXPECT_EQ(bytes[start + length + 2], 0);
    return std::string(bytes.begin() + start, bytes.begin() + start + length);
}

inline bool InDeathTestChild()
{
    return !GTEST_FLAG_GET(internal_run_death_test).empty();
}

class TelemetryTest : public EngineCoreTest
{
protected:
    void SetUp() override
    {
        EngineCoreTest::SetUp();
        InstallEngineCore(nullptr, {"Normal"});
        previousProject = GetProjectName();
        __SetProjectName(TName("timberfall"), TName());
        previousTimer = g_Timer;
        TPerformanceMonitor::SetTickMilliseconds(10);
        TSocket::ForgetUpdateHostAddress();
    }
    void TearDown() override
    {
        g_PerformanceMonitor.Stop();
        UserCallback = nullptr;
        g_TerminationCallback = nullptr;
        TPerformanceMonitor::SetTickMilliseconds(TPerformanceMonitor::TickMs);
        g_Timer = previousTimer;
        setting.reset();
        host.reset();
        __SetProjectName(previousProject.name, previousProject.second);
        RemoveEngineCore();
        EngineCoreTest::TearDown();
    }

    // Starts the host with its exchanges and names it in the setting.
    void Serve(std::vector<TUpdateHostExchange> script)
    {
        if (InDeathTestChild())
            return;
        host.emplace(std::move(script));
        setting = std::make_unique<EnvironmentOverride>(UpdateHostVariable,
                                                        "127.0.0.1:" + std::to_string(host->Port()));
    }
    // An exchange that takes one report and closes.
    static TUpdateHostExchange Report() { return TUpdateHostExchange{}; }

    // The reports the host received, once it has played every exchange.
    std::vector<TReportBytes> Received()
    {
        host->Finish();
        return host->Requests();
    }

    // True once the thread has sent the start report.
    static bool WaitForStartReport()
    {
        return WaitUntil([] { return !(g_PerformanceMonitor.RequestFlags() & TPerformanceMonitor::RequestEvent); });
    }

    // The identity every report of this test carries, as the packet's bytes
    // 8 to 23: the project's and version's names and the token.
    static TReportBytes IdentityBytes(int64_t token)
    {
        char version[FileVersionSize];
        TReportBytes bytes;
        AppendWord(bytes, NameHash("timberfall"));
        AppendWord(bytes, NameHash(__GetFileVersion(version)));
        AppendWord(bytes, static_cast<uint32_t>(static_cast<uint64_t>(token)));
        AppendWord(bytes, static_cast<uint32_t>(static_cast<uint64_t>(token) >> 32));
        return bytes;
    }
    // An event report with its empty text: 47 bytes.
    static TReportBytes EventReport(uint32_t kind, int64_t token)
    {
        TReportBytes bytes;
        AppendWord(bytes, 47);
        AppendWord(bytes, 11);
        const TReportBytes identity = IdentityBytes(token);
        bytes.insert(bytes.end(), identity.begin(), identity.end());
        for (uint32_t word : {1u, kind, 0u, 0u, 0u})
            AppendWord(bytes, word);
        bytes.insert(bytes.end(), {0, 0, 0});
        return bytes;
    }

    std::optional<UpdateHost> host;
    std::unique_ptr<EnvironmentOverride> setting;
    TProjectName previousProject;
    TTimer* previousTimer = nullptr;
};
