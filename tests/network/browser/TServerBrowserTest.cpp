// The browser as a whole, with the real network and multiplayer managers:
// games found on the LAN, and an Internet game hosted with the browser as
// its filter, found and joined through the master-server fixture.
#include "EnvironmentOverride.h"
#include "network/MasterFixture.h"
#include "network/MultiPlayerFixture.h"
#include "network/browser/TBroadcastAnswer.h"
#include "network/browser/TServerBrowser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

namespace {

// Each test gets its own browser on top of the multiplayer fixture, next to a master server whose
// variables are set for the test. SetUp runs the base first, because the browser is built on what
// it prepares, and TearDown undoes the steps in reverse.
class TServerBrowserTest : public MultiPlayerTest
{
protected:
    void SetUp() override
    {
        MultiPlayerTest::SetUp();
        s_BrowserClock.store(100.0f);
        variables = std::make_unique<TMasterVariables>(master);
        broadcastClientPort.emplace({&NetworkVariables::broadcastPortClient});
        // Port 0 lets the system pick a free port for the LAN query's socket, so a test that needs
        // the number has to read it back from the broadcast object.
        broadcastClientPort->SetAll(0);
        browser = std::make_unique<TServerBrowser>();
        // The browser and its client each have a clock of their own, so both are pointed at the
        // same one. Time then stands at 100 until a test stores another value.
        browser->clock = &Clock;
        browser->client.clock = &Clock;
    }
    void TearDown() override
    {
        // The hosted game goes first: a test may have passed this browser to CreateServer as a raw
        // pointer, which must not outlive the browser.
        mp->DestroyServer();
        browser.reset();
        broadcastClientPort.reset();
        variables.reset();
        MultiPlayerTest::TearDown();
    }
    static float Clock() { return s_BrowserClock.load(); }

    // Hosts "Lan Game" (a password, level 7) and points the LAN query and
    // the game port at it.
    void HostLanGame()
    {
        listener.level = 7;
        ASSERT_EQ(mp->CreateServer(u"Lan Game", 8, 0, u"pw", nullptr), 0);
        // Waits for the host's own player to be counted, since the LAN answer reports that count
        // and the test expects 1.
        ASSERT_TRUE(RunUntil([&] { return mp->playerCount == 1; }));
        // Both ports are known only once the game is hosted, so they are copied into the variables
        // after CreateServer.
        NetworkVariables::broadcastPortServer.SetInt(manager->broadcast.GetServerPort());
        NetworkVariables::gamePortServer.SetInt(GamePort());
    }
    static TBroadcastAnswer Answer(uint32_t key, uint32_t flags, int32_t level)
    {
        TBroadcastAnswer answer{};
        answer.gameKey = key;
        answer.serverName.Set(u"Flood");
        answer.players = 2;
        answer.maxPlayers = 4;
        answer.serverFlags = flags;
        answer.level = level;
        return answer;
    }
    bool BrowserJobEnds()
    {
        // A null job says only that the job is over. Whether it succeeded has to be read from
        // lastJobSucceeded.
        return RunUntil([&] { return browser->client.job.load() == nullptr; });
    }

