// The join-server screen: its lists, its grid's header and cells, and
// joining a LAN game or an Internet one.
#include "MultiPlayerScreensFixture.h"

// The game servers of the browser's tests: registrations with the master
// on bare sockets that answer pings.
#include "../../network/BrowserFixture.h"

#include "WaitUntil.h"
#include "game/frontend/ServerGridCell.h"

#include <gtest/gtest.h>

#include <functional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A UDP port held for the life of the object.
class TTakenPort
{
public:
    TTakenPort()
    {
        handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~TTakenPort() { close(handle); }
    TTakenPort(const TTakenPort&) = delete;
    TTakenPort& operator=(const TTakenPort&) = delete;

    int port = 0;

private:
    int handle = -1;
};

class JoinServerScreenTest : public MultiPlayerScreensTest
{
protected:
    // Registers the game with the master, lists it on the join screen,
    // joins it and runs the connect job to its end, then what the test
    // wants, then the screen's update once more.
    void ConnectThroughMaster(TTestGameServer& game, TServerListEntry* listed,
                              const std::function<void()>& beforeUpdate = nullptr)
    {
        game.Announce(u"Hot", 1, 4);
        ASSERT_TRUE(WaitUntil([&] {
            game.Service();
            return game.Registered();
        }));
        const auto serviced = [&] {
            game.Service();
            return GetServerBrowser().client.job.load() == nullptr;
        };
        OpenMultiPlayer("MultiPlayerJoinServer");
        ASSERT_TRUE(WaitUntil(serviced));
        Run(0.1f);
        ASSERT_EQ(ServerCount(), "1");
        ASSERT_EQ(GetServerBrowser().client.GetServer(0, listed), 0);
        SelectRow(0);
        ClickJoin();
        ASSERT_EQ(menu->joinServer.joinRequested, 1);
        ASSERT_TRUE(WaitUntil(serviced));
        ASSERT_EQ(GetServerBrowser().client.lastJobSucceeded.load(), 1);
        if (beforeUpdate)
            beforeUpdate();
        Run(0.1f);
    }
    void ClickJoin() { ClickButton(JoinButton()); }
    bool Logged(const std::string& text)
    {
        for (const std::string& line : console.lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    // The cursor at a point of the grid (y < 0 is the header band).
    void PointAtGrid(float x, float y)
    {
        // The cursor is in screen units, the items in the root's.
        ui->cursorPosition = TVector((Grid()->absolutePosition.x + x) / g_UIState.rootScaleX,
                                     (Grid()->absolutePosition.y + y) / g_UIState.rootScaleY, 0.0f, 1.0f);
    }
    float ColumnCentre(int column)
    {
        float left = 0.0f;
        for (int i = 0; i < column; ++i)
            left += Grid()->aColumnWidth[i];
        return left + Grid()->aColumnWidth[column] / 2.0f;
    }
    // A job of the browser run to its end, its clock moving on meanwhile.
    bool FinishBrowserJob()
    {
        return WaitUntil([&] {
            AdvanceBrowserClock(1.0f);
            return GetServerBrowser().client.job.load() == nullptr;
        });
    }
    static TServerInfo Listed(uint32_t id, const char16_t* name)
    {
        TServerInfo info{};
        info.serverId = id;
        // Nothing answers there.
        info.publicEndpoint = TNetAddress{0x7F000001u, 9, 0};
        info.privateEndpoint = TNetAddress{0x7F000001u, 9, 0};
        for (int i = 0; name[i] && i < 31; ++i)
            info.game.name[i] = name[i];
        info.game.playerCount = 1;
        info.game.maxPlayers = 4;
        return info;
    }
};

TEST_F(JoinServerScreenTest, AnEmptyListDisablesJoinAndJoinDoesNothing)
{
    OpenLanList({});
    EXPECT_EQ(ServerCount(), "0");
    EXPECT_EQ(Grid()->rowCount, 0);
    EXPECT_TRUE(JoinButton()->IsDisabled());
    const std::vector<std::string> before = OpenDialogs();
    menu->joinServer.OnJoinClick(JoinButton());
    EXPECT_EQ(OpenDialogs(), before);
    EXPECT_EQ(multi->client, nullptr);
}

TEST_F(JoinServerScreenTest, ASelectedRowBeyondAShrinkingListMovesToTheLastRow)
{
    OpenLanList({LanGame(u"One"), LanGame(u"Two"), LanGame(u"Three")});
    EXPECT_EQ(ServerCount(), "3");
    SelectRow(2);
    EXPECT_FALSE(JoinButton()->IsDisabled());
    GetServerBrowser().lanServers.SetCount(1);
    Run(0.1f);
    EXPECT_EQ(Grid()->selectedRow, 0);
    EXPECT_EQ(ServerCount(), "1");
}

// The LAN list is neither filtered nor sorted, and has no ping column.
TEST_F(JoinServerScreenTest, LanModeHasNoPingColumnNoFilterAndNoSorting)
{
    OpenLanList({LanGame(u"One")});
    JoinItem("Window")->SetSize(TVector(1000.0f, 700.0f, 0.0f, 1.0f));
    Run(0.1f);
    EXPECT_EQ(menu->joinServer.lanMode, 1);
    EXPECT_FALSE(JoinItem("Filter")->IsVisible());
    EXPECT_FALSE(JoinItem("FilterFrame")->IsVisible());
    GetServerBrowser().client.sortColumn = 3;
    PointAtGrid(ColumnCentre(1), -10.0f);
    EXPECT_EQ(menu->joinServer.OnServerGridHeaderClick(Screen("MultiPlayerJoinServer")), 1);
    EXPECT_EQ(GetServerBrowser().client.sortColumn.load(), 3);
    TServerInfo server{};
    ASSERT_TRUE(menu->joinServer.GetListedServer(0, &server));
    EXPECT_TRUE(GetServerCellText(server, 0, 5, 42, true).text.empty());
    // The mode stays for the next visit.
    menu->CloseDialog();
    Run(0.5f);
    ClickButton(menu->aMenu[TGameMenuManager::MultiPlayerMenu]->FindItem(TName("MultiPlayerJoinServer")));
    EXPECT_EQ(menu->joinServer.lanMode, 1);
}

TEST_F(JoinServerScreenTest, HeaderClicksSetTheBrowsersSortKey)
{
    OpenMultiPlayer("MultiPlayerJoinServer");
    ASSERT_EQ(menu->joinServer.lanMode, 0);
    // The window as large as its picture would make it.
    JoinItem("Window")->SetSize(TVector(1000.0f, 700.0f, 0.0f, 1.0f));
    Run(0.1f);
    ASSERT_GT(Grid()->aColumnWidth[1], 0.0f);
    EXPECT_TRUE(JoinItem("FilterFrame")->IsVisible());
    const int keys[] = {-1, 2, 1, 3, 4, 0};
    GetServerBrowser().client.sortColumn = 1;
    for (int column = 0; column < 6; ++column)
    {
        const int before = GetServerBrowser().client.sortColumn.load();
        PointAtGrid(ColumnCentre(column), -10.0f);
        EXPECT_EQ(menu->joinServer.OnServerGridHeaderClick(Screen("MultiPlayerJoinServer")), 0) << column;
        EXPECT_EQ(GetServerBrowser().client.sortColumn.load(), keys[column] < 0 ? before : keys[column]) << column;
    }
    // Below the header, or right of the last column, no sorting.
    GetServerBrowser().client.sortColumn = 4;
    PointAtGrid(ColumnCentre(1), 10.0f);
    EXPECT_EQ(menu->joinServer.OnServerGridHeaderClick(Screen("MultiPlayerJoinServer")), 1);
    PointAtGrid(Grid()->size.x + 5.0f, -10.0f);
    EXPECT_EQ(menu->joinServer.OnServerGridHeaderClick(Screen("MultiPlayerJoinServer")), 1);
    EXPECT_EQ(GetServerBrowser().client.sortColumn.load(), 4);
}

TEST_F(JoinServerScreenTest, CellsShowPositionNamePlayersPasswordLevelAndPing)
{
    TServerInfo server{};
    const char16_t name[] = u"Spruce Hill";
    for (int i = 0; name[i]; ++i)
        server.game.name[i] = name[i];
    server.game.playerCount = 2;
    server.game.maxPlayers = 4;
    server.game.flags = 0x40000000u | 7u;
    struct TCase
    {
        int column;
        int ping;
        bool lan;
        std::u16string text;
        const char* textId;
    };
    const TCase cases[] = {
        {0, 5, false, u"4", nullptr},       {1, 5, false, u"Spruce Hill", nullptr}, {2, 5, false, u"2/4", nullptr},
        {3, 5, false, u"", "MPYes"},        {4, 5, false, u"7.", "Level7Title"},   {5, 35, false, u"35", nullptr},
        {5, -1, false, u"", nullptr},       {5, 35, true, u"", nullptr},
    };
    for (const TCase& c : cases)
    {
        const TServerCellText cell = GetServerCellText(server, 3, c.column, c.ping, c.lan);
        EXPECT_EQ(cell.text, c.text) << c.column;
        EXPECT_EQ(cell.textId, c.textId ? TName(c.textId) : TName()) << c.column;
    }
    server.game.flags = 2u;
    EXPECT_EQ(GetServerCellText(server, 0, 3, 0, false).textId, TName("MPNo"));
}

// Choosing the same password server again keeps the typed password;
// another server empties the box.
TEST_F(JoinServerScreenTest, APasswordServerAsksForThePasswordAndKeepsItForTheSameServer)
{
    NetworkVariables::gamePortServer.SetInt(9);
    OpenLanList({LanGame(u"Locked", TBroadcastAnswer::FlagPassword), LanGame(u"Other", TBroadcastAnswer::FlagPassword)});
    SelectRow(0);
    ClickJoin();
    ASSERT_EQ(OpenDialogs().back(), "JoinServerPassword");
    auto* input = static_cast<TUIEdit*>(Item("JoinServerPassword")->FindItem(TName("InputBox")));
    Type(input, "birch");
    PressCaption("JoinServerPassword", "Cancel");
    Run(0.5f);
    EXPECT_EQ(OpenDialogs().back(), "MultiPlayerJoinServer");

    ClickJoin();
    Run(0.2f);
    EXPECT_EQ(EditText(input), u"birch");
    PressCaption("JoinServerPassword", "Cancel");
    Run(0.5f);

    SelectRow(1);
    ClickJoin();
    Run(0.2f);
    EXPECT_EQ(EditText(input), u"");
    Type(input, "larch");
    PressCaption("JoinServerPassword", "OK");
    EXPECT_EQ(menu->GetDialogDepth(), 0);
    EXPECT_EQ(multi->passwordHash, NetPasswordHash(u"larch"));
    EXPECT_TRUE(Logged("multiplayer joining server 127.0.0.2:9"));
}

TEST_F(JoinServerScreenTest, ALanJoinConnectsToThePrivateAddressAtTheGamePorts)
{
    NetworkVariables::gamePortServer.SetInt(9);
    OpenLanList({LanGame(u"One"), LanGame(u"Two")});
    SelectRow(1);
    ClickJoin();
    EXPECT_TRUE(Logged("multiplayer joining server 127.0.0.2:9 (from localhost:0)"));
    ASSERT_NE(multi->client, nullptr);
    EXPECT_EQ(menu->GetDialogDepth(), 0);
}

// The local port is taken: the connect fails and the list stays.
TEST_F(JoinServerScreenTest, AFailedLanJoinShowsTheErrorOverTheList)
{
    TTakenPort taken;
    NetworkVariables::gamePortClient.SetInt(taken.port);
    NetworkVariables::gamePortServer.SetInt(9);
    OpenLanList({LanGame(u"One")});
    SelectRow(0);
    ClickJoin();
    EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{"MultiPlayer", "MultiPlayerJoinServer", "JoinServerError"}));
    PressCaption("JoinServerError", "TooBad");
    Run(0.5f);
    EXPECT_TRUE(Visible("MultiPlayerJoinServer"));
}

// The master lists servers that never answer: the connect job gives up
// and the join ends with the error.
TEST_F(JoinServerScreenTest, AnInternetJoinWhoseConnectJobFailsShowsTheError)
{
    master.Script([](TMasterServer& m) { m.listed = {Listed(0x51, u"Alder"), Listed(0x52, u"Beech")}; });
    OpenMultiPlayer("MultiPlayerJoinServer");
    ASSERT_TRUE(FinishBrowserJob());
    Run(0.1f);
    EXPECT_EQ(ServerCount(), "2");
    SelectRow(1);
    ClickJoin();
    EXPECT_EQ(menu->joinServer.joinRequested, 1);
    EXPECT_EQ(OpenDialogs().back(), "JoinServer");
    ASSERT_TRUE(FinishBrowserJob());
    ASSERT_EQ(GetServerBrowser().client.lastJobSucceeded.load(), 0);
    Run(0.1f);
    EXPECT_EQ(menu->joinServer.joinRequested, 0);
    EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{"MultiPlayer", "MultiPlayerJoinServer", "JoinServerError"}));
    EXPECT_EQ(multi->client, nullptr);
}

