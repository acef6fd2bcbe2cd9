#pragma once
// Addresses of the network records' hosts, in ENet's form (IPv4 address in
// network byte order).

#include <enet/enet.h>

#include <cstdint>

namespace NetworkAddress {

// The first IPv4 address the local host's own name resolves to; any address
// (0) when the name resolves to none.
uint32_t LocalHost();

// The server's address: the empty name (a host joining its own game) and
// "localhost" are 127.0.0.1; any other name is resolved as a host name or,
// failing that, read as a dotted address. False when neither works.
bool ResolveServer(const char* name, ENetAddress* address);

} // namespace NetworkAddress
