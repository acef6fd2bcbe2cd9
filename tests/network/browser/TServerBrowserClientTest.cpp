// The browsing client's jobs against the master-server fixture and game
// servers in the test process, on loopback.
#include "network/BrowserFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>

namespace {

// Each test starts a real job on the client's thread, waits for it, and then compares the client's
// list and result with what the master received and what was logged. The job and the test run side
// by side, so a state reached in the middle of a job has to be waited for.
class TServerBrowserClientTest : public BrowserTest
{
protected:
    // The server identifiers the master was asked to punch for.
    std::set<uint32_t> PunchRequested() const
    {
        // The master's record grows through the whole test, so after a second refresh the set also
        // holds ids asked for in the first. Repeated requests for one server count once.
        std::set<uint32_t> ids;
        for (const TMasterDatagram& datagram : master.ReceivedOf<TMsgClientRequestHolePunch>())
            ids.insert(datagram.Payload<TMsgClientRequestHolePunch>().serverId);
        return ids;
    }
    // Servers the master lists whose hole punches it refuses at once.
    void ListRefused(int count)
    {
        std::vector<TServerInfo> servers;
        for (int i = 0; i < count; ++i)
            servers.push_back(ListedServer(static_cast<uint32_t>(0x500 + i)));
        // The lambda refers to the local vector, so it must run before this helper returns. The
        // nonzero punch result lets each server fail without waiting for an answer that would not
        // come.
        master.Script([&](TMasterServer& m) {
            m.listed = servers;
            m.listedPunchResult = 1;
        });
    }
    // The position of the last log line holding the text; -1 when none.
    long LastLinePosition(const std::string& part) const
    {
        // Offsets into the whole log text let two lines be compared for order: the greater offset
        // was written later.
        const std::string text = LogText();
        const size_t at = text.rfind(part);
        return at == std::string::npos ? -1 : static_cast<long>(at);
    }
    // Refreshes the one listed server that no game server answers for, then
    // starts connecting to it.
    void ConnectToSilentServer()
    {
        List({ListedServer(0x700, u"Silent")});
        client->RefreshServerList();
        // The refresh must be over before connecting, because the connect call takes an index into
        // the finished list. A failing ASSERT leaves only this helper, and the calling test goes
        // on.
        ASSERT_TRUE(FinishJob(0.5f));
        ASSERT_EQ(client->ConnectToServer(0), 0);
    }
    int ConnectState()
    {
        // The -1 says that no server is being connected to, apart from any state an entry can
        // have.
        TServerListEntry entry;
        return client->GetConnectServer(&entry) == 0 ? entry.state : -1;
    }
};

TEST_F(TServerBrowserClientTest, ARefreshOverThreePagesListsAndPingsEveryServer)
{
    // Fifteen games at five to a page make the three page requests checked below.
    master.Script([](TMasterServer& m) { m.pageSize = 5; });
    ASSERT_TRUE(HostGames(15));
    ASSERT_TRUE(Refresh());
    EXPECT_EQ(client->lastJobSucceeded.load(), 1);
    EXPECT_EQ(master.ReceivedOf<TMsgClientGetPage>().size(), 3u);
    const std::vector<TServerListEntry> entries = Entries();
    ASSERT_EQ(entries.size(), 15u);
    for (const TServerListEntry& entry : entries)
    {
        SCOPED_TRACE(NameOf(entry));
        // The hosted games list one loopback endpoint as both public and private, so each answer
        // also counts as one on the private endpoint.
        EXPECT_EQ(entry.state, TServerListEntry::StateAnswered);
        EXPECT_GE(entry.ping, 0);
        EXPECT_EQ(entry.answeredOnPrivateEndpoint, 1);
    }
    EXPECT_EQ(LogLinesHolding("TServerBrowserClient::_UpdatePings(): Pings updated.").size(), 1u);
}

TEST_F(TServerBrowserClientTest, AnEmptyMasterListFailsTheRefreshAndSaysSoOnlyForALaterRepeat)
{
    const std::string line = "TServerBrowserClient::_RefreshServerList(): Server didn't send a server list.";
    // The waits add up: the refreshes run at about 0, 10 and 35 s. Each fails and leaves the list
    // empty, but only the last writes the line.
    for (const float wait : {0.0f, 10.0f, 25.0f})
    {
        Advance(wait);
        ASSERT_TRUE(Refresh());
        EXPECT_EQ(client->lastJobSucceeded.load(), 0);
        EXPECT_EQ(client->GetServerCount(), 0);
    }
    // The first two fell within 30 s of the first; the third did not.
    EXPECT_EQ(LogLinesHolding(line).size(), 1u);
    // With no pages announced, the job ends before asking for one.
    EXPECT_TRUE(master.ReceivedOf<TMsgClientGetPage>().empty());
}

TEST_F(TServerBrowserClientTest, APageThatEndsTheListStopsThePagesAndTheServersSoFarArePinged)
{
    struct TCase
    {
        const char* name;
        void (*edit)(TMsgServerGetPageResult&, std::vector<uint8_t>&);
        int servers;
    };
    // The master sends four servers to a page, so ten make pages of 4, 4 and 2. An empty second
    // page leaves the first four. A second page with index 3, past the last index 2, still has its
    // four records taken, which makes eight, but the third page is not asked for.
    const TCase cases[] = {
        {"no records",
         [](TMsgServerGetPageResult& page, std::vector<uint8_t>& tail) {
             page.recordCount = 0;
             tail.clear();
         },
         4},
        {"index past the count", [](TMsgServerGetPageResult& page, std::vector<uint8_t>&) { page.pageIndex = 3; }, 8},
    };
    ListRefused(10);
    for (const TCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The master numbers page requests over the whole test, so each case counts from where the
        // one before it stopped.
        const size_t before = master.ReceivedOf<TMsgClientGetPage>().size();
        master.Script([&](TMasterServer& m) {
            const int first = static_cast<int>(before);
            // The hook runs later, when requests arrive, so it holds copies of the offset and the
            // edit and no references to this loop's locals. Returning false lets the page go out
            // as edited.
            m.editPage = [first, edit = test.edit](int request, TMsgServerGetPageResult& page,
                                                   std::vector<uint8_t>& tail) {
                if (request == first + 1)
                    edit(page, tail);
                return false;
            };
        });
        ASSERT_TRUE(Refresh());
        EXPECT_EQ(master.ReceivedOf<TMsgClientGetPage>().size() - before, 2u);
        ASSERT_EQ(client->GetServerCount(), test.servers);
        std::set<uint32_t> listed;
        for (const TServerListEntry& entry : Entries())
        {
            listed.insert(entry.server.serverId);
            // A refused punch does not drop the server from the list; it is tried until its
            // retries are used up.
            EXPECT_EQ(entry.retries, TServerBrowserClient::MaxRetries);
        }
        const std::set<uint32_t> punched = PunchRequested();
        // This is a subset test and not equality, because the requests of the earlier case are
        // still in the master's record. std::includes needs both ranges sorted, which a set
        // provides.
        EXPECT_TRUE(std::includes(punched.begin(), punched.end(), listed.begin(), listed.end()));
    }
}

TEST_F(TServerBrowserClientTest, TheEleventhFailedPageAnswerGivesUpHoweverTheFailuresSpread)
{
    struct TCase
    {
        const char* name;
        std::set<int> failing; // page request numbers answered wrongly
        int servers;
        size_t requests;
    };
    // The numbers count requests within one refresh. With ten failures, requests 4, 8 and 12
    // succeed: 10 + 3 = 13 requests and three pages of four. With eleven, only 4 and 9 succeed: 11
    // + 2 = 13 requests and eight servers. No page fails more than four times, so the limit is on
    // the sum over all pages and a good page does not reset it.
    const TCase cases[] = {
        // 4 + 3 + 3 failures: every page comes.
        {"ten", {0, 1, 2, 3, 5, 6, 7, 9, 10, 11}, 12, 13},
        // 4 + 4 + 3: the third page is given up.
        {"eleven", {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12}, 8, 13},
    };
    // Twelve servers fill exactly three pages of four.
    ListRefused(12);
    for (const TCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        const size_t before = master.ReceivedOf<TMsgClientGetPage>().size();
        master.Script([&](TMasterServer& m) {
            m.editPage = [first = static_cast<int>(before), failing = test.failing](
                             int request, TMsgServerGetPageResult&, std::vector<uint8_t>&) {
                return failing.count(request - first) != 0;
            };
        });
        ASSERT_TRUE(Refresh());
        EXPECT_EQ(master.ReceivedOf<TMsgClientGetPage>().size() - before, test.requests);
        EXPECT_EQ(client->GetServerCount(), test.servers);
        // Giving up a page is no failure of the job: the servers from the earlier pages are kept.
        EXPECT_EQ(client->lastJobSucceeded.load(), 1);
    }
}

TEST_F(TServerBrowserClientTest, TheConnectJobReachesAnAnsweringServer)
{
    ASSERT_TRUE(HostGames(1));
    ASSERT_TRUE(Refresh());
    ASSERT_EQ(client->ConnectToServer(0), 0);
    ASSERT_TRUE(FinishJob());
    EXPECT_EQ(client->lastJobSucceeded.load(), 1);
    TServerListEntry entry;
    ASSERT_EQ(client->GetConnectServer(&entry), 0);
    EXPECT_EQ(entry.state, TServerListEntry::StateAnswered);
    // The first ping was answered, so no retry was counted.
    EXPECT_EQ(entry.retries, 0);
    const std::string endpoint = "127.0.0.1:" + std::to_string(gameServers[0]->port);
    const std::string both = endpoint + " [" + endpoint + "]";
    EXPECT_EQ(LogLinesHolding("TServerBrowserClient::_ConnectToServer(): Connecting to game server " + both + ".")
                  .size(),
              1u);
    EXPECT_EQ(
        LogLinesHolding("TServerBrowserClient::_ConnectToServer(): Connection to game server (" + both + ") succeeded.")
            .size(),
        1u);
    // The list has one server, so index 1 is refused. The refusal also drops the earlier target,
    // and GetConnectServer then has nothing to return.
    EXPECT_EQ(client->ConnectToServer(1), 1);
    EXPECT_EQ(client->GetConnectServer(&entry), 1);
}

TEST_F(TServerBrowserClientTest, TheConnectJobGivesUpOnASilentServerAfterSixAttempts)
{
    ConnectToSilentServer();
    ASSERT_TRUE(FinishJob(0.5f));
    EXPECT_EQ(client->lastJobSucceeded.load(), 0);
    EXPECT_EQ(ConnectState(), TServerListEntry::StateFailed);
    const std::string server = "(127.0.0.1:9 [127.0.0.1:9])";
    std::vector<std::string> retries;
    // Everything before "Game server" is cut off so that the lines can be compared as plain text,
    // in the order they were written.
    for (const std::string& line : LogLinesAt(90, "TServerBrowserClient::_ConnectToServer(): error: Game server "))
        retries.push_back(line.substr(line.find("Game server")));
    std::vector<std::string> expected;
    // Five retries follow the first attempt, which makes six; the closing failure line is written
    // once, after the last of them.
    for (int retry = 1; retry <= 5; ++retry)
        expected.push_back("Game server " + server + " not responding. Retry: " + std::to_string(retry) + "\" );");
    EXPECT_EQ(retries, expected);
    EXPECT_EQ(LogLinesAt(90, "TServerBrowserClient::_ConnectToServer(): error: Connection to game server " + server +
                                 " failed.")
                  .size(),
              1u);
}

TEST_F(TServerBrowserClientTest, ATakenClientPortFailsTheJobs)
{
    List({ListedServer(0x700, u"Silent")});
    master.Script([](TMasterServer& m) { m.listedPunchResult = 1; });
    // This refresh runs while the client port is still free, because connecting needs a listed
    // server.
    ASSERT_TRUE(Refresh());
    // The sender takes a port on all interfaces, and the client is then told to use that same
    // port. It has to stay in scope to the end, or the port would be free again for the second
    // job.
    TUdpSender holder(INADDR_ANY);
    NetworkVariables::gamePortClient.SetInt(holder.Port());
    ASSERT_EQ(client->ConnectToServer(0), 0);
    ASSERT_TRUE(FinishJob());
    EXPECT_EQ(client->lastJobSucceeded.load(), 0);
    EXPECT_EQ(ConnectState(), TServerListEntry::StateFailed);
    EXPECT_EQ(LogLinesAt(90, "TServerBrowserClient::_ConnectToServer(): error: Unable to open UDP port " +
                                 std::to_string(holder.Port()) +
                                 " to connect to game server (127.0.0.1:9 [127.0.0.1:9]).")
                  .size(),
              1u);
    // A refresh needs the client port too and fails before it sends anything, so the master's
    // count must not move.
    const size_t requests = master.Received().size();
    ASSERT_TRUE(Refresh());
    EXPECT_EQ(client->lastJobSucceeded.load(), 0);
    EXPECT_EQ(master.Received().size(), requests);
}

TEST_F(TServerBrowserClientTest, TerminateEndsAJobBetweenSteps)
{
    ConnectToSilentServer();
    // Waiting for the ping puts the job in the middle of an attempt, so Terminate meets it while
    // it is running.
    ASSERT_TRUE(WaitUntil([&] { return ConnectState() == TServerListEntry::StatePingSent; }));
    // Terminate asks the job to end; FinishJob then waits until it has.
    EXPECT_EQ(client->Terminate(), 0);
    ASSERT_TRUE(FinishJob());
    EXPECT_EQ(client->lastJobSucceeded.load(), 0);
    // Being stopped is not the same as failing: the entry keeps the state it had, and no failure
    // line is written.
    EXPECT_EQ(ConnectState(), TServerListEntry::StatePingSent);
    EXPECT_TRUE(LogLinesHolding("failed.").empty());
}

TEST_F(TServerBrowserClientTest, ANewRefreshStopsTheRunningJobFirst)
{
    ConnectToSilentServer();
    ASSERT_TRUE(WaitUntil([&] { return ConnectState() == TServerListEntry::StatePingSent; }));
    // The call stops the connect job before it starts its own, so both log lines are there when it
    // returns.
    client->RefreshServerList();
    const long stopped = LastLinePosition("TThread::__Stopped(): thread 'connect to server'");
    const long started = LastLinePosition("TWinThread::Start(): thread 'refresh server list'");
    ASSERT_GE(stopped, 0);
    EXPECT_GT(started, stopped);
    // Starting a refresh also clears the connect target.
    EXPECT_EQ(ConnectState(), -1);
    ASSERT_TRUE(FinishJob(0.5f));
    EXPECT_EQ(client->GetServerCount(), 1);
}

TEST_F(TServerBrowserClientTest, DestroyingTheClientStopsItsJobAndWaits)
{
    ConnectToSilentServer();
    ASSERT_TRUE(WaitUntil([&] { return ConnectState() == TServerListEntry::StatePingSent; }));
    // The job works on the client, so the destructor has to wait for the thread to end. The line
    // must therefore be in the log as soon as reset returns; after that only the log can be
    // checked, since the client is gone.
    client.reset();
    EXPECT_EQ(LogLinesHolding("TThread::__Stopped(): thread 'connect to server'").size(), 1u);
}

TEST_F(TServerBrowserClientTest, AMasterThatCannotBeResolvedFailsTheJob)
{
    NetworkVariables::masterAddress.SetName(TName(""));
    ASSERT_TRUE(Refresh());
    EXPECT_EQ(client->lastJobSucceeded.load(), 0);
    EXPECT_EQ(LogLinesAt(90, "TServerBrowserClient::OnThread(): error: Unable to resolve master server address: :" +
                                 std::to_string(master.ClientPort()))
                  .size(),
              1u);
    // Resolving comes before the first request, so the master hears nothing.
    EXPECT_TRUE(master.Received().empty());
}

TEST_F(TServerBrowserClientTest, AnswersFromAnotherPortFailTheRefresh)
{
    ASSERT_TRUE(HostGames(1));
    // The address is right and only the port differs. The page count is ignored like any
    // stranger's, and without it the refresh has no list to read.
    master.Script([](TMasterServer& m) { m.fromOtherPort = true; });
    ASSERT_TRUE(Refresh());
    EXPECT_EQ(client->lastJobSucceeded.load(), 0);
    EXPECT_EQ(client->GetServerCount(), 0);
    EXPECT_EQ(LogLinesHolding("warning: TMsgServerGetPageCountResult from 127.0.0.1:" +
                              std::to_string(master.OtherPort()) + " is not the master server's: ignored")
                  .size(),
              1u);
}

// A master that tells of 2^31 pages, each full of records past its bytes
// with unterminated names: the set stops at its bound, and the job ends.
TEST_F(TServerBrowserClientTest, AHostileListingKeepsTheSetBounded)
{
    master.Script([](TMasterServer& m) {
        m.pageCountAnswer = INT32_MAX;
        m.listedPunchResult = 1;
        m.editPage = [](int request, TMsgServerGetPageResult& page, std::vector<uint8_t>& tail) {
            tail.clear();
            for (int i = 0; i < 700; ++i)
            {
                TServerInfo info{};
                // Requests count from 0, so the ids do not repeat from page to page and each
                // record can take a new place in the set.
                info.serverId = static_cast<uint32_t>(request * 700 + i + 1);
                std::fill(std::begin(info.game.name), std::end(info.game.name), u'h');
                if (i == 0)
                    page.first = info;
                else
                    tail.insert(tail.end(), reinterpret_cast<const uint8_t*>(&info),
                                reinterpret_cast<const uint8_t*>(&info) + sizeof(info));
            }
            // The count claims a hundred times the 700 records that are sent; only those that
            // arrived may be read.
            page.recordCount = 70000;
            return false;
        };
    });
    client->RefreshServerList();
    // Once the set is full the paging is over, but 4096 servers are still to be pinged. The test
    // ends the job here so as not to wait for that.
    ASSERT_TRUE(WaitUntil([&] { return client->GetSetCount() == TServerBrowserClient::MaxServers; }));
    client->Terminate();
    ASSERT_TRUE(FinishJob());
    EXPECT_EQ(client->GetServerCount(), TServerBrowserClient::MaxServers);
    // Five pages bring 3500 servers and the sixth reaches 4096, so no seventh page is requested
    // whatever the announced count.
    EXPECT_EQ(master.ReceivedOf<TMsgClientGetPage>().size(), 6u);
    TServerListEntry entry;
    ASSERT_EQ(client->GetServer(0, &entry), 0);
    EXPECT_EQ(NameOf(entry), std::string(31, 'h'));
}

} // namespace
