/*
 * Defines the multiplayer ports and master server settings as variables with defaults, and
 * publishes them through references, so that other code can use them while the objects stay
 * private to this unit. The ReadPort functions go by a deferred variable or a name instead and
 * convert the value to an integer, without checking that it lies in the range of a port.
 */
#include "network/transport/NetworkVariables.h"

#include "core/system/UpdateHost.h"
#include "engine/system/variables/TVariableValue.h"

namespace {

// The default differs from the server's 43307, so a client and a server on one machine can each
// bind their own port.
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
TVariable s_MasterAddress("multiplayer_master_address", "Domain name or IP address of the master server.", 0,
                          UpdateHostDefault);
TVariable s_MasterPortClient("multiplayer_master_port_client", "Master server client port.", 0,
                             TVariableValue::Int(43106));
TVariable s_MasterPortGame("multiplayer_master_port_game", "Master server game server port.", 0,
                           TVariableValue::Int(43206));
TVariable s_MasterAliveInterval("multiplayer_master_alive_interval", "Interval in seconds between keep alive packets.",
                                0, TVariableValue::Int(30));

} // namespace

namespace NetworkVariables {

// Binding a reference to a static object needs no code at run time, so these are valid before any
// constructor runs; the variable behind one may still be unconstructed then.
TVariable& gamePortClient = s_GamePortClient;
TVariable& gamePortServer = s_GamePortServer;
TVariable& broadcastPortClient = s_BroadcastPortClient;
TVariable& broadcastPortServer = s_BroadcastPortServer;
TVariable& masterAddress = s_MasterAddress;
TVariable& masterPortClient = s_MasterPortClient;
TVariable& masterPortGame = s_MasterPortGame;
TVariable& masterAliveInterval = s_MasterAliveInterval;

int ReadPort(TDeferredVariable& port)
{
    return port.GetValue().ToInt();
}

int ReadPort(const char* name)
{
    TDeferredVariable port(name);
    return ReadPort(port);
}

} // namespace NetworkVariables
