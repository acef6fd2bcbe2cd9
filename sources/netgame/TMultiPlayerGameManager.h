#pragma once
// TMultiPlayerGameManager: the game's side of a multiplayer game, the
// manager "MultiPlayerGame". It owns the game messages: it registers one
// handler per message id with the multiplayer manager, is that manager's
// listener (TMultiPlayerMethods) and holds the 16 player records. It carries
// a player into a game and out of it (connect, client information, start,
// state changes, players joining and leaving, disconnects) and the chat,
// and shows each event as a line of the HUD's chat box. Once in a game it
// keeps the synchronised objects in step (the periodic synchronisation both
// ways, the full state a joiner gets), passes control of objects, and
// carries machine lights, special actions and key states.
//
// Rules:
// - The host acts only on messages whose player slot is the sending peer's
//   own; anything else is refused (2) with a log line naming both.
// - Slots, states, names, texts and level names from the network are
//   checked before use: a slot outside 0-15 names nobody (1); received texts
//   are cut to their field and terminated.
// - Synchronisation data is checked whole before a record is read: the
//   compressed length must be the bytes that follow, the uncompressed one at
//   most MaxSyncLength and exactly what inflates; else the message is
//   dropped with a log line. On the host a client's record reaches only an
//   object that client controls. Machine, tree and log indexes of actions
//   name one of the level's, else nothing is done (1).
//
// Main thread only.

#include "core/stream/TMemoryStream.h"
#include "core/system/templates/DArray.h"
#include "engine/system/managers/TManager.h"
#include "game/logic/TMachine.h"
#include "network/multiplayer/TMultiPlayerMethods.h"
#include "network/multiplayer/TNetPlayer.h"

#include <cstdint>
#include <string>

class TGameServices;
class TMultiPlayerManager;
struct TNetSpecial;
struct TNetworkPacket;

class TMultiPlayerGameManager : public TManager, public TMultiPlayerMethods
{
public:
    static constexpr int MaxPlayers = 16;
    // Machines whose records join step 3 looks at: the machines proper.
    static constexpr int MachineCount = MachineRecordCount;
    // The largest uncompressed synchronisation a receiver inflates.
    static constexpr uint32_t MaxSyncLength = 16u << 20;
    // The bytes after the fixed part of ClientSync and ServerSync when they
    // carry records: u, then c.
    static constexpr uint32_t SyncLengthsSize = 8;

    // Disconnect reasons of ClientDisconnect and ServerDisconnect.
    enum TReason
    {
        ReasonNormal = 0,
        ReasonInvalidVersion = 1,
        ReasonServerShutdown = 2,
        ReasonServerIsFull = 3,
        ReasonDisconnect = 4,
        ReasonInvalidPassword = 5,
        ReasonKicked = 6,
        ReasonBanned = 7,
    };
    // Chat colour indexes.
    enum TColour
    {
        ColourChat = 0,
        ColourInfo = 1,
        ColourPlayers = 2,
        ColourWarning = 3,
    };
    struct TReasonText
    {
        const char* textId;
        int colour;
    };
    // The text and colour a client shows for a reason; any reason outside
    // 0-7 has the unknown reason's.
    static TReasonText GetReasonText(uint32_t reason);
    // The reason OnKick sends for a kind: 1 → 2, 2 → 4, 3 → 6, else 0.
    static uint32_t GetKickReason(int kind);

    TMultiPlayerGameManager();
    ~TMultiPlayerGameManager() override;

    int InitializeManager() override { return 0; }
    // Becomes the multiplayer manager's listener and registers the message
    // handlers (the multiplayer manager has begun before).
    void BeginManager() override;

    // TMultiPlayerMethods.
    void OnClientConnect() override;
    void OnLeave(int reason) override;
    void OnKick(int slot, int kind) override;
    void OnClientDisconnect() override;
    void OnServerConnect(int peer) override;
    void OnServerDisconnect(int peer) override;
    void OnServerCreate() override;
    void OnServerDestroy() override;
    void OnClientStateChange(int oldState, int newState) override;
    // The periodic synchronisation: the chosen objects' records to the
    // players in the game (host) or to the host (client).
    void OnSync() override;
    void OnRequestFullSync() override;
    void OnPlayerDelete(int slot) override;
    // Asks the host for control of an object, or gives it up: 1 outside a
    // game, else 0 (control arrives with the host's answer).
    int OnRequestControl(TSyncObject* object) override;
    int OnReleaseControl(TSyncObject* object) override;
    TNetPlayer* GetPlayer(int slot) override;
    void OnBroadcastAnswer(TBroadcastAnswer* answer) override;
    // Brings the registered description up to date before it goes out.
    void OnKeepAlive() override;

