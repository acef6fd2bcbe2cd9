// LAN discovery on loopback: a hosted game answers queries with its name,
// players, flags and level; the console lists what it hears. Sockets bind
// ports the system picks; the broadcast address is loopback's.
#include "EnvironmentOverride.h"
#include "GameMessagesFixture.h"
#include "network/browser/TBroadcast2Msg.h"
#include "network/browser/TBroadcastAnswer.h"
#include "network/browser/TNetworkBroadcast.h"
#include "network/browser/TNetworkBroadcastMethods.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/socket.h>

namespace {

// A UDP socket on 127.0.0.1 that sends datagrams to a port and keeps what
// comes back.
class TLanQuerier
{
public:
    TLanQuerier() : sender(INADDR_LOOPBACK) {}

    void Send(uint16_t port, const std::vector<uint8_t>& bytes) { EXPECT_TRUE(sender.Send(port, bytes)); }
    // Reads every datagram waiting, without waiting.
    void Drain()
    {
        // An answer is the size of TBroadcastAnswer, well under 512 bytes; recv would cut a longer
        // datagram to the buffer and drop the rest.
        uint8_t buffer[512];
        ssize_t length;
        // With MSG_DONTWAIT an empty queue gives -1, which ends the loop. A datagram of no bytes
        // gives 0 and is kept as an empty entry.
        while ((length = recv(Handle(), buffer, sizeof(buffer), MSG_DONTWAIT)) >= 0)
            received.emplace_back(buffer, buffer + length);
    }
    int Handle() const { return sender.Handle(); }

    TUdpSender sender;
    std::vector<std::vector<uint8_t>> received;
};

class TRecordingAnswers : public TNetworkBroadcastClientMethods
{
public:
    // Keeps copies, so the tests can look at the answers after the callback has returned.
    void OnAnswer(const char* address, const char*, const TBroadcastAnswer* datagram) override
    {
        addresses.emplace_back(address);
        answers.push_back(*datagram);
    }
    std::vector<std::string> addresses;
    std::vector<TBroadcastAnswer> answers;
};

// The name and player count differ from the hosted game's, so a host that merely echoed the query
// would not match Expected().
std::vector<uint8_t> Query(uint32_t key, size_t length = sizeof(TBroadcastAnswer))
{
    TBroadcastAnswer query{};
    query.gameKey = key;
    query.serverName.Set(u"Asker");
    query.players = 0x5555;
    // Bytes past the structure stay 0xAB, and a length below its size cuts the structure short.
    std::vector<uint8_t> bytes(length, 0xAB);
    std::memcpy(bytes.data(), &query, std::min(length, sizeof(query)));
    return bytes;
}

} // namespace

class LanDiscoveryTest : public GameMessagesTest
{
protected:
    void SetUp() override
    {
        GameMessagesTest::SetUp();
        // Expected() repeats this level, so the two values change together.
        services.level = 5;
    }
    // "Lan Test" with a password and three of eight players: the host's own
    // and two joiners.
    void HostThree()
    {
        ASSERT_EQ(mp->CreateServer(u"Lan Test", 8, 0, u"pw", nullptr), 0);
        // The host's own player has to hold slot 0 before the joiners come; the count then goes
        // from 1 to 3.
        ASSERT_TRUE(RunUntil([&] { return mp->localPlayerId == 0 && mp->playerCount == 1; }));
        Joiner();
        Joiner();
        ASSERT_EQ(mp->playerCount, 3);
    }
    // The port is known once the listener is bound, so ask for it after hosting.
    uint16_t LanPort() const { return static_cast<uint16_t>(manager->broadcast.GetServerPort()); }
    TBroadcastAnswer Expected(uint32_t key) const
    {
        // Answers are compared byte for byte, so the fields not set here and the rest of the name
        // have to be zero.
        TBroadcastAnswer answer{};
        answer.gameKey = key;
        answer.serverName.Set(u"Lan Test");
        answer.players = 3;
        answer.maxPlayers = 8;
        answer.serverFlags = TBroadcastAnswer::FlagPassword;
        answer.level = 5;
        return answer;
    }
    static std::vector<uint8_t> BytesOf(const TBroadcastAnswer& answer)
    {
        const auto* data = reinterpret_cast<const uint8_t*>(&answer);
        return std::vector<uint8_t>(data, data + sizeof(answer));
    }
    // Drains on each round because reading never waits. More than count also passes, so a test
    // that needs an exact number checks the size afterwards.
    bool AnswerArrives(TLanQuerier& querier, size_t count)
    {
        return RunUntil([&] {
            querier.Drain();
            return querier.received.size() >= count;
        });
    }

    // As a member it is set when the fixture is constructed, which is before SetUp runs.
    EnvironmentOverride broadcastAddress{"TIMBERFALL_LAN_BROADCAST", "127.255.255.255"};
};

