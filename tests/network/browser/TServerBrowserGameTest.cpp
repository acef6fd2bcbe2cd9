/*
 * Runs a hosted game against a scripted master server on loopback and checks how it registers,
 * keeps itself alive, punches holes for clients and withdraws. The master's messages share the
 * port of the ENet host, so the tests also check which datagrams are taken and which are left to
 * ENet. A test asks for a registration, steps the game in rounds and moves the clock by hand, so
 * intervals pass without waiting. It then compares the datagrams received by the master, the
 * game's keys and state, and the log.
 */
#include "network/MasterFixture.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <string>
#include <vector>

namespace {

class TServerBrowserGameTest : public MasterGameTest
{
protected:
    // The datagrams a socket received, waiting up to the bound for the
    // count.
    static std::vector<std::vector<uint8_t>> ReadDatagrams(int handle, size_t count)
    {
        std::vector<std::vector<uint8_t>> found;
        // A poll with no timeout takes whatever is queued without blocking, and WaitUntil repeats
        // it until enough has come. The result can hold more than the count, or fewer when the
        // wait runs out, so callers check the size themselves.
        WaitUntil([&] {
            pollfd wait{handle, POLLIN, 0};
            while (poll(&wait, 1, 0) > 0)
            {
                uint8_t buffer[2048];
                const ssize_t length = recv(handle, buffer, sizeof(buffer), 0);
                if (length < 0)
                    break;
                found.emplace_back(buffer, buffer + length);
            }
            return found.size() >= count;
        });
        return found;
    }
    static TNetAddress LoopbackOf(const TUdpSender& sender) { return TNetAddress{0x7F000001u, sender.Port(), 0}; }
    // Sends a hole-punch order from the master's game port.
    void OrderPunch(const TUdpSender& first, const TUdpSender& second)
    {
        // The order has to leave from the master's game port, since the game ignores orders from
        // any other endpoint.
        master.SendFromGamePort(GamePortEndpoint(),
                                MasterBytes(TMsgServerBeginHolePunch{LoopbackOf(first), LoopbackOf(second)}));
    }
};

TEST_F(TServerBrowserGameTest, AnInternetGameRegistersWithItsDescriptionAndEndpoints)
{
    ASSERT_TRUE(Register());
    EXPECT_EQ(LogLinesHolding("TServerBrowserGame::OnServerCreateResult(): Registered with master server.").size(),
              1u);
    const std::vector<TMasterRegistration> registrations = master.Registrations();
    ASSERT_EQ(registrations.size(), 1u);
    // The master hands out both keys; the game keeps them and names itself by them in later
    // messages.
    EXPECT_EQ(game->keyA, registrations[0].keyA);
    EXPECT_EQ(game->keyB, registrations[0].keyB);
    // The registration leaves through the host's own socket, so the public port the master sees is
    // the one players connect to.
    EXPECT_EQ(registrations[0].publicEndpoint.port, PortOf(server));
    EXPECT_EQ(registrations[0].privateEndpoint.address, 0x7F000001u);
    EXPECT_EQ(registrations[0].privateEndpoint.port, PortOf(server));
    EXPECT_EQ(game->publicEndpoint.port, PortOf(server));
    EXPECT_EQ(registrations[0].game.name[0], u'W');
    EXPECT_EQ(registrations[0].game.maxPlayers, 8);
}

TEST_F(TServerBrowserGameTest, TheKeepAliveIntervalIsClampedTo15To150)
{
    const std::vector<std::pair<int, int>> cases = {{5, 15}, {1000, 150}, {45, 45}, {15, 15}, {150, 150}};
    for (const auto& [value, used] : cases)
    {
        NetworkVariables::masterAliveInterval.SetInt(value);
        EXPECT_EQ(TServerBrowserGame::KeepAliveInterval(), used) << value;
    }
    // Text that is not a number ends at the lower bound as well.
    NetworkVariables::masterAliveInterval.SetName(TName("soon"));
    EXPECT_EQ(TServerBrowserGame::KeepAliveInterval(), 15);
}

TEST_F(TServerBrowserGameTest, KeepAlivesGoOutOnTheNextUpdateThenOncePerInterval)
{
    // The 5 is raised to 15, which is why the steps below add up to 15 s.
    NetworkVariables::masterAliveInterval.SetInt(5);
    ASSERT_TRUE(Register());
    // The first keep-alive does not wait for an interval: it goes out on the first update after
    // registering.
    Round();
    ASSERT_TRUE(master.WaitFor<TMsgGameAlive>(1));
    // At 14.5 s even several updates send nothing. The next half second makes exactly 15, and that
    // is enough.
    Advance(14.5f);
    RunRounds(5);
    EXPECT_EQ(master.ReceivedOf<TMsgGameAlive>().size(), 1u);
    Advance(0.5f);
    Round();
    ASSERT_TRUE(master.WaitFor<TMsgGameAlive>(2));
    // Keep-alives renew the one registration and do not add another.
    EXPECT_EQ(master.Registrations().size(), 1u);
}

TEST_F(TServerBrowserGameTest, TheCountChangedBitTravelsInOneKeepAliveOnly)
{
    ASSERT_TRUE(Register());
    Round();
    ASSERT_TRUE(master.WaitFor<TMsgGameAlive>(1));
    // The top bit marks the changed count and the 2 is an ordinary flag. It is set after the first
    // keep-alive, so the second carries 0x80000002 and the third, with the top bit cleared once
    // sent, carries 2.
    game->description.flags = 0x80000002u;
    Advance(30.0f);
    Round();
    ASSERT_TRUE(master.WaitFor<TMsgGameAlive>(2));
    Advance(30.0f);
    Round();
    ASSERT_TRUE(master.WaitFor<TMsgGameAlive>(3));
    const std::vector<TMasterDatagram> alive = master.ReceivedOf<TMsgGameAlive>();
    EXPECT_EQ(alive[1].Payload<TMsgGameAlive>().game.flags, 0x80000002u);
    EXPECT_EQ(alive[2].Payload<TMsgGameAlive>().game.flags, 2u);
    EXPECT_EQ(alive[2].Payload<TMsgGameAlive>().keyB, game->keyB);
}

TEST_F(TServerBrowserGameTest, ARefusedKeepAliveClearsTheKeysAndTheNextUpdateRegistersAgain)
{
    ASSERT_TRUE(Register());
    Round();
    ASSERT_TRUE(master.WaitFor<TMsgGameAlive>(1));
    // The master drops its registrations, so it refuses the next keep-alive as coming from a game
    // it does not know.
    master.Forget();
    Advance(30.0f);
    // A keyB of 0 means that the game holds no registration, and this is what makes the next
    // update send a new create.
    ASSERT_TRUE(RunUntil([&] { return game->keyB == 0; }));
    Round();
    ASSERT_TRUE(master.WaitFor<TMsgGameCreate>(2));
    EXPECT_TRUE(RunUntil([&] { return game->state == TServerBrowserGame::StateRegistered; }));
    // One keep-alive was accepted and one refused; none is sent while the game has no keys.
    EXPECT_EQ(master.ReceivedOf<TMsgGameAlive>().size(), 2u);
}

TEST_F(TServerBrowserGameTest, AnUnansweredRegistrationIsSentAgainAfterOneInterval)
{
    master.Script([](TMasterServer& m) { m.silence = true; });
    WantRegistration();
    Round();
    ASSERT_TRUE(master.WaitFor<TMsgGameCreate>(1));
    // At exactly 30 s the game still waits: the answer is overdue only once more than the interval
    // has passed, unlike a keep-alive, which is due on the interval itself.
    Advance(30.0f);
    RunRounds(3);
    EXPECT_EQ(master.ReceivedOf<TMsgGameCreate>().size(), 1u);
    Advance(0.5f);
    // Giving up and asking again take two updates: this one only returns the game to idle, and the
    // next sends the second create.
    Round();
    EXPECT_EQ(game->state, TServerBrowserGame::StateIdle);
    Round();
    EXPECT_TRUE(master.WaitFor<TMsgGameCreate>(2));
}

TEST_F(TServerBrowserGameTest, ARefusedRegistrationResetsAndItsLineIsRateLimited)
{
    master.Script([](TMasterServer& m) { m.createResult = 5; });
    WantRegistration();
    for (int second = 0; second <= 40; ++second)
    {
        // Counting first lets each turn wait for its own create, so all 41 attempts from 0 to 40 s
        // are known to have reached the master.
        const size_t sent = master.ReceivedOf<TMsgGameCreate>().size();
        Round();
        ASSERT_TRUE(master.WaitFor<TMsgGameCreate>(sent + 1));
        // A refusal returns the game to idle at once, so it asks again on the next update and not
        // after an interval.
        ASSERT_TRUE(RunUntil([&] { return game->state == TServerBrowserGame::StateIdle; }));
        Advance(1.0f);
    }
    // Refused at once every second; the first line after 30 s, one only.
    EXPECT_EQ(LogLinesHolding("TServerBrowserGame::OnServerCreateResult(): Master server sent error during register: 5")
                  .size(),
              1u);
    EXPECT_EQ(game->keyB, 0u);
}

TEST_F(TServerBrowserGameTest, AnUnresolvableMasterDelaysTheRegistrationWithARateLimitedLine)
{
    // Names under .invalid are reserved and do not resolve, so the lookup fails whatever the
    // network.
    NetworkVariables::masterAddress.SetName(TName("update.brenmarsh.invalid"));
    NetworkVariables::masterAliveInterval.SetInt(15);
    WantRegistration();
    std::vector<float> written;
    const std::string text = "TServerBrowserGame::_Register(): Unable to resolve master server address "
                             "update.brenmarsh.invalid:" +
                             std::to_string(master.GamePort());
    for (int second = 0; second <= 70; ++second)
    {
        manager->UpdateManager(0.0f);
        // The clock starts at 100, so the stored value is the time since the start of the test.
        // After the line at 34 s, the attempt at 51 s comes only 17 s later and stays silent; the
        // one at 68 s comes 34 s later and is written.
        if (LogLinesHolding(text).size() > written.size())
            written.push_back(s_Now - 100.0f);
        Advance(1.0f);
    }
    // Attempts at 0, 17, 34, 51, 68 s; the site's clock starts silently at
    // the first and lets a line through past 30 s.
    EXPECT_EQ(written, (std::vector<float>{34.0f, 68.0f}));
    EXPECT_TRUE(master.Received().empty());
}

TEST_F(TServerBrowserGameTest, APunchSendsEightDatagramsAlternatingThenGoes)
{
    ASSERT_TRUE(Register());
    const TUdpSender first;
    const TUdpSender second;
    OrderPunch(first, second);
    ASSERT_TRUE(RunUntil([&] { return game->pendingCount == 1; }));
    // Each turn sends one datagram in its first round. The 0.75 s added at the end makes the next
    // one due, so eight turns give four to each endpoint.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        Round();
        Round(); // no second send within 0.75 s
        Advance(0.75f);
    }
    EXPECT_EQ(game->pendingCount, 0);
    const auto toSecond = ReadDatagrams(second.Handle(), 4);
    const auto toFirst = ReadDatagrams(first.Handle(), 4);
    ASSERT_EQ(toSecond.size(), 4u);
    ASSERT_EQ(toFirst.size(), 4u);
    // The punch carries keyA, the id under which the client lists this server, so that the client
    // can find the entry it belongs to.
    EXPECT_EQ(MasterHex(toFirst[0]), MasterHex(MasterBytes(TMsgGameHolePunch{game->keyA})));
    // A line on every update while pending: two per attempt, one for the
    // last, after which it is gone.
    EXPECT_EQ(LogLinesHolding("TServerBrowserGame::_PunchHoles(): Punching holes 0: 127.0.0.1:" +
                              std::to_string(first.Port()) + " [127.0.0.1:" + std::to_string(second.Port()) + "]")
                  .size(),
              15u);
}

