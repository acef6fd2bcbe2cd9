// Junk at a game's port: dropped before ENet parses it, told in one log line
// a second at most, with its cause and sender, and no obstacle to the real
// traffic behind it.
#include "network/NetworkFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using NetworkDropsTest = NetworkTest;

constexpr const char* DropErrorPrefix = "TNetworkManager::UpdateManager(): error: ";
constexpr int64_t DropSecond = 1000000000;

TEST_F(NetworkDropsTest, OversizedAndMalformedDatagramsAreDroppedAndAPeerStillConnects)
{
    TNetworkServer* server = OpenServer();
    const TUdpSender junk;
    for (int i = 0; i < 6; ++i)
        junk.Send(PortOf(server), std::vector<uint8_t>(5000, 0xAB));
    // Too short for a header and a command; a peer the host does not have.
    junk.Send(PortOf(server), {1, 2, 3});
    junk.Send(PortOf(server), std::vector<uint8_t>(12, 0x0F));
    TNetPeer& client = RawClient();
    client.Connect(PortOf(server));
    ASSERT_TRUE(RunUntil([&] { return client.IsConnected() && CallsOf("connect").size() == 1; }));

    const std::string sender = "last from 127.0.0.1:" + std::to_string(junk.Port());
    EXPECT_EQ(LogLinesAt(90, std::string(DropErrorPrefix) + "6 datagrams larger than 4096 bytes dropped, " + sender +
                                 "; 2 malformed datagrams dropped, " + sender)
                  .size(),
              1u);
    EXPECT_EQ(LogLinesHolding("_perror()").size(), 0u);
    EXPECT_EQ(Kinds(), std::vector<std::string>{"connect"});
}

TEST_F(NetworkDropsTest, DropsAreToldOnceASecondAtMost)
{
    NetworkDrops::Count(NetworkDrops::Oversized, 0x7F000001, 4000);
    NetworkDrops::Report(10 * DropSecond);
    NetworkDrops::Count(NetworkDrops::Malformed, 0, 0);
    NetworkDrops::CountServiceError(0);
    NetworkDrops::Report(10 * DropSecond + DropSecond / 2);
    EXPECT_EQ(LogLinesHolding(DropErrorPrefix).size(), 1u);
    NetworkDrops::Report(11 * DropSecond);
    NetworkDrops::Report(13 * DropSecond);

    EXPECT_EQ(LogLinesHolding(DropErrorPrefix),
              (std::vector<std::string>{
                  "Add( 90 , 0 , \"TNetworkManager::UpdateManager(): error: 1 datagrams larger than 4096 bytes "
                  "dropped, last from 127.0.0.1:4000\" );",
                  "Add( 90 , 0 , \"TNetworkManager::UpdateManager(): error: 1 malformed datagrams dropped; 1 service "
                  "errors (a datagram larger than 4096 bytes)\" );"}));
}

} // namespace