    // Sends a chat line to the host: 1 outside a game, else 0.
    int SendChat(const char16_t* text);
    // The host is gone or sent us away: a client shows it, leaves the game
    // and the level. Nothing on the host or outside a game.
    void LostServer();

    // The handlers' shared steps.
    TMultiPlayerManager* Multi() const;
    // The address and port of the host this program joins, for the log.
    std::string JoinedAddress() const;
    // Host side: whether slot is the sending peer's own; else logs, with the
    // handler's prefix, the peer and the slot it named.
    bool IsSendersSlot(const char* prefix, const TNetworkPacket* packet, uint32_t slot) const;
    // The occupied record of a slot from the network; none for any other.
    TNetPlayer* OccupiedPlayer(uint32_t slot) const;
    // Adds the line of a text id with a name (none: empty) in a colour.
    void ShowLine(const char* textId, const char16_t* name, int colour);
    // The name the selected profile gives this process's player.
    void GetLocalName(char16_t (&name)[32]);
    // Step 3 of a join: the machines of records somebody controls come on.
    void ShowControlledMachines();
    // A client's answer to a host that named a level it may not load.
    void RefuseLevel(const char* prefix, const char* reason);
    // The hosted Internet game as the master server lists it: its name,
    // players and a flags word in the form the server lists carry (the
    // level in bits 0-29, bit 30 a password), bit 31 when the player count
    // changed since the last description; kept until a keep-alive takes it.
    void DescribeHostedGame();

    // Synchronisation.
    // The objects OnSync sends, in order, into selected.
    void SelectSyncObjects();
    // Builds the periodic message of the id from the selected objects into
    // syncMessage; false (logged) when it cannot be built.
    bool BuildSync(uint16_t id);
    // Inflates c compressed bytes into inflated, which must come to exactly
    // u bytes (at most MaxSyncLength); false (logged with the prefix) else.
    bool Inflate(const char* prefix, const uint8_t* data, uint32_t c, uint32_t u);
    // Checks and reads the records of a ClientSync or ServerSync from the
    // sender's slot; on the host (hostSide) only the objects the sender
    // controls take theirs. 0, or 1 when the message was dropped.
    int ReadSync(const char* prefix, const TNetworkPacket* packet, int sender, bool hostSide);
    // The full state for a player, built in packed: its length, or 0
    // (logged) when it cannot be built.
    int BuildFullSync(const TNetPlayer& player);
    // Sends it reliably to the player's peer: false when nothing was built,
    // and then nothing is sent.
    bool SendFullSync(const TNetPlayer& player);
    // Sends a control message of the kind to every occupied slot.
    template <class M>
    void SendControl(uint32_t slot, uint32_t syncIndex);
    // The host's codes of ServerSpecial: true when the code is one that
    // runs there (its result in result).
    bool RunHostSpecial(const TNetSpecial& message, int& result);
    // What ClientSpecial does by code: 0 done (or a code without effect),
    // 1 when it names no machine, tree or log of the level.
    int RunClientSpecial(const TNetSpecial& message);

    // What the game messages reach the game through; the program's by
    // default.
    TGameServices* services = nullptr;
    TNetPlayer players[MaxPlayers];
    // On the host: the slot's player has had the full state since its
    // connection took the slot (a join gets it once).
    bool fullStateGiven[MaxPlayers] = {};
    // The flags of the hosted game, stored when hosting starts.
    uint32_t hostedFlags = 0;
    // The host accepted this program's connection (ENet's connect came):
    // until then a closed connection means the host never answered.
    bool hostAnswered = false;
    // The synchronisation's reusable buffers: the records, the outgoing
    // message, the compressed bytes and the inflated ones. They grow on
    // demand and go with the manager.
    DArray<TSyncObject*, 0> selected;
    TMemoryStream syncRecords;
    TMemoryStream syncMessage;
    DArray<uint8_t, 0> packed;
    DArray<uint8_t, 0> inflated;
};

extern TMultiPlayerGameManager* g_MultiPlayerGameManager;

// The UTF-8 form of a wide text for the log; "" when it does not convert.
struct TLogText
{
    explicit TLogText(const char16_t* text);
    char text[512];
};