TEST_F(LanDiscoveryTest, AHostedGameAnswersAQueryWithItsDescriptionAndTheQuerysFirstFourBytes)
{
    HostThree();
    // The second key is not the game's own, yet it gets the same description, with its own four
    // bytes in front.
    for (uint32_t key : {TNetworkBroadcast::GameKey(), 0xDEADBEEFu})
    {
        SCOPED_TRACE(key);
        // A new socket for each key, so that front() is the answer to this key.
        TLanQuerier querier;
        querier.Send(LanPort(), Query(key));
        ASSERT_TRUE(AnswerArrives(querier, 1));
        EXPECT_EQ(querier.received.front(), BytesOf(Expected(key)));
    }
}

TEST_F(LanDiscoveryTest, NothingAnswersBeforeHostingNorAfterIt)
{
    EXPECT_EQ(manager->broadcast.serverSocket, -1);
    EXPECT_EQ(manager->broadcast._Update(TNetworkBroadcast::ServerSide), 1);
    HostThree();
    // Read while the listener is still open; the query below goes to the port it has left.
    const uint16_t port = LanPort();
    ASSERT_EQ(mp->DestroyServer(), 0);
    EXPECT_EQ(manager->broadcast.serverSocket, -1);
    TLanQuerier querier;
    querier.Send(port, Query(TNetworkBroadcast::GameKey()));
    // Silence cannot be waited for, so a fixed number of rounds gives a wrong answer time to
    // arrive.
    RunRounds(20);
    querier.Drain();
    EXPECT_TRUE(querier.received.empty());
}

TEST_F(LanDiscoveryTest, ASecondQueryLosesTheAnswersToTheFirst)
{
    HostThree();
    TRecordingAnswers answers;
    manager->broadcast.clientCallbacks = &answers;
    TBroadcastAnswer query{};
    query.gameKey = TNetworkBroadcast::GameKey();
    ASSERT_EQ(manager->broadcast.Broadcast(LanPort(), 0, query), 0);
    query.gameKey = 2;
    // No update runs between the two broadcasts, so no answer to the first can have been read
    // before the second goes out.
    ASSERT_EQ(manager->broadcast.Broadcast(LanPort(), 0, query), 0);
    ASSERT_TRUE(RunUntil([&] { return !answers.answers.empty(); }));
    // More rounds after the first answer, so that a second one would be counted below.
    RunRounds(20);
    ASSERT_EQ(answers.answers.size(), 1u);
    EXPECT_EQ(answers.answers.front().gameKey, 2u);
    EXPECT_EQ(answers.addresses.front(), "127.0.0.1");
    // The recorder is a local, so the manager must let go of it before the test returns.
    manager->broadcast.clientCallbacks = nullptr;
}

TEST_F(LanDiscoveryTest, FindLanServerListsTheGamesItHears)
{
    HostThree();
    NetworkVariables::broadcastPortServer.SetInt(LanPort());
    // TSystemPickedPorts saves the server's broadcast port but not the client's, so the test puts
    // this one back itself.
    const TVariableValue savedClientPort = NetworkVariables::broadcastPortClient.value;
    NetworkVariables::broadcastPortClient.SetInt(0);
    commands->ExecuteString("network.findlanserver");
    NetworkVariables::broadcastPortClient.value = savedClientPort;
    // The players line is the last of a game's three, so the two before it are printed by then.
    ASSERT_TRUE(RunUntil([&] { return Printed("   players 3/8"); }));
    // Matches the start of the line, because the host name that follows depends on the machine.
    const auto found = std::find_if(printed.lines.begin(), printed.lines.end(), [](const std::string& line) {
        return line.rfind("network server found: ", 0) == 0;
    });
    ASSERT_NE(found, printed.lines.end());
    EXPECT_NE(found->find(" (127.0.0.1)"), std::string::npos) << *found;
    // Two more lines must follow the found one: found at index 4, the list needs at least 7 lines.
    ASSERT_LE(found + 2, printed.lines.end() - 1);
    EXPECT_EQ(*(found + 1), "   name 'Lan Test'");
    EXPECT_EQ(*(found + 2), "   players 3/8");
}

TEST_F(LanDiscoveryTest, AServerNameWithoutItsEndIsListedCutAtItsField)
{
    TBroadcastAnswer answer{};
    // Neither the count nor a terminating zero marks the end of this name, so the 32 units of the
    // field have to.
    answer.serverName.count = 0xFFFFFFFFu;
    for (char16_t& unit : answer.serverName.text)
        unit = u'n';
    answer.players = 1;
    answer.maxPlayers = 2;
    TBroadcast2Msg::Instance().OnAnswer("10.1.2.3", "far", &answer);
    EXPECT_TRUE(Printed("network server found: far (10.1.2.3)"));
    EXPECT_TRUE(Printed("   name '" + std::string(32, 'n') + "'"));
    EXPECT_TRUE(Printed("   players 1/2"));
}

