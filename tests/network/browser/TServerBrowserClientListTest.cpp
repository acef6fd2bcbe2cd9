// The browsing client's list as its handlers fill it and the screens read
// it: datagrams are handed to the client's dispatch as a job's socket would
// receive them, without a job.
#include "network/BrowserFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Loopback, port 4000, with the address as one number whose top byte is 127. It is both Deliver's
// default sender and the endpoint SetUp gives the client, so a datagram delivered without a sender
// counts as the master's.
constexpr TNetAddress ListMaster{0x7F000001u, 4000, 0};

class TServerBrowserClientListTest : public BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        // No job runs here to resolve the master, so the endpoint is set by hand. Without it the
        // pages these tests deliver would be ignored as a stranger's.
        client->masterEndpoint = ListMaster;
    }
    // Dispatches one datagram from the sender with the client as owner.
    int Deliver(const std::vector<uint8_t>& bytes, const TNetAddress& from = ListMaster)
    {
        // The -1 stands in for a handle, since nothing is read from a real socket. The bytes are
        // passed as pointer and length and must outlive Dispatch; a temporary given to Deliver
        // does, as it lives to the end of the calling expression. The result is the handler's: 0
        // when the datagram was taken, nonzero when it was ignored or failed its entry.
        auto socket = std::make_unique<TServerBrowserSocket>();
        socket->Borrow(-1, bytes.data(), static_cast<uint32_t>(bytes.size()), from);
        return TServerBrowserClient::Dispatch(client.get(), socket.get());
    }
    // A page holding the servers; the record count is theirs unless given.
    static std::vector<uint8_t> PageBytes(const std::vector<TServerInfo>& servers, int32_t recordCount = -1)
    {
        // The first record lies inside the message and the others follow it as raw bytes, so three
        // servers give page.first and a tail of two TServerInfo. A recordCount above the real
        // number builds a page that promises more than it carries.
        TMsgServerGetPageResult page{};
        page.recordCount = recordCount >= 0 ? recordCount : static_cast<int32_t>(servers.size());
        std::vector<uint8_t> tail;
        for (size_t i = 0; i < servers.size(); ++i)
        {
            if (i == 0)
                page.first = servers[i];
            else
                tail.insert(tail.end(), reinterpret_cast<const uint8_t*>(&servers[i]),
                            reinterpret_cast<const uint8_t*>(&servers[i]) + sizeof(TServerInfo));
        }
        return MasterBytes(page, tail);
    }
    // A pong for the server that left the given milliseconds ago.
    static std::vector<uint8_t> PongBytes(uint32_t id, uint64_t millisecondsAgo)
    {
        TMsgGamePong pong{};
        pong.serverId = id;
        // The counter is in nanoseconds, so 300 ms ago is the present value less 300,000,000. This
        // gives an entry a chosen ping without sleeping; the time until the pong is handled comes
        // on top.
        pong.counter = TServerBrowserClient::Counter() - millisecondsAgo * 1000000u;
        return MasterBytes(pong);
    }
    TServerListEntry EntryOf(uint32_t id)
    {
        TServerListEntry entry;
        // GetServer returns nonzero past the last entry, which ends the walk. A missing id is
        // recorded as a failure but does not stop the test, so the caller goes on with a default
        // entry.
        for (int i = 0; client->GetServer(i, &entry) == 0; ++i)
            if (entry.server.serverId == id)
                return entry;
        ADD_FAILURE() << "no server " << id;
        return TServerListEntry{};
    }
    std::vector<uint32_t> IdsInOrder()
    {
        std::vector<uint32_t> ids;
        for (const TServerListEntry& entry : Entries())
            ids.push_back(entry.server.serverId);
        return ids;
    }
};

