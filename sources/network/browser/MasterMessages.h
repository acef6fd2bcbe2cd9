#pragma once
// The datagrams exchanged with the master server and between browsing
// clients and game servers: a 12-byte header, then a fixed payload, then a
// variable tail (empty in everything this side sends). Every field is
// little-endian; an IPv4 address is a number whose most significant byte is
// the first octet. The records below are the exact wire layouts.
//
// A message's identifier is the NameHash of its structure's name without
// "TMsg"; it is interned on first use so that logs can print it.

#include "network/transport/TNetAddress.h"

#include <cstdint>

namespace MasterProtocol {
constexpr uint16_t Magic = 0x5349;
constexpr uint16_t Version = 1;
constexpr uint32_t HeaderSize = 12;
constexpr uint32_t BufferSize = 65536;
// The name's identifier; interns the name (each message does so once).
uint32_t InternedId(const char* name);
} // namespace MasterProtocol

#pragma pack(push, 1)

struct TMsgHeader
{
    uint16_t magic;
    uint16_t version;
    uint32_t id;
    uint16_t fixedSize;
    uint16_t extraSize;
};
static_assert(sizeof(TMsgHeader) == 12, "header");

struct TGameInfo
{
    char16_t name[32];
    uint16_t playerCount;
    uint16_t maxPlayers;
    uint32_t flags;
};
static_assert(sizeof(TGameInfo) == 72, "game description");

struct TServerInfo
{
    uint32_t serverId;
    TNetAddress publicEndpoint;
    TNetAddress privateEndpoint;
    TGameInfo game;
};
static_assert(sizeof(TServerInfo) == 92, "server record");

#define MASTER_MESSAGE(Type, Name)                                                                                     \
    static constexpr const char* TypeName_ = #Type;                                                                    \
    static uint32_t Id()                                                                                               \
    {                                                                                                                  \
        static const uint32_t id = MasterProtocol::InternedId(Name);                                                   \
        return id;                                                                                                     \
    }

struct TMsgClientGetPageCount
{
    MASTER_MESSAGE(TMsgClientGetPageCount, "ClientGetPageCount")
    uint8_t unused;
};
static_assert(sizeof(TMsgClientGetPageCount) == 1, "fixed size");

struct TMsgServerGetPageCountResult
{
    MASTER_MESSAGE(TMsgServerGetPageCountResult, "ServerGetPageCountResult")
    uint32_t listId;
    int32_t pageCount;
};
static_assert(sizeof(TMsgServerGetPageCountResult) == 8, "fixed size");

struct TMsgClientGetPage
{
    MASTER_MESSAGE(TMsgClientGetPage, "ClientGetPage")
    uint32_t listId;
    int32_t pageIndex;
};
static_assert(sizeof(TMsgClientGetPage) == 8, "fixed size");

struct TMsgServerGetPageResult
{
    MASTER_MESSAGE(TMsgServerGetPageResult, "ServerGetPageResult")
    uint32_t unused;
    int32_t pageIndex;
    int32_t recordCount;
    TServerInfo first; // the others follow in the tail
};
static_assert(sizeof(TMsgServerGetPageResult) == 104, "fixed size");

struct TMsgClientRequestHolePunch
{
    MASTER_MESSAGE(TMsgClientRequestHolePunch, "ClientRequestHolePunch")
    uint32_t serverId;
    TNetAddress serverPublic;
    uint32_t privateAddressComplement;
    uint16_t privatePort;
    uint16_t padding;
};
static_assert(sizeof(TMsgClientRequestHolePunch) == 20, "fixed size");

struct TMsgServerRequestHolePunchResult
{
    MASTER_MESSAGE(TMsgServerRequestHolePunchResult, "ServerRequestHolePunchResult")
    uint32_t serverId;
    int32_t result;
};
static_assert(sizeof(TMsgServerRequestHolePunchResult) == 8, "fixed size");

struct TMsgServerBeginHolePunch
{
    MASTER_MESSAGE(TMsgServerBeginHolePunch, "ServerBeginHolePunch")
    TNetAddress first;
    TNetAddress second;
};
static_assert(sizeof(TMsgServerBeginHolePunch) == 16, "fixed size");

struct TMsgGameHolePunch
{
    MASTER_MESSAGE(TMsgGameHolePunch, "GameHolePunch")
    uint32_t keyA;
};
static_assert(sizeof(TMsgGameHolePunch) == 4, "fixed size");

struct TMsgClientPing
{
    MASTER_MESSAGE(TMsgClientPing, "ClientPing")
    uint32_t serverId;
    uint32_t unused;
    uint64_t counter;
};
static_assert(sizeof(TMsgClientPing) == 16, "fixed size");

struct TMsgGamePong
{
    MASTER_MESSAGE(TMsgGamePong, "GamePong")
    uint32_t serverId;
    uint32_t unused;
    uint64_t counter;
};
static_assert(sizeof(TMsgGamePong) == 16, "fixed size");

struct TMsgGameCreate
{
    MASTER_MESSAGE(TMsgGameCreate, "GameCreate")
    TGameInfo game;
    uint32_t privateAddressComplement;
    uint16_t privatePort;
    uint16_t padding;
};
static_assert(sizeof(TMsgGameCreate) == 80, "fixed size");

struct TMsgServerCreateResult
{
    MASTER_MESSAGE(TMsgServerCreateResult, "ServerCreateResult")
    int32_t result;
    uint32_t keyA;
    uint32_t keyB;
    TNetAddress publicEndpoint;
};
static_assert(sizeof(TMsgServerCreateResult) == 20, "fixed size");

struct TMsgGameAlive
{
    MASTER_MESSAGE(TMsgGameAlive, "GameAlive")
    uint32_t keyA;
    uint32_t keyB;
    TGameInfo game;
};
static_assert(sizeof(TMsgGameAlive) == 80, "fixed size");

struct TMsgServerAliveResult
{
    MASTER_MESSAGE(TMsgServerAliveResult, "ServerAliveResult")
    int32_t result;
};
static_assert(sizeof(TMsgServerAliveResult) == 4, "fixed size");

struct TMsgGameDestroy
{
    MASTER_MESSAGE(TMsgGameDestroy, "GameDestroy")
    uint32_t keyA;
    uint32_t keyB;
};
static_assert(sizeof(TMsgGameDestroy) == 8, "fixed size");

struct TMsgServerDestroyResult
{
    MASTER_MESSAGE(TMsgServerDestroyResult, "ServerDestroyResult")
    uint32_t unused;
};
static_assert(sizeof(TMsgServerDestroyResult) == 4, "fixed size");

#undef MASTER_MESSAGE

#pragma pack(pop)

namespace MasterProtocol {

// The header of a message of this side: magic, version, identifier, the
// fixed size and an empty tail.
template <class Message>
TMsgHeader HeaderOf()
{
    return TMsgHeader{Magic, Version, Message::Id(), static_cast<uint16_t>(sizeof(Message)), 0};
}

// "%d.%d.%d.%d:%d" into the buffer (at least 22 bytes); returns it.
const char* FormatEndpoint(const TNetAddress& endpoint, char* buffer, int size);

} // namespace MasterProtocol
