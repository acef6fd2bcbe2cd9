// Players in a running game: state changes, players joining and leaving,
// disconnects and the chat.
#include "netgame/TMultiPlayerGameManager.h"

#include "core/system/TSystemLog.h"
#include "network/multiplayer/NetMessages.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "netgame/ReceivedMessage.h"
#include "netgame/TReceived.h"
#include "netgame/TGameServices.h"

// The host records a player's new state and tells the others. The state matters beyond display:
// OnSync sends updates to a joiner once it is StatePlaying here. Returns 2 if the sender reports
// for another slot or reports a state it may not choose.
int TServerStatusChange::Process(const TNetworkPacket* packet)
{
    static const char* const prefix = "TServerStatusChange::Process(): ";
    TMultiPlayerGameManager* game = g_MultiPlayerGameManager;
    TServerStatusChange message;
    if (!game || !ReadMessage(packet, message))
        return 1;
    TNetPlayer* player = game->OccupiedPlayer(message.slot);
    if (!player)
        return 1;
    if (!game->IsSendersSlot(prefix, packet, message.slot))
        return 2;
    // A player reports only that it loads or plays; leaving goes through
    // ServerDisconnect and freeing a slot is the host's.
    if (message.state != TNetPlayer::StateLoading && message.state != TNetPlayer::StatePlaying)
    {
        LOG_PRINT(prefix, "refused: playedid=%d newstate=%u", static_cast<int>(message.slot), message.state);
        return 2;
    }
    LOG_PRINT(prefix, "playedid=%d newstate=%d", static_cast<int>(message.slot), static_cast<int>(message.state));
    // The host's record is set here, which is why the relay skips the host. The sender is skipped
    // by its slot, as it knows its own state.
    player->state = static_cast<int32_t>(message.state);
    TClientStatusChange relay = NewMessage<TClientStatusChange>();
    relay.slot = message.slot;
    relay.state = message.state;
    relay.SendToPlayers(TNetMessage::SkipHost | TNetMessage::SkipKey, static_cast<int>(message.slot), sizeof(relay));
    return 0;
}

// Takes over a state the host has already checked, so the value is not tested again. A slot this
// client does not know as occupied gives 1 and stays as it is.
int TClientStatusChange::Process(const TNetworkPacket* packet)
{
    TMultiPlayerGameManager* game = g_MultiPlayerGameManager;
    TClientStatusChange message;
    if (!game || !ReadMessage(packet, message))
        return 1;
    TNetPlayer* player = game->OccupiedPlayer(message.slot);
    if (!player)
        return 1;
    LOG_PRINT("TClientStatusChange::Process(): ", "playedid=%d newstate=%d", static_cast<int>(message.slot),
              static_cast<int>(message.state));
    player->state = static_cast<int32_t>(message.state);
    return 0;
}

// Comes from TServerFullSync, once the newcomer has been sent the game state. The newcomer itself
// is skipped there and learns of the players from its full state instead.
int TClientPlayerNew::Process(const TNetworkPacket* packet)
{
    LOG_PRINT("TClientPlayerNew::Process(): ", "%s", "");
    TReceived<TClientPlayerNew> received;
    if (!received.Read(packet))
        return 1;
    auto& [game, multi, message] = received;
    // A range test rather than OccupiedPlayer, which the other handlers use: the slot of a new
    // player is expected to be free here still.
    if (message.slot >= static_cast<uint32_t>(TMultiPlayerGameManager::MaxPlayers))
        return 1;
    char16_t name[32];
    message.name.Get(name);
    multi->AddPlayer(static_cast<int>(message.slot), name);
    game->ShowLine("LocaMPNewPlayerConnected", name, TMultiPlayerGameManager::ColourPlayers);
    return 0;
}