TEST_F(TServerBrowserClientListTest, AServerListedTwiceKeepsItsFirstEntry)
{
    // Entries are keyed by server id: the second page's record for 5 adds nothing and leaves the
    // name alone.
    ASSERT_EQ(Deliver(PageBytes({ListedServer(5, u"First"), ListedServer(7, u"Other")})), 0);
    ASSERT_EQ(Deliver(PageBytes({ListedServer(5, u"Second")})), 0);
    ASSERT_EQ(client->GetServerCount(), 2);
    EXPECT_EQ(NameOf(EntryOf(5)), "First");
    // Only a page has spoken of server 7, so this is the state a listing alone gives; a ping of -1
    // means none was measured.
    const TServerListEntry fresh = EntryOf(7);
    EXPECT_EQ(fresh.state, TServerListEntry::StateNew);
    EXPECT_EQ(fresh.ping, -1);
    EXPECT_EQ(fresh.retries, 0);
    EXPECT_EQ(fresh.stateTime, 0.0f);
}

TEST_F(TServerBrowserClientListTest, EachColumnSortsInItsOrder)
{
    // id, name, players, max, flags (password, level), ping ms (0: none)
    struct TRow
    {
        uint32_t id;
        std::u16string name;
        uint16_t players;
        uint16_t maxPlayers;
        uint32_t flags;
        uint64_t ping;
    };
    // The rows are built to tie: 2 and 3 both have five players and level 1, and 2 and 4 both
    // carry the password bit 0x40000000. Capitals are mixed in because a plain comparison of units
    // would put Birch and Dogwood before alder. The pings lie 100 ms apart so that handling time
    // does not change their order.
    const std::vector<TRow> rows = {{1, u"cedar", 2, 8, 3, 300},
                                    {2, u"alder", 5, 8, 0x40000000u | 1, 100},
                                    {3, u"Dogwood", 5, 16, 1, 0},
                                    {4, u"Birch", 0, 4, 0x40000000u | 2, 200}};
    std::vector<TServerInfo> servers;
    for (const TRow& row : rows)
        servers.push_back(ListedServer(row.id, row.name, row.players, row.maxPlayers, row.flags));
    ASSERT_EQ(Deliver(PageBytes(servers)), 0);
    for (const TRow& row : rows)
    {
        // Server 3 gets no pong, so its ping stays unknown.
        if (row.ping)
        {
            ASSERT_EQ(Deliver(PongBytes(row.id, row.ping)), 0);
        }
    }

    // One expected order per column. In the second, 3 leads 2 because it has 16 places for the
    // same five players. In the fourth, 1 and 3 are open, and 3 follows because its ping is
    // unknown; then come 2 at 100 ms and 4 at 200 ms.
    const std::vector<std::vector<uint32_t>> orders = {
        {2, 4, 1, 3}, // ping, unknown last
        {3, 2, 1, 4}, // fullest first
        {2, 4, 1, 3}, // name, whatever the case
        {1, 3, 2, 4}, // open games first, then ping
        {2, 3, 4, 1}, // level, then ping
    };
    for (int column = 0; column < 5; ++column)
    {
        client->sortColumn = column;
        EXPECT_EQ(IdsInOrder(), orders[static_cast<size_t>(column)]) << "column " << column;
    }
    TServerListEntry entry;
    EXPECT_EQ(client->GetServer(client->GetServerCount(), &entry), 1);
    EXPECT_EQ(client->GetServer(-1, &entry), 1);
    // The columns are 0 to 4; with any other set, even index 0 is refused.
    client->sortColumn = 5;
    EXPECT_EQ(client->GetServer(0, &entry), 1);
}

TEST_F(TServerBrowserClientListTest, TheFilterMatchesInsideNamesWhateverTheCase)
{
    // At 31 units this name is as long as the cut filter. The 40 capitals set below can match it
    // only if they are shortened and compared without regard to case.
    const std::u16string longName(31, u'x');
    ASSERT_EQ(Deliver(PageBytes({ListedServer(1, u"Cabin"), ListedServer(2, u"A b"), ListedServer(3, longName)})),
              0);
    // "Cabin" holds these two letters side by side; in "A b" the space keeps them apart.
    client->SetFilter(u"ab");
    ASSERT_EQ(client->GetServerCount(), 1);
    EXPECT_EQ(NameOf(Entries()[0]), "Cabin");
    // A filter past 31 units is cut to them.
    client->SetFilter(std::u16string(40, u'X').c_str());
    ASSERT_EQ(client->GetServerCount(), 1);
    EXPECT_EQ(Entries()[0].server.serverId, 3u);
    client->SetFilter(u"");
    EXPECT_EQ(client->GetServerCount(), 3);
}

