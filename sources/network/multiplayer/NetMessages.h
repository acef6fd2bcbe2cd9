#pragma once
// The game messages as they travel: ids 1-14 from the host to clients, ids
// 101-111 from a client to the host. Every layout is packed, little-endian,
// and begins with the TNetMessage header. The synchronisation messages
// (ClientFullSync, ClientSync, ServerSync) are their fixed part; more bytes
// follow it. The handlers (Process) are the game-level manager's: each
// returns 0 when it acted, 1 when the message names a slot or object that
// does not exist, 2 when it refused a player.

#include "engine/input/TInputState.h"
#include "network/multiplayer/TNetMessage.h"
#include "network/multiplayer/TNetText.h"

#include <cstdint>

struct TNetworkPacket;

// What the message table knows of one kind: its id, its name, the length a
// received message must have, flag 2 when that length is only the fixed
// part, and its direction.
struct TNetMessageInfo
{
    uint16_t id;
    const char* name;
    uint32_t size;
    uint32_t flags;
    TNetDirection direction;
};

namespace NetMessages {

// The message's length is not checked against its size on receipt.
constexpr uint32_t FlagUnchecked = 2;
// The protocol version that ServerClientInfo carries.
constexpr uint32_t ProtocolVersion = 1000;
constexpr int KindCount = 25;

// The 25 kinds in id order.
extern const TNetMessageInfo Table[KindCount];

} // namespace NetMessages

#pragma pack(push, 1)

// Declares a kind's constants from the message table.
#define QUELLARY_NET_MESSAGE(Id, Size, Flags, Direction)                                   \
    static constexpr uint16_t Id_ = (Id);                                                   \
    static constexpr uint32_t Size_ = (Size);                                               \
    static constexpr uint32_t Flags_ = (Flags);                                             \
    static constexpr TNetDirection Direction_ = TNetDirection::Direction

