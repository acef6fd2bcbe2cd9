/*
 * Defines the four UDP port settings of the network code and publishes them by reference, so other
 * units share these objects and not copies. The game ports default to 43306 and 43307, the LAN
 * discovery ports to 43316 and 43317.
 */
#include "network/NetworkVariables.h"

#include "engine/system/TVariableValue.h"

namespace {

TVariable s_GamePortClient("multiplayer_game_port_client", "UDP port for game client data packets.", 0,
                           TVariableValue::Int(43306));
TVariable s_GamePortServer("multiplayer_game_port_server", "UDP port for game server data packets.", 0,
                           TVariableValue::Int(43307));
TVariable s_BroadcastPortClient("multiplayer_broadcast_port_client",
                                "Source UDP port number for LAN game server discovery.", 0,
                                TVariableValue::Int(43316));
TVariable s_BroadcastPortServer("multiplayer_broadcast_port_server",
                                "Destination UDP port number for LAN game server discovery.", 0,
                                TVariableValue::Int(43317));

} // namespace

namespace NetworkVariables {

TVariable& gamePortClient = s_GamePortClient;
TVariable& gamePortServer = s_GamePortServer;
TVariable& broadcastPortClient = s_BroadcastPortClient;
TVariable& broadcastPortServer = s_BroadcastPortServer;

int ReadPort(TDeferredVariable& port)
{
    // Read afresh on each call, so a changed setting counts from the next use. No range is
    // enforced here.
    return port.GetValue().ToInt();
}

} // namespace NetworkVariables