TEST_F(TServerBrowserGameTest, APingFromEitherEndpointEndsThePunchAndGetsItsPong)
{
    ASSERT_TRUE(Register());
    // The client may come through on either of the two endpoints in the order, so the ping is
    // tried from both.
    for (int fromSecond = 0; fromSecond < 2; ++fromSecond)
    {
        SCOPED_TRACE(fromSecond);
        const TUdpSender first;
        const TUdpSender second;
        OrderPunch(first, second);
        ASSERT_TRUE(RunUntil([&] { return game->pendingCount == 1; }));
        const TUdpSender& pinger = fromSecond ? second : first;
        // The game sends the counter back unchanged. The client can then work out the ping from
        // its own clock, and the two machines need not agree on the time.
        pinger.Send(PortOf(server), MasterBytes(TMsgClientPing{game->keyA, 0, 0x1122334455667788ull}));
        ASSERT_TRUE(RunUntil([&] { return game->pendingCount == 0; }));
        std::vector<std::vector<uint8_t>> got;
        for (const auto& datagram : ReadDatagrams(pinger.Handle(), 1))
            if (datagram.size() == 28)
                got.push_back(datagram);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(MasterHex(got[0]), MasterHex(MasterBytes(TMsgGamePong{game->keyA, 0, 0x1122334455667788ull})));
    }
}

