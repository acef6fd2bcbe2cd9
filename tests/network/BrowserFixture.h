#pragma once
// The browsing client under test: the network fixture, the master-server
// fixture with the master variables pointed at it, a client of the test's
// own whose clock the test advances, and game servers in the test process,
// each a game-server registration on a bare host (a UDP socket on
// 127.0.0.1) that the test services: its datagrams go to the registration,
// then its update runs.
#include "MasterFixture.h"
#include "network/transport/NetworkVariables.h"
#include "network/browser/TServerBrowserClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TTestGameServer
{
public:
    explicit TTestGameServer(float (*clock)())
    {
        handle = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(handle, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        host.socket = handle;
        record.host = &host;
        game.clock = clock;
    }
    ~TTestGameServer()
    {
        record.host = nullptr;
        close(handle);
    }
    TTestGameServer(const TTestGameServer&) = delete;
    TTestGameServer& operator=(const TTestGameServer&) = delete;

    // Announces a game with the name, players and server flags.
    void Announce(const std::u16string& name, uint16_t players, uint16_t maxPlayers, uint32_t flags = 0)
    {
        for (size_t i = 0; i < name.size() && i < 31; ++i)
            game.description.name[i] = name[i];
        game.description.playerCount = players;
        game.description.maxPlayers = maxPlayers;
        game.description.flags = flags;
        game.registrationWanted = 1;
    }
    // Takes every waiting datagram, then updates the registration.
    void Service()
    {
        uint8_t buffer[2048];
        sockaddr_in from{};
        socklen_t fromLength = sizeof(from);
        ssize_t length;
        while ((length = recvfrom(handle, buffer, sizeof(buffer), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                                  &fromLength)) >= 0)
        {
            const TNetAddress sender{ntohl(from.sin_addr.s_addr), ntohs(from.sin_port), 0};
            game.OnReceiveDatagram(&record, buffer, static_cast<uint32_t>(length), sender);
            fromLength = sizeof(from);
        }
        game.OnUpdate(&record);
    }
    bool Registered() const { return game.state == TServerBrowserGame::StateRegistered; }

    TServerBrowserGame game;
    uint16_t port = 0;

private:
    int handle = -1;
    ENetHost host{};
    TNetworkServer record;
};

class BrowserTest : public NetworkTest
{
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        s_Clock.store(100.0f);
        variables = std::make_unique<TMasterVariables>(master);
        clientPort.emplace({&NetworkVariables::gamePortClient});
        clientPort->SetAll(0);
        client = std::make_unique<TServerBrowserClient>();
        client->clock = &Clock;
    }
    void TearDown() override
    {
        client.reset();
        gameServers.clear();
        clientPort.reset();
        variables.reset();
        NetworkTest::TearDown();
    }

    static float Clock() { return s_Clock.load(); }
    static void Advance(float seconds) { s_Clock.store(s_Clock.load() + seconds); }

    // Game servers registered with the master, named "Game 1" and on.
    bool HostGames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            gameServers.push_back(std::make_unique<TTestGameServer>(&Clock));
            const std::string name = "Game " + std::to_string(gameServers.size());
            gameServers.back()->Announce(std::u16string(name.begin(), name.end()), 1, 8);
        }
        return WaitUntil([&] {
            ServiceGames();
            for (const auto& server : gameServers)
                if (!server->Registered())
                    return false;
            return true;
        });
    }
    void ServiceGames()
    {
        for (const auto& server : gameServers)
            server->Service();
    }
    // Services the game servers until the job has ended, the clock moving
    // on by the step each time.
    bool FinishJob(float clockStep = 0.0f)
    {
        return WaitUntil([&] {
            ServiceGames();
            Advance(clockStep);
            return client->job.load() == nullptr;
        });
    }
    bool Refresh()
    {
        client->RefreshServerList();
        return FinishJob();
    }
    // The list as the screens read it.
    std::vector<TServerListEntry> Entries()
    {
        std::vector<TServerListEntry> entries(static_cast<size_t>(client->GetServerCount()));
        for (size_t i = 0; i < entries.size(); ++i)
            EXPECT_EQ(client->GetServer(static_cast<int>(i), &entries[i]), 0);
        return entries;
    }
    static std::string NameOf(const TServerListEntry& entry)
    {
        std::string name;
        for (int i = 0; i < 32 && entry.server.game.name[i]; ++i)
            name += static_cast<char>(entry.server.game.name[i]);
        return name;
    }
    // A server the master lists without a game server behind it.
    static TServerInfo ListedServer(uint32_t id, const std::u16string& name = u"Listed", uint16_t players = 0,
                                    uint16_t maxPlayers = 8, uint32_t flags = 0)
    {
        TServerInfo info{};
        info.serverId = id;
        info.publicEndpoint = TNetAddress{0x7F000001u, 9, 0};
        info.privateEndpoint = TNetAddress{0x7F000001u, 9, 0};
        for (size_t i = 0; i < name.size() && i < 32; ++i)
            info.game.name[i] = name[i];
        info.game.playerCount = players;
        info.game.maxPlayers = maxPlayers;
        info.game.flags = flags;
        return info;
    }
    void List(const std::vector<TServerInfo>& servers)
    {
        master.Script([&](TMasterServer& m) { m.listed = servers; });
    }

    static inline std::atomic<float> s_Clock{100.0f};
    TMasterServer master;
    std::unique_ptr<TMasterVariables> variables;
    std::optional<SavedVariables> clientPort;
    std::unique_ptr<TServerBrowserClient> client;
    std::vector<std::unique_ptr<TTestGameServer>> gameServers;
};
