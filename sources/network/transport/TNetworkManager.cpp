/*
 * Registers the one network manager, brings ENet up and down with it, and hands out server and
 * client records from fixed pools. Registration happens during static initialisation, or earlier
 * if __LinkAnchorNetwork is called first. Records are given out in order and not taken back here.
 */
#include "network/transport/TNetworkManager.h"

#include "core/system/Abort.h"
#include "engine/system/managers/TManagerManager.h"
#include "network/LinkAnchorNetwork.h"
#include "network/transport/NetworkHosts.h"
#include "network/multiplayer/TMultiPlayerManager.h"

#include <cstdint>

TNetworkManager* g_NetworkManager = nullptr;

namespace {

// Made on first use, so that the program's entry can link the unit in
// during the first stage of static initialisation.
int RegisterNetworkManager()
{
    static TNetworkManager manager;
    // A static local runs its initialiser once, so repeated calls register nothing twice;
    // g_ManagerManager must already be set at the first call.
    static const int registered = g_ManagerManager->RegisterManager("Network", "Network", &g_NetworkManager, &manager);
    return registered;
}

[[maybe_unused]] const int s_Registered = RegisterNetworkManager();

} // namespace

intptr_t __LinkAnchorNetwork()
{
    const int registered = RegisterNetworkManager();
    return registered + reinterpret_cast<intptr_t>(g_NetworkManager) + __LinkMultiPlayerManager();
}

TNetworkManager::TNetworkManager()
{
    tier = TierEveryFrame;
    flags &= ~FlagSkipIdle;
}

TNetworkManager::~TNetworkManager()
{
    // Destroying some other instance leaves the global pointer alone.
    if (g_NetworkManager == this)
        g_NetworkManager = nullptr;
}

int TNetworkManager::InitializeManager()
{
    NetworkHosts::InitializeENet();
    return 0;
}

void TNetworkManager::FinalizeManager()
{
    enet_deinitialize();
}

TNetworkServer* TNetworkManager::AddServer()
{
    // The count is checked before it is used as an index, so a full pool aborts instead of writing
    // past its end.
    if (serverCount >= PoolSize)
        ABORT("TNetworkManager::AddServer", "count too big");
    TNetworkServer* server = &servers[serverCount++];
    server->Clear();
    return server;
}

TNetworkClient* TNetworkManager::AddClient()
{
    if (clientCount >= PoolSize)
        ABORT("TNetworkManager::AddClient", "count too big");
    TNetworkClient* client = &clients[clientCount++];
    client->Clear();
    return client;
}
