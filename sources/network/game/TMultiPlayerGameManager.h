#pragma once
// TMultiPlayerGameManager: the game's side of a multiplayer game, the
// manager "MultiPlayerGame". It owns the game messages: it registers one
// handler per message id with the multiplayer manager, is that manager's
// listener (TMultiPlayerMethods) and holds the 16 player records. It carries
// a player into a game and out of it (connect, client information, start,
// state changes, players joining and leaving, disconnects) and the chat,
// and shows each event as a line of the HUD's chat box.
//
// Rules:
// - The host acts only on messages whose player slot is the sending peer's
//   own; anything else is refused (2) with a log line naming both.
// - Slots, states, names, texts and level names from the network are
//   checked before use: a slot outside 0-15 names nobody (1); received texts
//   are cut to their field and terminated.
//
// Main thread only.

#include "engine/system/TManager.h"
#include "network/TMultiPlayerMethods.h"
#include "network/TNetPlayer.h"

#include <cstdint>

class TGameServices;
class TMultiPlayerManager;
struct TNetworkPacket;

class TMultiPlayerGameManager : public TManager, public TMultiPlayerMethods
{
public:
    static constexpr int MaxPlayers = 16;
    // Machines whose records join step 3 looks at: indexes 0-8.
    static constexpr int MachineCount = 9;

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
    void OnSync() override {}
    void OnRequestFullSync() override;
    void OnPlayerDelete(int slot) override;
    // Control of objects travels with the state synchronisation: nothing
    // here acts on it (1).
    int OnRequestControl(TSyncObject*) override { return 1; }
    int OnReleaseControl(TSyncObject*) override { return 1; }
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

    // What the game messages reach the game through; the program's by
    // default.
    TGameServices* services = nullptr;
    TNetPlayer players[MaxPlayers];
    // The flags of the hosted game, stored when hosting starts.
    uint32_t hostedFlags = 0;
};

extern TMultiPlayerGameManager* g_MultiPlayerGameManager;

// The UTF-8 form of a wide text for the log; "" when it does not convert.
struct TLogText
{
    explicit TLogText(const char16_t* text);
    char text[512];
};