TEST_F(TServerBrowserClientListTest, NamesWithoutTerminatorAreCutAt31Units)
{
    TServerInfo unterminated = ListedServer(1);
    // Filling the whole array after ListedServer has set the name leaves no zero unit to stop at.
    std::fill(std::begin(unterminated.game.name), std::end(unterminated.game.name), u'n');
    ASSERT_EQ(Deliver(PageBytes({unterminated})), 0);
    const TServerListEntry entry = EntryOf(1);
    EXPECT_EQ(NameOf(entry), std::string(31, 'n'));
}

TEST_F(TServerBrowserClientListTest, RecordsPastTheReceivedBytesAreNotRead)
{
    // The page claims 500 records but carries two. The bytes received must bound the loop, or it
    // would read beyond the buffer.
    ASSERT_EQ(Deliver(PageBytes({ListedServer(1), ListedServer(2)}, 500)), 0);
    EXPECT_EQ(client->GetSetCount(), 2);
}

TEST_F(TServerBrowserClientListTest, APongFromTheFutureFailsItsEntry)
{
    ASSERT_EQ(Deliver(PageBytes({ListedServer(1)})), 0);
    TMsgGamePong pong{};
    pong.serverId = 1;
    // One hour ahead in nanoseconds. Subtracting such a counter from the present one in unsigned
    // arithmetic would wrap to a huge ping, so the entry fails instead and its ping stays -1.
    pong.counter = TServerBrowserClient::Counter() + 3600ull * 1000000000u;
    EXPECT_EQ(Deliver(MasterBytes(pong)), 2);
    const TServerListEntry entry = EntryOf(1);
    EXPECT_EQ(entry.state, TServerListEntry::StateFailed);
    EXPECT_EQ(entry.ping, -1);
    EXPECT_EQ(entry.stateTime, Clock());
    // No entry has this id, which gives 1; the 2 above tells of a known entry that failed.
    pong.serverId = 99;
    EXPECT_EQ(Deliver(MasterBytes(pong)), 1);
}

TEST_F(TServerBrowserClientListTest, APrivatePongMarksTheServerWhicheverEndpointAnsweredFirst)
{
    const TNetAddress privateEndpoint{0xC0A80005u, 5000, 0};
    const TNetAddress publicEndpoint{0x0A000001u, 6000, 0};
    for (const bool privateFirst : {true, false})
    {
        SCOPED_TRACE(privateFirst);
        // Each round needs its own id, since a server already listed would keep the entry of the
        // round before.
        TServerInfo server = ListedServer(privateFirst ? 1 : 2);
        server.privateEndpoint = privateEndpoint;
        server.publicEndpoint = publicEndpoint;
        ASSERT_EQ(Deliver(PageBytes({server})), 0);
        const TNetAddress first = privateFirst ? privateEndpoint : publicEndpoint;
        const TNetAddress second = privateFirst ? publicEndpoint : privateEndpoint;
        ASSERT_EQ(Deliver(PongBytes(server.serverId, 900), first), 0);
        EXPECT_EQ(EntryOf(server.serverId).answeredOnPrivateEndpoint, privateFirst ? 1 : 0);
        // The later pong brings the ping down from 900. When the private endpoint answered first,
        // this public one must not clear the mark.
        ASSERT_EQ(Deliver(PongBytes(server.serverId, 50), second), 0);
        const TServerListEntry entry = EntryOf(server.serverId);
        EXPECT_EQ(entry.answeredOnPrivateEndpoint, 1);
        EXPECT_EQ(entry.state, TServerListEntry::StateAnswered);
        // Only a range can be checked, because the time taken to handle the pong is added to the
        // 50 ms.
        EXPECT_GE(entry.ping, 50);
        EXPECT_LT(entry.ping, 900);
    }
}