    // Static because the clock is a plain function without access to the fixture. The value
    // therefore carries over between tests, and SetUp sets it anew.
    static inline std::atomic<float> s_BrowserClock{100.0f};
    TMasterServer master;
    std::unique_ptr<TMasterVariables> variables;
    std::optional<SavedVariables> broadcastClientPort;
    std::unique_ptr<TServerBrowser> browser;
    // As a member this is in place before SetUp runs. It keeps the LAN query on the loopback
    // network's broadcast address.
    EnvironmentOverride broadcastAddress{"TIMBERFALL_LAN_BROADCAST", "127.255.255.255"};
};

TEST_F(TServerBrowserTest, FindLanServersListsAHostedGame)
{
    HostLanGame();
    browser->FindLanServers();
    ASSERT_TRUE(RunUntil([&] { return browser->lanServers.Count() == 1; }));
    const TServerInfo& found = browser->lanServers[0];
    // 0x7F000001 is 127.0.0.1. A game found on the LAN has server id 0 and the same address and
    // port in both endpoints.
    const TNetAddress game{0x7F000001u, GamePort(), 0};
    EXPECT_EQ(found.serverId, 0u);
    EXPECT_EQ(found.publicEndpoint.address, game.address);
    EXPECT_EQ(found.publicEndpoint.port, game.port);
    EXPECT_EQ(found.privateEndpoint.address, game.address);
    EXPECT_EQ(found.privateEndpoint.port, game.port);
    EXPECT_EQ(std::u16string(found.game.name), u"Lan Game");
    EXPECT_EQ(found.game.playerCount, 1);
    EXPECT_EQ(found.game.maxPlayers, 8);
    // Bit 30 marks the password and the low bits hold the level, here 7.
    EXPECT_EQ(found.game.flags, 0x40000000u | 7u);
    EXPECT_EQ(manager->broadcast.clientCallbacks, &browser->lanMethods);
}

TEST_F(TServerBrowserTest, OnlyAnswersWithTheGameKeyAreListedAndTheLevelCannotSetThePasswordBit)
{
    // A null answer is passed over: it lists nothing and adds no line to the one expected below
    // for the foreign key.
    browser->OnServerFound("127.0.0.1", nullptr);
    const TBroadcastAnswer foreign = Answer(0xDEADBEEFu, 0, 1);
    browser->OnServerFound("127.0.0.1", &foreign);
    EXPECT_EQ(browser->lanServers.Count(), 0);
    EXPECT_EQ(LogLinesHolding("TServerBrowser::OnServerFound(): The answer from 127.0.0.1 is not one of this game's: "
                              "ignored.")
                  .size(),
              1u);
    // Level -1 has all 32 bits set. Only the low 30 are kept, giving 0x3FFFFFFF, so bit 30 stays
    // clear for a game without a password.
    const TBroadcastAnswer sneaky = Answer(TNetworkBroadcast::GameKey(), 0, -1);
    browser->OnServerFound("127.0.0.1", &sneaky);
    ASSERT_EQ(browser->lanServers.Count(), 1);
    EXPECT_EQ(browser->lanServers[0].game.flags, 0x3FFFFFFFu);
}

// A flood of answers on the query's socket: the list stops at its bound.
TEST_F(TServerBrowserTest, AFloodOfLanAnswersKeepsTheListBounded)
{
    TUdpSender sender;
    // The query itself goes to the sender, which takes no notice.
    NetworkVariables::broadcastPortServer.SetInt(sender.Port());
    browser->FindLanServers();
    const uint16_t port = static_cast<uint16_t>(manager->broadcast.GetClientPort());
    ASSERT_NE(port, 0);
    // The same answer is sent every time and each copy is listed, so repeated answers from one
    // address count towards the bound.
    const TBroadcastAnswer answer = Answer(TNetworkBroadcast::GameKey(), TBroadcastAnswer::FlagPassword, 3);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&answer);
    const std::vector<uint8_t> datagram(bytes, bytes + sizeof(answer));
    // Six batches of 50 make 300 answers against a bound of 256. The expected counts are 50, 100,
    // 150, 200, 250 and 256. Waiting after each batch keeps the socket's buffer from filling up,
    // as a lost datagram would leave an early count short.
    for (int batch = 0; batch < 6; ++batch)
    {
        for (int i = 0; i < 50; ++i)
            ASSERT_TRUE(sender.Send(port, datagram));
        const int expected = std::min(50 * (batch + 1), TServerBrowser::MaxLanServers);
        ASSERT_TRUE(RunUntil([&] { return browser->lanServers.Count() == expected; })) << batch;
    }
    // The count reaches 256 before the surplus has been read. Waiting for the log line makes sure
    // that an answer beyond the bound was really handled before the count is checked again.
    ASSERT_TRUE(RunUntil([&] {
        return !LogLinesHolding("TServerBrowser::OnServerFound(): The LAN list holds 256 servers: the answer from "
                                "127.0.0.1 is dropped.")
                    .empty();
    }));
    EXPECT_EQ(browser->lanServers.Count(), TServerBrowser::MaxLanServers);
    EXPECT_EQ(browser->lanServers[0].game.flags, 0x40000000u | 3u);
}

// An Internet game hosted with the browser as its filter is found, reached
// by hole punching, and then joined from the port the browser used.
TEST_F(TServerBrowserTest, AnInternetGameIsFoundReachedAndJoined)
{
    // The host greets each new peer with a ClientConnect, which gives the joiner at the end of the
    // test something to receive.
    listener.afterConnect = [this](int slot) {
        TClientConnect message{};
        message.id = TClientConnect::Id_;
        message.size = static_cast<uint16_t>(TClientConnect::Size_);
        message.peer = static_cast<uint32_t>(listener.peers.back());
        message.slot = static_cast<uint32_t>(slot);
        mp->SendToPeer(listener.peers.back(), &message, sizeof(message), 1);
    };
    ASSERT_EQ(mp->CreateServer(u"Internet", 8, 0, u"", browser.get()), 0);
    browser->description.name[0] = u'I';
    browser->description.maxPlayers = 8;
    browser->registrationWanted = 1;
    // Setting registrationWanted only asks for the registration, which completes while RunUntil
    // runs. Refreshing the list before that could find no game.
    ASSERT_TRUE(RunUntil([&] { return browser->state == TServerBrowserGame::StateRegistered; }));

    browser->client.RefreshServerList();
    ASSERT_TRUE(BrowserJobEnds());
    ASSERT_EQ(browser->client.GetServerCount(), 1);
    // A result of 0 means that the attempt has begun. Its outcome is read after the job ends, from
    // lastJobSucceeded and the entry's state.
    ASSERT_EQ(browser->client.ConnectToServer(0), 0);
    ASSERT_TRUE(BrowserJobEnds());
    EXPECT_EQ(browser->client.lastJobSucceeded.load(), 1);
    TServerListEntry entry;
    ASSERT_EQ(browser->client.GetConnectServer(&entry), 0);
    ASSERT_EQ(entry.state, TServerListEntry::StateAnswered);

    // The entry records which endpoint answered, and the join has to go to that one.
    const TNetAddress answered =
        entry.answeredOnPrivateEndpoint ? entry.server.privateEndpoint : entry.server.publicEndpoint;
    EXPECT_EQ(answered.address, 0x7F000001u);
    EXPECT_EQ(answered.port, GamePort());
    // The hole was punched for the browser client's local port, so the joiner must use the same
    // port. The assertion below checks that it got it.
    peers.push_back(TNetPeer::ClientAt(browser->client.privateEndpoint.port));
    TNetPeer& joiner = *peers.back();
    ASSERT_EQ(joiner.Port(), browser->client.privateEndpoint.port);
    joiner.Connect(answered.port);
    ASSERT_TRUE(RunUntil([&] { return !joiner.received.empty(); }));
    uint16_t id = 0;
    std::memcpy(&id, joiner.received[0].bytes.data(), sizeof(id));
    EXPECT_EQ(id, TClientConnect::Id_);
}

} // namespace