struct TClientConnect : TNetMessage
{
    QUELLARY_NET_MESSAGE(1, 48, 0, ToClient);
    uint32_t peer;
    uint32_t slot;
    TNetText<char, 32> level;
    int Process(const TNetworkPacket* packet);
};
struct TClientDisconnect : TNetMessage
{
    QUELLARY_NET_MESSAGE(2, 8, 0, ToClient);
    uint32_t reason;
    int Process(const TNetworkPacket* packet);
};
struct TClientStartGame : TNetMessage
{
    QUELLARY_NET_MESSAGE(3, 44, 0, ToClient);
    uint32_t slot;
    TNetText<char, 32> level;
    int Process(const TNetworkPacket* packet);
};
// ClientStateChange (4) and ServerStateChange (101).
struct TNetStateChange : TNetMessage
{
    uint32_t slot;
    uint32_t state;
};
struct TClientStatusChange : TNetStateChange
{
    QUELLARY_NET_MESSAGE(4, 12, 0, ToClient);
    int Process(const TNetworkPacket* packet);
};
struct TClientPlayerNew : TNetMessage
{
    QUELLARY_NET_MESSAGE(5, 76, 0, ToClient);
    uint32_t slot;
    TNetText<char16_t, 32> name;
    int Process(const TNetworkPacket* packet);
};
struct TClientPlayerDelete : TNetMessage
{
    QUELLARY_NET_MESSAGE(6, 8, 0, ToClient);
    uint32_t slot;
    int Process(const TNetworkPacket* packet);
};
// The control messages 7, 8, 9, 103 and 104.
struct TNetControl : TNetMessage
{
    uint32_t slot;
    uint32_t syncIndex;
};
struct TClientControlActivate : TNetControl
{
    QUELLARY_NET_MESSAGE(7, 12, 0, ToClient);
    int Process(const TNetworkPacket* packet);
};
struct TClientControlDenied : TNetControl
{
    QUELLARY_NET_MESSAGE(8, 12, 0, ToClient);
    int Process(const TNetworkPacket* packet);
};
struct TClientControlDeactivate : TNetControl
{
    QUELLARY_NET_MESSAGE(9, 12, 0, ToClient);
    int Process(const TNetworkPacket* packet);
};
struct TClientFullSync : TNetMessage
{
    QUELLARY_NET_MESSAGE(10, 1160, NetMessages::FlagUnchecked, ToClient);
    uint32_t uncompressedLength;
    uint32_t states[16];
    TNetText<char16_t, 32> names[16];
    int Process(const TNetworkPacket* packet);
};
// ClientSync (11) and ServerSync (107): the fixed part.
struct TNetSync : TNetMessage
{
    uint32_t slot;
    uint32_t recordCount;
    uint32_t reserved;
};
struct TClientSync : TNetSync
{
    QUELLARY_NET_MESSAGE(11, 16, NetMessages::FlagUnchecked, ToClient);
    int Process(const TNetworkPacket* packet);
};
// ClientChat (12) and ServerChat (108).
struct TNetChat : TNetMessage
{
    uint32_t slot;
    TNetText<char16_t, 128> text;
};
struct TClientChat : TNetChat
{
    QUELLARY_NET_MESSAGE(12, 268, 0, ToClient);
    int Process(const TNetworkPacket* packet);
};
// ClientLights (13) and ServerLights (109).
struct TNetLights : TNetMessage
{
    uint32_t slot;
    uint32_t machine;
    uint8_t on;
    uint8_t unused[3];
};
struct TClientLights : TNetLights
{
    QUELLARY_NET_MESSAGE(13, 16, 0, ToClient);
    int Process(const TNetworkPacket* packet);
};
// The action codes of ClientSpecial and ServerSpecial. The host runs
// CutterAction, FellerAction, ResetMachine and ChipTruckAction itself and
// relays every other code to the players but the sender, whose clients
// carry it out. The index is a machine's unless the code says otherwise.
enum class TSpecialCode : uint32_t
{
    CutStarted = 2,       // the cutter's cut starts: its animation and saw
    SteeringLock = 3,     // the steering auto-centre (value) of the puller, else the lifter
    JointLock = 4,        // the puller's jaw lock (value)
    CraneLights = 5,      // the lights (value) of the sawmill crane, else the truck crane
    CutterWarning = 6,    // the position (value not 0) or handbrake warning
    FellerWarning = 7,    // the same, of the feller
    ForkOpen = 8,         // the feller lets go of what it holds
    ForkClose = 9,        // the feller grabs
    HideTrunk = 10,       // index: the sync index of a consumed log
    HideTree = 11,        // index: the sync index of a removed tree
    ReleaseMachine = 12,  // the sender leaves the machine
    SwitchEngine = 13,    // the machine's engine sound; value: the machine left
    CutterAction = 14,    // a client's action key in the cutter
    FellerAction = 15,    // a client's action key in the feller
    TreeFalls = 16,       // value: the tree the chainsaw felled
    ResetMachine = 17,    // the machine's vehicle back at its start
    ChipTruckAction = 18, // the chip truck's action
};

// The value of CutterWarning and FellerWarning: which warning shows.
enum TSpecialWarning : int32_t
{
    WarningHandbrake = 0,
    WarningPosition = 1,
};

