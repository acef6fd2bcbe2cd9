// Update hosts that misbehave: the report's connection gives up within its
// bounds and never raises SIGPIPE.
#include "network/TelemetryFixture.h"
#include "network/telemetry/TelemetrySocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using TSteadyClock = std::chrono::steady_clock;

// More than the loopback's buffers hold, so that a host that never reads
// makes the sender wait.
constexpr size_t UnreadableSize = size_t{64} << 20;

sockaddr_in LoopbackAddress(uint16_t port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

class TelemetrySocketTest : public TelemetryTest
{
};

// A port that is bound but not listening refuses at once: the report is
// dropped and the exit completes without waiting for the connection's
// time-out.
TEST_F(TelemetrySocketTest, NobodyListeningDropsTheReportAtOnce)
{
    const int bound = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = LoopbackAddress(0);
    ASSERT_EQ(bind(bound, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    socklen_t length = sizeof(address);
    getsockname(bound, reinterpret_cast<sockaddr*>(&address), &length);
    EnvironmentOverride nowhere(UpdateHostVariable, "127.0.0.1:" + std::to_string(ntohs(address.sin_port)));

    const TSteadyClock::time_point begun = TSteadyClock::now();
    EXPECT_EQ(g_PerformanceMonitor.SendFailureReport("abort", "", TelemetryResolve), TelemetryNotConnected);
    StartPerformanceMonitor();
    StopPerformanceMonitor();
    EXPECT_LT(TSteadyClock::now() - begun, std::chrono::milliseconds(TSocket::ConnectTimeoutMs));
    EXPECT_FALSE(g_PerformanceMonitor.IsRunning());
    close(bound);
}

// A host that accepts and then neither reads nor closes: sending and
// draining each give up after their second, long before the host lets go.
TEST_F(TelemetrySocketTest, AHostThatNeverReadsIsLeftAfterOneSecondEach)
{
    TUpdateHostExchange silent;
    silent.readRequest = false;
    silent.steps = {TUpdateHostStep{{}, 0, HoldUntilFinish}};
    Serve({silent});
    sockaddr_in address;
    ASSERT_TRUE(TSocket::ResolveUpdateHost(&address));
    const int connection = TSocket::Connect(address, TSocket::ConnectTimeoutMs);
    ASSERT_GE(connection, 0);

    const std::vector<uint8_t> bytes(UnreadableSize);
    TSteadyClock::time_point begun = TSteadyClock::now();
    EXPECT_FALSE(TSocket::SendAll(connection, bytes.data(), bytes.size(), TSocket::SendTimeoutMs));
    const TSteadyClock::duration sending = TSteadyClock::now() - begun;
    begun = TSteadyClock::now();
    TSocket::Shutdown(connection, TSocket::DrainTimeoutMs);
    const TSteadyClock::duration draining = TSteadyClock::now() - begun;

    for (TSteadyClock::duration spent : {sending, draining})
    {
        EXPECT_GE(spent, std::chrono::milliseconds(950));
        EXPECT_LT(spent, std::chrono::milliseconds(2000));
    }
}

// The host has closed before the report is sent: the send fails with a
// broken pipe, which must not end the process.
TEST_F(TelemetrySocketTest, AHostThatClosesAtOnceRaisesNoSigpipe)
{
    TUpdateHostExchange closing;
    closing.readRequest = false;
    closing.steps = {TUpdateHostStep{{}, 0, 0, true}};
    Serve({closing});
    sockaddr_in address;
    ASSERT_TRUE(TSocket::ResolveUpdateHost(&address));
    const int connection = TSocket::Connect(address, TSocket::ConnectTimeoutMs);
    ASSERT_GE(connection, 0);
    // The host's close arrives as the end of the stream.
    pollfd closed = {connection, POLLIN, 0};
    ASSERT_EQ(poll(&closed, 1, static_cast<int>(WaitBound.count())), 1);

    const std::vector<uint8_t> bytes(UnreadableSize);
    EXPECT_FALSE(TSocket::SendAll(connection, bytes.data(), bytes.size(), TSocket::SendTimeoutMs));
    TSocket::Shutdown(connection, TSocket::DrainTimeoutMs);
}

TEST_F(TelemetrySocketTest, TheKeptAddressIsTheLatestResolved)
{
    sockaddr_in kept;
    EXPECT_FALSE(TSocket::KeptUpdateHostAddress(&kept));
    EnvironmentOverride first(UpdateHostVariable, "127.0.0.2:81");
    sockaddr_in address;
    ASSERT_TRUE(TSocket::ResolveUpdateHost(&address));
    ASSERT_TRUE(TSocket::KeptUpdateHostAddress(&kept));
    EXPECT_EQ(kept.sin_addr.s_addr, htonl(0x7F000002));
    EXPECT_EQ(kept.sin_port, htons(81));

    // A setting that does not resolve keeps the last address.
    EnvironmentOverride nowhere(UpdateHostVariable, UpdateHostDefault);
    EXPECT_FALSE(TSocket::ResolveUpdateHost(&address));
    ASSERT_TRUE(TSocket::KeptUpdateHostAddress(&kept));
    EXPECT_EQ(kept.sin_addr.s_addr, htonl(0x7F000002));
}

} // namespace