// Returns 1 for a slot that is not occupied, so a repeated message neither shows a second line nor
// deletes again.
int TClientPlayerDelete::Process(const TNetworkPacket* packet)
{
    LOG_PRINT("TClientPlayerDelete::Process(): ", "%s", "");
    TReceived<TClientPlayerDelete> received;
    if (!received.Read(packet))
        return 1;
    auto& [game, multi, message] = received;
    const TNetPlayer* player = game->OccupiedPlayer(message.slot);
    if (!player)
        return 1;
    char16_t name[32];
    // The name is in the player's record, so it has to be copied out and shown before DeletePlayer
    // gives the slot up.
    player->name.Get(name);
    game->ShowLine("LocaMPNewPlayerDisconnected", name, TMultiPlayerGameManager::ColourPlayers);
    multi->DeletePlayer(static_cast<int>(message.slot));
    return 0;
}

// A player leaving by its own choice. The reason is logged and has no other effect; the removal is
// the same for each.
int TServerDisconnect::Process(const TNetworkPacket* packet)
{
    static const char* const prefix = "TServerDisconnect::Process(): ";
    TReceived<TServerDisconnect> received;
    if (!received.Read(packet))
        return 1;
    auto& [game, multi, message] = received;
    LOG_PRINT(prefix, "playerid=%d disconnect %d", static_cast<int>(message.slot), static_cast<int>(message.reason));
    // Without this test a player could remove another by sending that player's slot.
    if (!game->IsSendersSlot(prefix, packet, message.slot))
        return 2;
    multi->RemovePlayer(static_cast<int>(message.slot));
    return 0;
}

// The host has ended this client's part in the game, for example with one of the refusals of
// TServerClientInfo. GetReasonText turns the reason number into the text and colour of the line
// shown; then the connection is dropped and the level left.
int TClientDisconnect::Process(const TNetworkPacket* packet)
{
    TMultiPlayerGameManager* game = g_MultiPlayerGameManager;
    TClientDisconnect message;
    if (!game || !ReadMessage(packet, message))
        return 1;
    const TMultiPlayerGameManager::TReasonText shown = TMultiPlayerGameManager::GetReasonText(message.reason);
    // Logged before LostServer, while the address of the joined game is still at hand.
    LOG_PRINT("TClientDisconnect::Process(): ", "the host ends this program's part in the game at %s: %s",
              game->JoinedAddress().c_str(), shown.textId);
    game->ShowLine(shown.textId, nullptr, shown.colour);
    game->LostServer();
    game->services->LeaveLevel();
    return 0;
}

// The host passes chat on under the sender's slot. The text is logged ahead of the sender check,
// so a refused line can still be found in the log.
int TServerChat::Process(const TNetworkPacket* packet)
{
    static const char* const prefix = "TServerChat::Process(): ";
    TMultiPlayerGameManager* game = g_MultiPlayerGameManager;
    TServerChat message;
    if (!game || !ReadMessage(packet, message))
        return 1;
    char16_t text[128];
    message.text.Get(text);
    LOG_PRINT(prefix, "playerid=%d message='%s'", static_cast<int>(message.slot), TLogText(text).text);
    if (!game->IsSendersSlot(prefix, packet, message.slot))
        return 2;
    // Relayed in the safe form only: cut, terminated, zeros after the end.
    TClientChat relay = NewMessage<TClientChat>();
    relay.slot = message.slot;
    relay.text.Set(text);
    // No skip flag is set, so the one who wrote the line is not left out: it gets its text back
    // through TClientChat like the others.
    relay.SendToPlayers(0, -1, sizeof(relay));
    return 0;
}

// The message carries a slot and no name. The name shown is the one in this program's own player
// record, so a line from a slot not known here is logged but not displayed.
int TClientChat::Process(const TNetworkPacket* packet)
{
    TMultiPlayerGameManager* game = g_MultiPlayerGameManager;
    TClientChat message;
    if (!game || !ReadMessage(packet, message))
        return 1;
    char16_t text[128];
    message.text.Get(text);
    LOG_PRINT("TClientChat::Process(): ", "playerid=%d message='%s'", static_cast<int>(message.slot),
              TLogText(text).text);
    const TNetPlayer* player = game->OccupiedPlayer(message.slot);
    if (!player)
        return 1;
    char16_t name[32];
    player->name.Get(name);
    game->services->AddChatLine(text, name, TMultiPlayerGameManager::ColourChat);
    return 0;
}
