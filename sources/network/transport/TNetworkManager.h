#pragma once
// TNetworkManager: the transport of the multiplayer game, the manager
// "Network". It brings ENet up, hands out server and client records from two
// pools of four, and services every open host once per frame on the main
// thread, turning ENet's events into calls on the records' callbacks. It
// knows nothing of the game: the multiplayer manager opens the hosts,
// installs the callbacks and sends through them. It also owns the LAN
// discovery sockets, serviced after the hosts.
//
// Records are handed out in order and never returned. A callback may end
// its own host; an UpdateManager called from inside a callback services
// nothing.
//
// While the main thread is busy for long (a level's load), KeepAlive keeps
// the connections: ENet acknowledges, pings and resends, but what happens
// (connections, departures, packets) waits for the next UpdateManager, so
// no callback runs in the middle of the busy work.

#include "engine/system/managers/TManager.h"
#include "network/browser/TNetworkBroadcast.h"
#include "network/transport/TNetworkClient.h"
#include "network/transport/TNetworkServer.h"

#include <cstdint>

class TNetworkManager : public TManager
{
public:
    static constexpr int PoolSize = 4;

    TNetworkManager();
    ~TNetworkManager() override;

    // Brings ENet up with the tracked allocator; 0 whatever ENet answers.
    int InitializeManager() override;
    void FinalizeManager() override;
    // Services every open host, then the LAN discovery sockets (the
    // querier's, then the host's); dt is not used.
    void UpdateManager(float dt) override;
    // Services every open host without taking its events; from inside a
    // callback it does nothing.
    void KeepAlive();

    // The next record of the pool, without host, filter and peers; taking a
    // fifth is fatal.
    TNetworkServer* AddServer();
    TNetworkClient* AddClient();

    int32_t serverCount = 0;
    TNetworkServer servers[PoolSize];
    int32_t clientCount = 0;
    TNetworkClient clients[PoolSize];
    TNetworkBroadcast broadcast;

private:
    void _ServiceServer(TNetworkServer& server);
    void _ServiceClient(TNetworkClient& client);

    bool servicing = false;
};

extern TNetworkManager* g_NetworkManager;
