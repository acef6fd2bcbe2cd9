// Hosting, joining and leaving games, and the host's player slots.
#include "network/multiplayer/TMultiPlayerManager.h"

#include "core/system/SystemServices.h"
#include "core/system/TSystemLog.h"
#include "engine/system/commands/TCommandManager.h"
#include "network/browser/TBroadcastMsg.h"
#include "network/transport/TNetworkClient.h"
#include "network/transport/TNetworkConnectionFilter.h"
#include "network/transport/TNetworkManager.h"
#include "network/transport/TNetworkServer.h"
#include "network/sync/TSyncObject.h"
#include "network/transport/NetworkVariables.h"

#include <strings.h>

namespace {

TServerMsg s_ServerMsg;
TClientMsg s_ClientMsg;

} // namespace

void TMultiPlayerManager::_SetPassword(const char16_t* text)
{
    password.Set(text);
    passwordHash = NetPasswordHash(password.text);
}

int TMultiPlayerManager::CreateServer(const char16_t* newServerName, int maxPlayerCount, uint32_t newFlags,
                                      const char16_t* serverPassword, TNetworkConnectionFilter* filter)
{
    if (!server)
    {
        server = g_NetworkManager->AddServer();
        server->callbacks = &s_ServerMsg;
    }
    if (server->host)
        DestroyServer();
    serverName.Set(newServerName);
    _SetPassword(serverPassword);
    if (server->Open(NetworkVariables::ReadPort("multiplayer_game_port_server")) != 0)
        return 1;
    server->SetFilter(filter);
    // Queries on the local network are answered while the game is hosted;
    // without the listener the game is hosted all the same.
    g_NetworkManager->broadcast.Listen(NetworkVariables::ReadPort("multiplayer_broadcast_port_server"));
    g_NetworkManager->broadcast.serverCallbacks = &TBroadcastMsg::Instance();
    for (int slot = 0; slot < MaxPlayers; ++slot)
    {
        TNetPlayer* player = players[slot];
        if (!player)
            continue;
        player->state = TNetPlayer::StateFree;
        player->peer = -1;
        player->timer = 0.0f;
        player->SetName(nullptr);
        player->slot = slot;
        player->leaveAnnounced = false;
    }
    playerCount = 0;
    ClearLocalControl();
    maxPlayers = maxPlayerCount;
    serverFlags = password.count > 0 ? newFlags | ServerPassword : newFlags & ~ServerPassword;
    if (listener)
        listener->OnServerCreate();
    // The host joins its own game at the port its server host got, which is
    // the port variable's unless that asked the system for one.
    char16_t joinPassword[32];
    password.Get(joinPassword);
    JoinServer("", server->host ? server->host->address.port : 0,
               NetworkVariables::ReadPort("multiplayer_game_port_client"), joinPassword);
    return 0;
}

int TMultiPlayerManager::JoinServer(const char* hostName, int port, int localPort, const char16_t* joinPassword)
{
    __Sleep(joinDelay);
    if (g_CommandManager)
        g_CommandManager->Print("multiplayer joining server %s:%d (from localhost:%d)", hostName ? hostName : "", port,
                                localPort);
    _SetPassword(joinPassword);
    if (!client)
    {
        client = g_NetworkManager->AddClient();
        client->callbacks = &s_ClientMsg;
    }
    if (IsConnected())
    {
        if (listener)
            listener->OnLeave(2);
        _Leave();
    }
    return client->Connect(TName(hostName ? hostName : ""), port, localPort);
}

void TMultiPlayerManager::_Leave()
{
    if (localPlayerId != 0)
    {
        clientState = ClientLeaving;
        clientTimer = 2.0f;
    }
    else
    {
        DestroyServer();
    }
}

int TMultiPlayerManager::Disconnect(int closeNow)
{
    if (!IsConnected())
        return 1;
    if (listener)
        listener->OnLeave(2);
    _Leave();
    if (closeNow)
    {
        // The leave that OnLeave queued goes out, and ENet's disconnect
        // after it, before the connection closes: the host hears of it at
        // once instead of after its time-out.
        if (client && client->host)
        {
            const int waited = client->Leave(LeaveWaitMilliseconds);
            if (waited >= 0)
                LOG_PRINT("TMultiPlayerManager::Disconnect(): ", "the host acknowledged the leave after %d ms",
                          waited);
            else
                LOG_PRINT("TMultiPlayerManager::Disconnect(): ", "no acknowledgement of the leave within %d ms",
                          LeaveWaitMilliseconds);
        }
        _CloseAndReset();
    }
    return 0;
}

int TMultiPlayerManager::DestroyServer()
{
    if (!server)
        return 1;
    if (!server->host)
        return 2;
    if (listener)
        listener->OnServerDestroy();
    // The filter's last word while the host is still open: a registration
    // with the master server is withdrawn now, not left to time out.
    if (server->filter)
        server->filter->OnHostClosing(server);
    server->SetFilter(nullptr);
    // From inside the servicing of this host, the host goes once that ends.
    server->Destroy();
    g_NetworkManager->broadcast.CloseServer();
    g_NetworkManager->UpdateManager(0.0f);
    _CloseAndReset();
    return 0;
}

void TMultiPlayerManager::_CloseAndReset()
{
    if (client)
        client->Close();
    clientTimer = 0.0f;
    clientState = ClientIdle;
    localPlayerId = -1;
    for (int i = 0; i < syncObjectCount; ++i)
        syncObjects[i]->SetSyncIndex(-1);
    ClearLocalControl();
}

int TMultiPlayerManager::KickPlayer(const char* playerName)
{
    if (!IsServer())
        return KickNoServer;
    const int last = maxPlayers < MaxPlayers ? maxPlayers : MaxPlayers;
    for (int slot = 0; slot < last; ++slot)
    {
        TNetPlayer* player = GetPlayer(slot);
        if (!player || strcasecmp(player->GetNameText(), playerName ? playerName : "") != 0)
            continue;
        const int result = KickSlot(slot);
        if (result != KickNotPlaying)
            return result;
    }
    return KickNobody;
}

int TMultiPlayerManager::KickSlot(int slot)
{
    if (!IsServer())
        return KickNoServer;
    if (slot == 0)
        return KickHost;
    if (slot < 0 || slot >= MaxPlayers || !players[slot])
        return KickNoRecord;
    TNetPlayer* player = players[slot];
    if (player->state != TNetPlayer::StatePlaying)
        return KickNotPlaying;
    if (listener)
        listener->OnKick(slot, 3);
    player->state = TNetPlayer::StateLeaving;
    player->timer = 4.0f;
    ReleasePlayerObjects(slot);
    return KickDone;
}

void TMultiPlayerManager::RemovePlayer(int slot)
{
    if (slot < 0 || slot >= MaxPlayers)
        return;
    if (slot == 0)
        DestroyServer();
    TNetPlayer* player = GetPlayer(slot);
    // A leave is told once: a player who said it leaves is heard of again
    // when its connection ends.
    if (player && player->state == TNetPlayer::StateLeaving && player->leaveAnnounced)
        return;
    if (player)
    {
        LOG_PRINT("TMultiPlayerManager::RemovePlayer(): ", "playerid=%d leaves the game", slot);
        player->state = TNetPlayer::StateLeaving;
        player->timer = 2.0f;
        player->leaveAnnounced = true;
        ReleasePlayerObjects(slot);
    }
    if (listener)
        listener->OnPlayerDelete(slot);
}