TEST_F(TServerBrowserGameTest, AThirtyThirdPendingPunchIsDropped)
{
    ASSERT_TRUE(Register());
    TServerBrowserSocket fromMaster;
    // The handler is called directly and needs only the sender, so the socket has neither handle
    // nor bytes. No update runs in between, so no punch is sent or finished while the list fills.
    fromMaster.Borrow(-1, nullptr, 0, game->masterEndpoint);
    const TMsgServerBeginHolePunch order{TNetAddress{0x0A000001u, 1, 0}, TNetAddress{0x0A000002u, 2, 0}};
    // The same order is given each time, and repeats are not merged: each takes a place of its own
    // until all 32 are used.
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(game->OnServerBeginHolePunch(order, fromMaster), 0);
    EXPECT_EQ(game->OnServerBeginHolePunch(order, fromMaster), 1);
    EXPECT_EQ(game->pendingCount, 32);
}

TEST_F(TServerBrowserGameTest, ShortAndForeignDatagramsAreLeftToEnetAndMasterOnesAreConsumed)
{
    // Twelve bytes with a message id the game does not know. It is consumed all the same, so ENet
    // does not get to see it. The cases left to ENet, where the result is 0, are one byte shorter,
    // changed in the third byte, or empty.
    const std::vector<uint8_t> unknown = {0x49, 0x53, 0x01, 0x00, 0xEF, 0xBE, 0xAD, 0xDE, 0, 0, 0, 0};
    const std::vector<uint8_t> eleven(unknown.begin(), unknown.begin() + 11);
    std::vector<uint8_t> otherVersion = unknown;
    otherVersion[2] = 2;
    const TNetAddress sender{0x7F000001u, 9, 0};
    EXPECT_EQ(game->OnReceiveDatagram(server, eleven.data(), 11, sender), 0);
    EXPECT_EQ(game->OnReceiveDatagram(server, otherVersion.data(), 12, sender), 0);
    EXPECT_EQ(game->OnReceiveDatagram(server, nullptr, 0, sender), 0);
    EXPECT_EQ(game->OnReceiveDatagram(server, unknown.data(), 12, sender), 1);
}

