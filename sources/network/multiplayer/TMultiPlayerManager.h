#pragma once
// TMultiPlayerManager: the one multiplayer game a process takes part in, as
// the host or as a client; the manager "MultiPlayer". The host opens a
// server host and then joins its own game through a client host like any
// other player, so player slot 0 is always the host's own player. The
// manager keeps the 16 player slots, the local player id and the client
// state, sends game messages, dispatches received ones through a table of
// 128 ids, and holds the table of synchronised objects with the list of
// those the local player controls. Everything game-specific sits behind the
// listener (TMultiPlayerMethods).
//
// Main thread only.

#include "core/cluster/TClusterMethods.h"
#include "core/system/TrackedMemory.h"
#include "engine/system/managers/TManager.h"
#include "network/multiplayer/NetMessages.h"
#include "network/multiplayer/TMultiPlayerMethods.h"
#include "network/multiplayer/TNetMessageEntry.h"
#include "network/multiplayer/TNetPlayer.h"
#include "network/multiplayer/TNetText.h"
#include "network/transport/TNetworkClientMethods.h"
#include "network/transport/TNetworkServerMethods.h"

#include <enet/enet.h>

#include <cstdint>

class TNetworkClient;
class TNetworkConnectionFilter;
class TNetworkServer;
class TSyncObject;
class TSyncStream;

// The network callbacks of the multiplayer manager's records.
class TServerMsg : public TNetworkServerMethods
{
public:
    void OnReceive(TNetworkServer* server, const TNetworkPacket* packet) override;
    void OnConnect(TNetworkServer* server, uint32_t peerId) override;
    void OnDisconnect(TNetworkServer* server, uint32_t peerId) override;
};

class TClientMsg : public TNetworkClientMethods
{
public:
    void OnReceive(TNetworkClient* client, const TNetworkPacket* packet) override;
    void OnConnect(TNetworkClient* client, uint32_t peerId) override;
    void OnDisconnect(TNetworkClient* client, uint32_t peerId) override;
};

class TMultiPlayerManager : public TManager, public TClusterMethods
{
public:
    static constexpr int MaxPlayers = 16;
    static constexpr int MaxMessageIds = 128;
    static constexpr int MaxSyncObjects = 1024;

    // Client states.
    static constexpr int ClientIdle = 0;
    static constexpr int ClientLoading = 5;
    static constexpr int ClientPlaying = 6;
    static constexpr int ClientLeaving = 7;

    // Server flags.
    static constexpr uint32_t ServerLanOnly = 1;
    static constexpr uint32_t ServerPassword = 2;

    // Results of KickSlot and KickPlayer.
    static constexpr int KickDone = 0;
    static constexpr int KickNoServer = 1;
    static constexpr int KickHost = 2;
    static constexpr int KickNoRecord = 3;
    static constexpr int KickNobody = 5;
    static constexpr int KickNotPlaying = -1;

    TMultiPlayerManager();
    ~TMultiPlayerManager() override;

    // Registers the cluster listener and clears the player pointers: the
    // listener installs itself after this.
    void BeginManager() override;
    void UpdateManager(float dt) override;
    void OnClusterLoad() override;

    // Queries.
    bool IsConnected() const;
    bool IsServer() const;
    // The record of an occupied slot 0-15, else none.
    TNetPlayer* GetPlayer(int slot) const;
    // The occupied or leaving slot whose live connection is that peer; -1.
    int FindSlotByPeer(int peer) const;

    // Sending; lengths include the header. Reliable messages go on channel
    // 0, the others unsequenced on channel 1. Nothing goes without the host.
    void SendToServer(const TNetMessage* message, int length, int reliable);
    void SendToPeer(int peer, const TNetMessage* message, int length, int reliable);
    int SendToPlayers(const TNetMessage* message, uint32_t flags, int key, int length);

    // Games.
    // Hosts a game and joins it; 1 when the server host could not be opened.
    int CreateServer(const char16_t* serverName, int maxPlayerCount, uint32_t flags, const char16_t* serverPassword,
                     TNetworkConnectionFilter* filter);
    // Joins a game; the result of TNetworkClient::Connect (0 connecting).
    int JoinServer(const char* hostName, int port, int localPort, const char16_t* joinPassword);
    // Leaves the game; 1 when not in one. With CloseNow the client closes
    // and the state is reset at once, once the leave has gone out to the
    // host and the host has acknowledged the disconnect after it, or
    // LeaveWaitMilliseconds have passed (TNetworkClient::Leave); else a
    // joiner closes once its leaving time has run out.
    static constexpr int CloseLater = 0;
    static constexpr int CloseNow = 1;
    static constexpr int LeaveWaitMilliseconds = 1000;
    int Disconnect(int closeNow);
    // Stops hosting; 1 without a server record, 2 without an open host.
    int DestroyServer();
    int KickPlayer(const char* playerName);
    int KickSlot(int slot);
    // A player leaves the hosted game (its own word, or its connection
    // ended): the slot leaves after 2 s, its objects are released and the
    // listener's OnPlayerDelete tells the others, once per leave.
    void RemovePlayer(int slot);
    int AllocatePlayerSlot(int peer);
    int AddPlayer(int slot, const char16_t* playerName);
    void DeletePlayer(int slot);
    void SetLocalPlayerId(int id);
    void SetClientState(int state, int notify);
    void SetListener(TMultiPlayerMethods* newListener);