TEST_F(LanDiscoveryTest, AShortDatagramDoesNotHoldUpTheQueryBehindItAndALongOneIsAnsweredWithEightyFour)
{
    HostThree();
    TLanQuerier querier;
    querier.Send(LanPort(), std::vector<uint8_t>(10, 1));
    querier.Send(LanPort(), Query(TNetworkBroadcast::GameKey(), 200));
    // One update by hand instead of RunUntil, so that lastReads tells what a single update took:
    // both datagrams, the short one included.
    manager->UpdateManager(0.0f);
    EXPECT_EQ(manager->broadcast.lastReads[TNetworkBroadcast::ServerSide], 2);
    ASSERT_TRUE(AnswerArrives(querier, 1));
    EXPECT_EQ(querier.received.size(), 1u);
    EXPECT_EQ(querier.received.front(), BytesOf(Expected(TNetworkBroadcast::GameKey())));
}

TEST_F(LanDiscoveryTest, ATakenListenerPortIsLoggedAndTheGameIsStillHosted)
{
    // Holds the port on all addresses, so the listener's bind fails with error 98, EADDRINUSE on
    // Linux.
    TUdpSender holder(INADDR_ANY);
    NetworkVariables::broadcastPortServer.SetInt(holder.Port());
    ASSERT_EQ(mp->CreateServer(u"Lan Test", 8, 0, u"", nullptr), 0);
    EXPECT_TRUE(mp->IsServer());
    EXPECT_EQ(manager->broadcast.serverSocket, -1);
    EXPECT_EQ(manager->broadcast.Listen(holder.Port()), 1);
    // One line comes from CreateServer and one from the direct Listen call above.
    EXPECT_EQ(LogLinesAt(TSystemLog::LevelError,
                         "TNetworkBroadcast::Listen(): error: 98: bind( Server , (LPSOCKADDR)&address , "
                         "sizeof(address) ): Address already in use")
                  .size(),
              2u);
}

TEST_F(LanDiscoveryTest, AFloodOfQueriesIsAnsweredAtMostSixtyFourAFrame)
{
    HostThree();
    TLanQuerier querier;
    const std::vector<uint8_t> query = Query(TNetworkBroadcast::GameKey());
    // Goes past Send(), which expects success each time. The system may drop part of such a flood,
    // so the checks below count what was read, not 10000.
    for (int i = 0; i < 10000; ++i)
        querier.sender.Send(LanPort(), query);
    int read = 0;
    int most = 0;
    int quiet = 0;
    // Ends after three updates in a row that read nothing: reads of 5, 0, 0, 3, 0, 0, 0 make quiet
    // 0, 1, 2, 0, 1, 2, 3. The 1000 frames bound a run that never goes quiet.
    for (int frame = 0; frame < 1000 && quiet < 3; ++frame)
    {
        manager->UpdateManager(0.0f);
        const int reads = manager->broadcast.lastReads[TNetworkBroadcast::ServerSide];
        read += reads;
        most = std::max(most, reads);
        quiet = reads == 0 ? quiet + 1 : 0;
        // Emptied every frame, since answers lost from a full receive buffer would break the equal
        // count at the end.
        querier.Drain();
    }
    EXPECT_LE(most, TNetworkBroadcast::MaxDatagramsPerUpdate);
    // With no more than one frame's worth read in total, the limit would not have been put to the
    // test.
    EXPECT_GT(read, TNetworkBroadcast::MaxDatagramsPerUpdate) << "more than one frame's worth was waiting";
    ASSERT_TRUE(AnswerArrives(querier, static_cast<size_t>(read)));
    EXPECT_EQ(querier.received.size(), static_cast<size_t>(read));
}

TEST_F(LanDiscoveryTest, ATakenSourcePortFailsTheQueryWithItsBindError)
{
    TUdpSender holder(INADDR_ANY);
    TBroadcastAnswer query{};
    // The second argument is the source port, held here by another socket; the other tests pass 0
    // to let the system choose.
    EXPECT_EQ(manager->broadcast.Broadcast(holder.Port(), holder.Port(), query), 1);
    EXPECT_EQ(manager->broadcast.clientSocket, -1);
    EXPECT_EQ(LogLinesAt(TSystemLog::LevelError,
                         "TNetworkBroadcast::Broadcast(): error: 98: bind( Client , (LPSOCKADDR)&address , "
                         "sizeof(address) ): Address already in use")
                  .size(),
              1u);
    // The failed query leaves no client socket, and an update of a side without one returns 1, as
    // the server side does before hosting.
    EXPECT_EQ(manager->broadcast._Update(TNetworkBroadcast::ClientSide), 1);
}