TEST_F(TServerBrowserGameTest, AnEnetClientPlaysOnTheSamePortWhileMasterDatagramsFlow)
{
    ASSERT_TRUE(Register());
    TNetPeer& client = RawClient();
    client.Connect(PortOf(server));
    ASSERT_TRUE(RunUntil([&] { return client.IsConnected() && !CallsOf("connect").empty(); }));
    // This makes a keep-alive due while the client's packet is on its way, so both kinds of
    // traffic cross the same socket.
    Advance(30.0f);
    client.Send({1, 2, 3}, 0, true);
    ASSERT_TRUE(RunUntil([&] { return !CallsOf("receive").empty(); }));
    EXPECT_EQ(CallsOf("receive")[0].bytes, (std::vector<uint8_t>{1, 2, 3}));
    // The first keep-alive followed the registration; the second shows that the player's traffic
    // did not hold it up.
    EXPECT_TRUE(master.WaitFor<TMsgGameAlive>(2));
    EXPECT_EQ(game->state, TServerBrowserGame::StateRegistered);
}

TEST_F(TServerBrowserGameTest, ClosingTheHostWithdrawsTheRegistrationAndTheNextGameRegistersAnew)
{
    ASSERT_TRUE(Register());
    Round();
    ASSERT_TRUE(master.WaitFor<TMsgGameAlive>(1));
    // Closing sets keyB to 0, so it is saved here to compare with the one in the destroy message.
    const uint32_t oldKeyB = game->keyB;
    // With this left set, a later update would register the game again.
    game->registrationWanted = 0;
    game->OnHostClosing(server);
    ASSERT_TRUE(master.WaitFor<TMsgGameDestroy>(1));
    EXPECT_EQ(master.ReceivedOf<TMsgGameDestroy>()[0].Payload<TMsgGameDestroy>().keyB, oldKeyB);
    EXPECT_EQ(game->keyB, 0u);
    // The master handles the message in its own time, so its list may still hold the game for a
    // moment.
    ASSERT_TRUE(WaitUntil([&] { return master.Registrations().empty(); }));

    WantRegistration();
    ASSERT_TRUE(RunUntil([&] { return game->state == TServerBrowserGame::StateRegistered; }));
    const std::vector<TMasterDatagram> received = master.Received();
    // At least a create, a keep-alive, a destroy and the second create, which must be the last.
    ASSERT_GE(received.size(), 4u);
    EXPECT_EQ(received[received.size() - 1].Id(), TMsgGameCreate::Id());
    EXPECT_EQ(master.ReceivedOf<TMsgGameAlive>().size(), 1u);
}

