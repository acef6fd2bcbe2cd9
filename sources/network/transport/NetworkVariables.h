#pragma once
// The UDP ports of multiplayer games. Code that uses a port reads the
// variable by name (TDeferredVariable) as an integer: a float variable gives
// its truncated value, a variable that cannot be found -1.

#include "engine/system/variables/TDeferredVariable.h"
#include "engine/system/variables/TVariable.h"

namespace NetworkVariables {

extern TVariable& gamePortClient;       // multiplayer_game_port_client
extern TVariable& gamePortServer;       // multiplayer_game_port_server
extern TVariable& broadcastPortClient;  // multiplayer_broadcast_port_client
extern TVariable& broadcastPortServer;  // multiplayer_broadcast_port_server
// The master server: its host (a name; the update host's by default), its
// two ports and the keep-alive period in seconds.
extern TVariable& masterAddress;        // multiplayer_master_address
extern TVariable& masterPortClient;     // multiplayer_master_port_client
extern TVariable& masterPortGame;       // multiplayer_master_port_game
extern TVariable& masterAliveInterval;  // multiplayer_master_alive_interval

int ReadPort(TDeferredVariable& port);
// The port in the variable of that name.
int ReadPort(const char* name);

} // namespace NetworkVariables
