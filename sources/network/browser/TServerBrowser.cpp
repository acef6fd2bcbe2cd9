/*
 * Turns LAN discovery answers into server list records. FindLanServers empties the list, installs
 * lanMethods as the client callback and sends one query. Each answer then reaches OnServerFound
 * through TLanMethods, is checked for the game key and for room in the list, and is appended to
 * lanServers.
 */
#include "network/browser/TServerBrowser.h"

#include "core/system/TSystemLog.h"
#include "network/transport/NetworkVariables.h"
#include "network/browser/TBroadcastAnswer.h"
#include "network/transport/TNetworkManager.h"

#include <cstdio>

namespace {

constexpr const char* FoundPrefix = "TServerBrowser::OnServerFound(): ";

} // namespace

TServerBrowser& GetServerBrowser()
{
    static TServerBrowser browser;
    return browser;
}

void TServerBrowser::TLanMethods::OnAnswer(const char* address, const char*, const TBroadcastAnswer* datagram)
{
    owner->OnServerFound(address, datagram);
}

TServerBrowser::TServerBrowser() = default;

TServerBrowser::~TServerBrowser()
{
    // Taken back only while it is still this browser's, since FindLanServers is not the only
    // possible user of the slot. Left in place, it would point into a destroyed object.
    if (g_NetworkManager && g_NetworkManager->broadcast.clientCallbacks == &lanMethods)
        g_NetworkManager->broadcast.clientCallbacks = nullptr;
}

void TServerBrowser::FindLanServers()
{
    lanServers.Clear();
    if (!g_NetworkManager)
        return;
    TNetworkBroadcast& broadcast = g_NetworkManager->broadcast;
    broadcast.clientCallbacks = &lanMethods;
    // Zeroed, so the query carries an empty name and only the key set below.
    TBroadcastAnswer query{};
    query.gameKey = TNetworkBroadcast::GameKey();
    broadcast.Broadcast(NetworkVariables::ReadPort("multiplayer_broadcast_port_server"),
                        NetworkVariables::ReadPort("multiplayer_broadcast_port_client"), query);
}

void TServerBrowser::OnServerFound(const char* address, const TBroadcastAnswer* answer)
{
    if (!answer)
        return;
    char sender[64];
    std::snprintf(sender, sizeof(sender), "%s", address ? address : "");
    // Without a clock the time stays 0, so each of the two log sites writes its first line and
    // then keeps quiet.
    const float now = clock ? clock() : 0.0f;
    if (answer->gameKey != TNetworkBroadcast::GameKey())
    {
        if (lanStrangerClock.Ready(now))
            LOG_PRINT(FoundPrefix, "The answer from %s is not one of this game's: ignored.", sender);
        return;
    }
    if (lanServers.Count() >= MaxLanServers)
    {
        if (lanFullClock.Ready(now))
            LOG_PRINT(FoundPrefix, "The LAN list holds %d servers: the answer from %s is dropped.", MaxLanServers,
                      sender);
        return;
    }
    char port[16];
    std::snprintf(port, sizeof(port), "%d", NetworkVariables::ReadPort("multiplayer_game_port_server"));
    TNetAddress endpoint{};
    // An address that cannot be resolved leaves zeroed endpoints, but the game is still listed.
    if (TSocket::ResolveAddress(port, &endpoint, sender) != 0)
        endpoint = TNetAddress{};
    TServerInfo server{};
    server.serverId = 0;
    server.publicEndpoint = endpoint;
    server.privateEndpoint = endpoint;
    char16_t name[TServerBrowserClient::NameUnits] = {};
    answer->serverName.Get(name);
    for (int i = 0; i < TServerBrowserClient::NameUnits; ++i)
        server.game.name[i] = name[i];
    server.game.playerCount = answer->players;
    server.game.maxPlayers = answer->maxPlayers;
    const uint32_t password =
        answer->serverFlags & TBroadcastAnswer::FlagPassword ? TServerBrowserClient::PasswordFlag : 0u;
    // The mask keeps the level in its own bits: a level of -1 becomes 0x3FFFFFFF and cannot spill
    // into the flags above.
    server.game.flags = password | (static_cast<uint32_t>(answer->level) & TServerBrowserClient::LevelMask);
    lanServers.Add(server);
}
