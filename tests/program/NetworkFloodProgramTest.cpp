// A flood of oversized datagrams at a hosted game's port: a raw UDP sender
// on loopback sends 200 datagrams a second of 5,000 bytes for 10 seconds
// while one client is connected to the game (a raw peer of the test's own,
// serviced all along, so that no level load of a second program stands in
// the way of its traffic). The client stays connected, and the host tells
// of the flood in one log line a second at most, naming the cause and the
// sender.
#include "EnvironmentOverride.h"
#include "LoopbackPorts.h"
#include "NetPeer.h"
#include "SecondProgram.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::chrono::seconds FloodStartUpBound{240};
constexpr int FloodPerSecond = 200;
constexpr int FloodSeconds = 10;
constexpr size_t FloodDatagramSize = 5000;

// The log times (seconds) of the lines holding a text.
std::vector<double> FloodLineTimes(const std::string& log, const std::string& text)
{
    std::vector<double> times;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
    {
        const size_t comma = line.find(" , ");
        if (line.find(text) != std::string::npos && comma != std::string::npos)
            times.push_back(std::strtod(line.c_str() + comma + 3, nullptr));
    }
    return times;
}

TEST(NetworkFloodProgramTest, AJoinedClientStaysThroughAFloodOfOversizedDatagrams)
{
    EnvironmentOverride broadcastAddress("TIMBERFALL_LAN_BROADCAST", "127.255.255.255");
    const int gamePort = MultiPlayerFreePort();
    const std::string ports = MultiPlayerPorts(gamePort, MultiPlayerFreePort());
    TSecondProgram host;
    host.Start(ports + "resource.load \"data/level1.data\"\nnetwork.create \"Flood Host\"\n");
    ASSERT_TRUE(WaitUntil([&] { return host.Logged("TMultiPlayerManager::SetClientState(): 0->6"); },
                          FloodStartUpBound))
        << host.Log();
    std::unique_ptr<TNetPeer> client = TNetPeer::Client();
    client->Connect(static_cast<uint16_t>(gamePort));
    ASSERT_TRUE(WaitUntil(
        [&] {
            client->Service(0);
            return client->IsConnected() && host.Logged("OnClientConnect(): client connection accepted");
        },
        FloodStartUpBound))
        << host.Log();

    const TUdpSender sender;
    const std::vector<uint8_t> junk(FloodDatagramSize, 'j');
    // The load itself is paced by the clock: one datagram every 5 ms.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < FloodPerSecond * FloodSeconds; ++i)
    {
        const auto next = start + i * std::chrono::milliseconds(1000 / FloodPerSecond);
        while (std::chrono::steady_clock::now() < next)
            client->Service(1);
        sender.Send(static_cast<uint16_t>(gamePort), junk);
    }

    client->Service(0);
    const std::string hostLog = host.Log();
    EXPECT_TRUE(client->IsConnected());
    EXPECT_EQ(client->disconnects, 0);
    EXPECT_EQ(hostLog.find("client connection closed"), std::string::npos) << hostLog;
    const std::vector<double> told =
        FloodLineTimes(hostLog, "TNetworkManager::UpdateManager(): error: ");
    ASSERT_FALSE(told.empty()) << hostLog;
    for (size_t i = 1; i < told.size(); ++i)
        EXPECT_GE(told[i] - told[i - 1], 0.999) << hostLog;
    EXPECT_NE(hostLog.find("datagrams larger than 4096 bytes dropped, last from 127.0.0.1:" +
                           std::to_string(sender.Port())),
              std::string::npos)
        << hostLog;
    EXPECT_TRUE(FloodLineTimes(hostLog, "_perror(): enet_host_service()").empty()) << hostLog;
}

} // namespace