// Results and orders from anyone but the master are ignored, with a line;
// the game stays registered and its peers connected.
TEST_F(TServerBrowserGameTest, SpoofedResultsOrdersAndNoiseChangeNothing)
{
    ASSERT_TRUE(Register());
    TNetPeer& client = RawClient();
    client.Connect(PortOf(server));
    ASSERT_TRUE(RunUntil([&] { return client.IsConnected(); }));
    // Kept for comparison: believing the refused keep-alive below would set it to 0, and believing
    // the create result would replace it.
    const uint32_t keyB = game->keyB;

    const TUdpSender stranger;
    // The first four are well-formed messages that would change the game if the master had sent
    // them: new keys, a refusal, a withdrawal and a punch order. The others are bytes that form no
    // message the game acts on.
    const std::vector<std::vector<uint8_t>> hostile = {
        MasterBytes(TMsgServerCreateResult{7, 1, 2, TNetAddress{}}),
        MasterBytes(TMsgServerAliveResult{3}),
        MasterBytes(TMsgServerDestroyResult{0}),
        MasterBytes(TMsgServerBeginHolePunch{TNetAddress{0x0A000001u, 1, 0}, TNetAddress{0x0A000002u, 2, 0}}),
        {0x49, 0x53, 0x01, 0x00, 0x13, 0x37},
        {0x49, 0x53, 0x01, 0x00, 0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0x00},
        {0x17, 0x29, 0x8A, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA},
    };
    for (const std::vector<uint8_t>& bytes : hostile)
        stranger.Send(PortOf(server), bytes);
    // The master's own answers from its third port count as strangers' too.
    master.SendFromGamePort(GamePortEndpoint(), MasterBytes(TMsgServerAliveResult{3}), true);
    // There is no event to wait for when nothing should happen, so a fixed number of rounds gives
    // every datagram time to be read.
    RunRounds(50);

    EXPECT_EQ(game->keyB, keyB);
    EXPECT_EQ(game->state, TServerBrowserGame::StateRegistered);
    EXPECT_EQ(game->pendingCount, 0);
    EXPECT_TRUE(client.IsConnected());
    const std::vector<std::string> lines =
        LogLinesHolding("TServerBrowserGame::OnReceiveDatagram(): warning: TMsgServerCreateResult from 127.0.0.1:" +
                        std::to_string(stranger.Port()) + " is not the master server's: ignored");
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(TServerBrowserGameTest, ScriptedMasterFaultsOnlyDelayTheRegistration)
{
    struct TFault
    {
        const char* what;
        std::function<void(TMasterServer&)> script;
    };
    const std::vector<TFault> faults = {
        {"malformed", [](TMasterServer& m) { m.malformed = true; }},
        {"oversized", [](TMasterServer& m) { m.oversized = true; }},
        {"from another port", [](TMasterServer& m) { m.fromOtherPort = true; }},
    };
    for (const TFault& fault : faults)
    {
        SCOPED_TRACE(fault.what);
        // The master keeps its script between turns, so the earlier fault is switched off first
        // and each is tested alone.
        master.Script([](TMasterServer& m) { m.malformed = m.oversized = m.fromOtherPort = false; });
        master.Script(fault.script);
        // The game is still waiting from the turn before; only from idle does it send a new
        // create.
        game->Reset();
        WantRegistration();
        const size_t sent = master.ReceivedOf<TMsgGameCreate>().size();
        Round();
        ASSERT_TRUE(master.WaitFor<TMsgGameCreate>(sent + 1));
        RunRounds(20);
        // A faulty answer counts as no answer: the game goes on waiting, without failing and
        // without taking any keys.
        EXPECT_EQ(game->state, TServerBrowserGame::StateRegistering);
        EXPECT_EQ(game->keyB, 0u);
    }
    master.Script([](TMasterServer& m) { m.fromOtherPort = false; });
    // Just past the 30 s wait, so the pending attempt is given up and the next create gets a
    // proper answer.
    Advance(30.5f);
    EXPECT_TRUE(RunUntil([&] { return game->state == TServerBrowserGame::StateRegistered; }));
}

} // namespace