    // Registers the handler of message class M for its id: flags are ORed
    // in, the prototype's header gets the id and size, an earlier handler is
    // deleted.
    template <class M>
    void Register(const char* messageName, int (M::*process)(const TNetworkPacket*), uint32_t messageFlags)
    {
        M& prototype = Prototype<M>();
        prototype.id = M::Id_;
        prototype.size = static_cast<uint16_t>(M::Size_);
        RegisterEntry(M::Id_, messageName, M::Size_, messageFlags | M::Flags_, M::Direction_,
                      TrackedNew<TNetMessageHandlerOf<M>>(&prototype, process));
    }
    template <class M>
    static M& Prototype()
    {
        static M prototype{};
        return prototype;
    }
    // The same for one entry; the entry takes the handler (none: no handler).
    void RegisterEntry(int id, const char* messageName, uint32_t size, uint32_t messageFlags, TNetDirection direction,
                       TNetMessageHandler* handler);
    // Checks and dispatches a packet that the host of that direction
    // received.
    void Dispatch(const TNetworkPacket* packet, TNetDirection receiver);

    // Synchronised objects.
    void ClearSyncObjects();
    // Appends the object (released first when somebody controls it); a full
    // table refuses it with a log line and its sync index stays -1.
    void AddSyncObject(TSyncObject* object);
    TSyncObject* FindSyncObject(int index) const;
    void ReleasePlayerObjects(int slot);
    // The local control list; adding to a full list refuses with a log line.
    void AddLocalControl(TSyncObject* object);
    void RemoveLocalControl(TSyncObject* object);
    void ClearLocalControl();
    int RequestControl(TSyncObject* object);
    int ReleaseControl(TSyncObject* object);
    // One sync record; 1 outside a game, else OnSaveSync's result.
    int WriteSyncObject(TSyncObject* object, TSyncStream* stream);
    // One sync record: the object it was applied to, or none (outside a
    // game, an unknown index, or no whole record left; the last ends the
    // reading at the stream's end).
    TSyncObject* ReadSyncObject(TSyncStream* stream);

    // Fields in order.
    int32_t localPlayerId = -1;
    TNetText<char16_t, 32> serverName{};
    TNetText<char16_t, 32> password{};
    uint32_t passwordHash = 0;
    int32_t maxPlayers = 8;
    int32_t playerCount = 0;
    uint32_t serverFlags = 0;
    TMultiPlayerMethods* listener = nullptr;
    int32_t clientState = ClientIdle;
    float clientTimer = 0.0f;
    TNetworkServer* server = nullptr;
    TNetworkClient* client = nullptr;
    TNetPlayer* players[MaxPlayers] = {};
    int32_t syncObjectCount = 0;
    TSyncObject* syncObjects[MaxSyncObjects] = {};
    int32_t localControlCount = 0;
    TSyncObject* localControl[MaxSyncObjects] = {};
    TNetMessageEntry messages[MaxMessageIds];

    // How long JoinServer waits before it connects, in seconds.
    float joinDelay = 1.0f;

private:
    void _SetPassword(const char16_t* text);
    // Closes the client and forgets the game: step 5 of DestroyServer.
    void _CloseAndReset();
    // Enters the leaving state (client) or ends the hosted game (host).
    void _Leave();
    bool _IsOwnConnection(int peer) const;
    void _Send(ENetPeer* peer, const TNetMessage* message, int length, int reliable);
    void _CountSent(const TNetMessage* message, int length);

    bool clusterLoaded = false;
};

extern TMultiPlayerManager* g_MultiPlayerManager;

// A multiplayer game runs in this process: the manager is there and
// connected.
inline bool IsMultiPlayerGameRunning()
{
    return g_MultiPlayerManager && g_MultiPlayerManager->IsConnected();
}

// Registers the manager (once) for the network unit's link anchor; the sum
// of the registration result and the global pointer.
intptr_t __LinkMultiPlayerManager();

// The password hash: NameHash of the text's UTF-16LE bytes; 0 when empty.
uint32_t NetPasswordHash(const char16_t* text);