// ClientSpecial (14) and ServerSpecial (110).
struct TNetSpecial : TNetMessage
{
    uint32_t slot;
    uint32_t index;
    uint32_t code; // a TSpecialCode, or any value a peer sent
    uint32_t value;
};
struct TClientSpecial : TNetSpecial
{
    QUELLARY_NET_MESSAGE(14, 20, 0, ToClient);
    int Process(const TNetworkPacket* packet);
};
struct TServerStatusChange : TNetStateChange
{
    QUELLARY_NET_MESSAGE(101, 12, 0, ToHost);
    int Process(const TNetworkPacket* packet);
};
struct TServerClientInfo : TNetMessage
{
    QUELLARY_NET_MESSAGE(102, 84, 0, ToHost);
    uint32_t slot;
    TNetText<char16_t, 32> name;
    uint32_t passwordHash;
    uint32_t version;
    int Process(const TNetworkPacket* packet);
};
struct TServerControlActivate : TNetControl
{
    QUELLARY_NET_MESSAGE(103, 12, 0, ToHost);
    int Process(const TNetworkPacket* packet);
};
struct TServerControlDeactivate : TNetControl
{
    QUELLARY_NET_MESSAGE(104, 12, 0, ToHost);
    int Process(const TNetworkPacket* packet);
};
struct TServerDisconnect : TNetMessage
{
    QUELLARY_NET_MESSAGE(105, 12, 0, ToHost);
    uint32_t slot;
    uint32_t reason;
    int Process(const TNetworkPacket* packet);
};
struct TServerFullSync : TNetMessage
{
    QUELLARY_NET_MESSAGE(106, 8, NetMessages::FlagUnchecked, ToHost);
    uint32_t slot;
    int Process(const TNetworkPacket* packet);
};
struct TServerSync : TNetSync
{
    QUELLARY_NET_MESSAGE(107, 16, NetMessages::FlagUnchecked, ToHost);
    int Process(const TNetworkPacket* packet);
};
struct TServerChat : TNetChat
{
    QUELLARY_NET_MESSAGE(108, 268, 0, ToHost);
    int Process(const TNetworkPacket* packet);
};
struct TServerLights : TNetLights
{
    QUELLARY_NET_MESSAGE(109, 16, 0, ToHost);
    // {slot, machine, on} with its header.
    static TServerLights Make(int slot, int machine, bool on);
    int Process(const TNetworkPacket* packet);
};
struct TServerSpecial : TNetSpecial
{
    QUELLARY_NET_MESSAGE(110, 20, 0, ToHost);
    // {slot, index, code, value} with its header.
    static TServerSpecial Make(int slot, int index, TSpecialCode code, int value);
    int Process(const TNetworkPacket* packet);
};
struct TServerKeyInfo : TNetMessage
{
    QUELLARY_NET_MESSAGE(111, 44, 0, ToHost);
    uint32_t slot;
    uint32_t syncIndex;
    TInputState keys;
    // {slot, sync index, key state} with its header.
    static TServerKeyInfo Make(int slot, int syncIndex, const TInputState& keys);
    int Process(const TNetworkPacket* packet);
};

#undef QUELLARY_NET_MESSAGE

#pragma pack(pop)

static_assert(sizeof(TClientConnect) == 48 && sizeof(TClientDisconnect) == 8 && sizeof(TClientStartGame) == 44 &&
                  sizeof(TClientStatusChange) == 12 && sizeof(TClientPlayerNew) == 76 &&
                  sizeof(TClientPlayerDelete) == 8 && sizeof(TClientControlActivate) == 12 &&
                  sizeof(TClientControlDenied) == 12 && sizeof(TClientControlDeactivate) == 12 &&
                  sizeof(TClientFullSync) == 1160 && sizeof(TClientSync) == 16 && sizeof(TClientChat) == 268 &&
                  sizeof(TClientLights) == 16 && sizeof(TClientSpecial) == 20,
              "host-to-client layouts");
static_assert(sizeof(TServerStatusChange) == 12 && sizeof(TServerClientInfo) == 84 &&
                  sizeof(TServerControlActivate) == 12 && sizeof(TServerControlDeactivate) == 12 &&
                  sizeof(TServerDisconnect) == 12 && sizeof(TServerFullSync) == 8 && sizeof(TServerSync) == 16 &&
                  sizeof(TServerChat) == 268 && sizeof(TServerLights) == 16 && sizeof(TServerSpecial) == 20 &&
                  sizeof(TServerKeyInfo) == 44,
              "client-to-host layouts");
