#pragma once
// NetworkHosts: the ENet hosts of the network records, on the main thread.
//
// Every host is made with the settings the game's hosts share: two channels
// (0 reliable, 1 unsequenced), no bandwidth limits and ENet's range coder.
//
// A host can be asked to go while the network manager services it: by a
// callback of its record, or by a raw-datagram filter that ENet calls from
// inside its service call. Such a host is only destroyed once its servicing
// ends; until then nothing of it reaches its record any more.
//
// Every host's datagrams pass a hook before ENet parses them: the record's
// filter first, when it has one, then the drop of malformed datagrams
// (NetworkDrops.h). ENet calls the hook with the host alone, so the hook
// finds the host's record in a small table: one entry per host whose record
// has a filter.

#include <enet/enet.h>

#include <cstddef>

class TNetworkHostRecord;

namespace NetworkHosts {

// The channels of every host and of every connection made from one:
// 0 reliable, 1 unsequenced.
constexpr size_t ChannelCount = 2;

// At most one hooked host per record: four servers and four clients.
constexpr int MaxHookedHosts = 8;

// Brings ENet up with the tracked allocator; ENet's own result. May be
// called again.
int InitializeENet();

// A host bound to the address (none: unbound) for the given number of peers;
// null when ENet cannot make it, told through _perror.
ENetHost* Create(const ENetAddress* address, size_t peerCount);

// Destroys the host now, or once its servicing ends when it is being
// serviced. Its hook goes at once.
void Destroy(ENetHost* host);

// Hooks the host's datagrams to the record's filter; a null record takes the
// hook off.
void SetHook(ENetHost* host, TNetworkHostRecord* record);

// Marks the host whose servicing begins.
void BeginService(ENetHost* host);
// True when the serviced host was asked to go.
bool IsLeaving();
// True while a host is being serviced.
bool IsServicing();
// Ends the servicing; destroys the host when it was asked to go.
void EndService();

} // namespace NetworkHosts
