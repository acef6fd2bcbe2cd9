#pragma once
// Ports on loopback for the programs a multiplayer test starts: a UDP port
// that was free a moment ago, and the start-up lines that put a program's
// game and LAN ports there.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

inline int MultiPlayerFreePort()
{
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);
    return ntohs(address.sin_port);
}

// The port lines both programs share, before their main loops.
inline std::string MultiPlayerPorts(int gamePort, int lanPort)
{
    return "set multiplayer.game.port.server " + std::to_string(gamePort) +
           "\nset multiplayer.game.port.client 0\nset multiplayer.broadcast.port.server " + std::to_string(lanPort) +
           "\nset multiplayer.broadcast.port.client 0\n";
}