TEST_F(TServerBrowserClientListTest, HolePunchResultsMoveTheEntryAndPunchesAreNoted)
{
    ASSERT_EQ(Deliver(PageBytes({ListedServer(1), ListedServer(2)})), 0);
    // The fields are server id and result. Zero moves the entry on to hole punching, while the 3
    // sent for server 2 fails it.
    EXPECT_EQ(Deliver(MasterBytes(TMsgServerRequestHolePunchResult{1, 0})), 0);
    EXPECT_EQ(EntryOf(1).state, TServerListEntry::StateHolePunched);
    EXPECT_EQ(Deliver(MasterBytes(TMsgServerRequestHolePunchResult{2, 3})), 1);
    EXPECT_EQ(EntryOf(2).state, TServerListEntry::StateFailed);
    EXPECT_EQ(Deliver(MasterBytes(TMsgServerRequestHolePunchResult{9, 0})), 1);
    // A punch comes from the game server, so it is accepted from an endpoint other than the
    // master's, and even for an entry that has already failed.
    EXPECT_EQ(Deliver(MasterBytes(TMsgGameHolePunch{2}), TNetAddress{0x7F000001u, 7000, 0}), 0);
    EXPECT_EQ(EntryOf(2).holePunchArrived, 1);
    EXPECT_EQ(Deliver(MasterBytes(TMsgGameHolePunch{9})), 1);
}

// Only the master endpoint is believed for pages, page counts and hole-punch
// results.
TEST_F(TServerBrowserClientListTest, MasterResultsFromAnotherEndpointAreIgnored)
{
    // Only the port differs, which shows that the whole endpoint is compared and not just the
    // address.
    const TNetAddress stranger{ListMaster.address, static_cast<uint16_t>(ListMaster.port + 1), 0};
    EXPECT_EQ(Deliver(PageBytes({ListedServer(1)}), stranger), 1);
    EXPECT_EQ(client->GetSetCount(), 0);
    EXPECT_EQ(Deliver(MasterBytes(TMsgServerGetPageCountResult{7, 3}), stranger), 1);
    EXPECT_EQ(client->listId, 0u);
    ASSERT_EQ(Deliver(PageBytes({ListedServer(1)})), 0);
    EXPECT_EQ(Deliver(MasterBytes(TMsgServerRequestHolePunchResult{1, 0}), stranger), 1);
    EXPECT_EQ(EntryOf(1).state, TServerListEntry::StateNew);
    EXPECT_EQ(LogLinesHolding("TServerBrowserClient::_FromMaster(): warning: TMsgServerGetPageResult from "
                              "127.0.0.1:4001 is not the master server's: ignored")
                  .size(),
              1u);
}

TEST_F(TServerBrowserClientListTest, TheSetStopsAt4096ServersAndEndsThePages)
{
    // A high page count makes the later zero show that the full set ended the paging.
    client->pageCount = 1000;
    for (int page = 0; page < 6; ++page)
    {
        std::vector<TServerInfo> servers;
        for (int i = 0; i < 700; ++i)
            servers.push_back(ListedServer(static_cast<uint32_t>(page * 700 + i + 1)));
        ASSERT_EQ(Deliver(PageBytes(servers)), 0);
    }
    EXPECT_EQ(client->GetSetCount(), TServerBrowserClient::MaxServers);
    EXPECT_EQ(client->pageCount, 0);
    EXPECT_EQ(client->listId, 0u);
    EXPECT_EQ(LogLinesHolding("TServerBrowserClient::OnServerGetPageResult(): The server list holds 4096 servers: "
                              "the rest is not read.")
                  .size(),
              1u);
}

} // namespace