TEST_F(JoinServerScreenTest, CancellingAnInternetJoinStopsTheJobAndClearsTheRequest)
{
    master.Script([](TMasterServer& m) { m.listed = {Listed(0x61, u"Cedar")}; });
    OpenMultiPlayer("MultiPlayerJoinServer");
    ASSERT_TRUE(FinishBrowserJob());
    Run(0.1f);
    SelectRow(0);
    ClickJoin();
    ASSERT_EQ(OpenDialogs().back(), "JoinServer");
    PressCaption("JoinServer", "Cancel");
    EXPECT_TRUE(WaitUntil([] { return GetServerBrowser().client.job.load() == nullptr; }));
    EXPECT_EQ(menu->joinServer.joinRequested, 0);
    EXPECT_EQ(menu->joinServer.joinTarget, 0u);
    Run(0.1f);
    EXPECT_EQ(OpenDialogs().back(), "MultiPlayerJoinServer");
}

// A game registered with the master answers the connect job's ping.
TEST_F(JoinServerScreenTest, AnInternetJoinWhoseServerAnswersJoinsIt)
{
    TTestGameServer game(&BrowserClock);
    TServerListEntry listed;
    ASSERT_NO_FATAL_FAILURE(ConnectThroughMaster(game, &listed));
    EXPECT_EQ(menu->joinServer.joinRequested, 0);
    EXPECT_EQ(menu->GetDialogDepth(), 0);
    char line[160];
    snprintf(line, sizeof(line),
             "TGameMenuManager::OnMultiPlayerJoinUpdate(): Connection is hot, joining game %X @ 127.0.0.1 : %d",
             listed.server.serverId, game.port);
    EXPECT_EQ(LogLinesHolding(line).size(), 1u) << line;
    EXPECT_TRUE(Logged("multiplayer joining server 127.0.0.1:" + std::to_string(game.port)));
    EXPECT_NE(multi->client, nullptr);
}

// The game answered, but the local game port is taken by then: the join is
// refused and the list stays under the error.
TEST_F(JoinServerScreenTest, AnInternetJoinRefusedLocallyShowsTheError)
{
    TTestGameServer game(&BrowserClock);
    TTakenPort taken;
    TServerListEntry listed;
    // The browser's own socket is on that port while its jobs run.
    ASSERT_NO_FATAL_FAILURE(
        ConnectThroughMaster(game, &listed, [&] { NetworkVariables::gamePortClient.SetInt(taken.port); }));
    EXPECT_EQ(menu->joinServer.joinRequested, 0);
    EXPECT_EQ(OpenDialogs(), (std::vector<std::string>{"MultiPlayer", "MultiPlayerJoinServer", "JoinServerError"}));
}

} // namespace
