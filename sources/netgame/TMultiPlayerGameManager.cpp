/*
 * Connects the multiplayer manager's events to the game: BeginManager installs this object as
 * listener and registers the message handlers, after which the callbacks send messages, add chat
 * lines or leave the level through the services. Slots are resolved through the multiplayer
 * manager, which decides whether a record is occupied. On a host with an Internet game, creation,
 * keep-alive and destruction maintain the description and the registration wish held by the server
 * browser. On a client, hostAnswered carries over from the connect to the disconnect, to tell a
 * refused or unanswered join from a closed game.
 */
#include "netgame/TMultiPlayerGameManager.h"

#include "core/system/TSystemLog.h"
#include "core/system/WideText.h"
#include "engine/system/managers/TManagerManager.h"
#include "network/multiplayer/NetMessages.h"
#include "network/browser/TBroadcastAnswer.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "network/transport/TNetworkClient.h"
#include "network/transport/TNetworkPacket.h"
#include "network/transport/TNetworkServer.h"
#include "network/browser/TServerBrowser.h"
#include "netgame/TGameServices.h"
#include "netgame/TProgramGameServices.h"

#include <cstring>
#include <string>

TMultiPlayerGameManager* g_MultiPlayerGameManager = nullptr;

namespace {

// Both statics are built once, in this order, so the manager exists before its address is
// registered. The call comes from the initialiser of s_Registered, during static initialisation,
// so g_ManagerManager must be usable by then.
int RegisterMultiPlayerGameManager()
{
    static TMultiPlayerGameManager manager;
    static const int registered = g_ManagerManager->RegisterManager("MultiPlayerGame", "MultiPlayerGame",
                                                                    &g_MultiPlayerGameManager, &manager);
    return registered;
}

[[maybe_unused]] const int s_Registered = RegisterMultiPlayerGameManager();

// Indexed directly by TReason, so the order of the rows must follow the enum: reason 5,
// ReasonInvalidPassword, picks the sixth row. A new reason needs its row at the matching place.
constexpr TMultiPlayerGameManager::TReasonText ReasonTexts[] = {
    {"LocaMPDisconnectNormal", TMultiPlayerGameManager::ColourInfo},
    {"LocaMPInvalidversion", TMultiPlayerGameManager::ColourInfo},
    {"LocaMPDisconnectServerShutdown", TMultiPlayerGameManager::ColourInfo},
    {"LocaMPDisconnectServerIsFull", TMultiPlayerGameManager::ColourWarning},
    {"LocaMPDisconnect", TMultiPlayerGameManager::ColourInfo},
    {"LocaMPDisconnectInvalidPassword", TMultiPlayerGameManager::ColourWarning},
    {"LocaMPDisconnectKicked", TMultiPlayerGameManager::ColourWarning},
    {"LocaMPDisconnectBanned", TMultiPlayerGameManager::ColourWarning},
};
constexpr TMultiPlayerGameManager::TReasonText UnknownReason{"LocaMPDisconnectUnknownReason",
                                                             TMultiPlayerGameManager::ColourWarning};

// Registers the handler of a message kind of this manager.
template <class M>
void RegisterHandler(TMultiPlayerManager* multi, const char* name)
{
    multi->Register<M>(name, &M::Process, 0);
}

} // namespace

TLogText::TLogText(const char16_t* wide)
{
    // A null text and a failed conversion both end as the empty string, so text can be logged in
    // either case.
    if (!wide || __Utf16ToUtf8(text, sizeof(text), wide) < 0)
        text[0] = '\0';
}

TMultiPlayerGameManager::TReasonText TMultiPlayerGameManager::GetReasonText(uint32_t reason)
{
    // The reason may come from the network. Being unsigned, it needs only the upper test: 7 is the
    // last row, while 8 or 0xFFFFFFFF gets UnknownReason.
    return reason < sizeof(ReasonTexts) / sizeof(ReasonTexts[0]) ? ReasonTexts[reason] : UnknownReason;
}

uint32_t TMultiPlayerGameManager::GetKickReason(int kind)
{
    switch (kind)
    {
    case 1:
        return ReasonServerShutdown;
    case 2:
        return ReasonDisconnect;
    case 3:
        return ReasonKicked;
    default:
        return ReasonNormal;
    }
}

TMultiPlayerGameManager::TMultiPlayerGameManager() : services(&TProgramGameServices::Instance()) {}

TMultiPlayerGameManager::~TMultiPlayerGameManager()
{
    // Withdraws only what still points here; a listener or manager set in the meantime by someone
    // else stays.
    if (g_MultiPlayerManager && g_MultiPlayerManager->listener == this)
        g_MultiPlayerManager->SetListener(nullptr);
    if (g_MultiPlayerGameManager == this)
        g_MultiPlayerGameManager = nullptr;
}

TMultiPlayerManager* TMultiPlayerGameManager::Multi() const
{
    return g_MultiPlayerManager;
}

void TMultiPlayerGameManager::BeginManager()
{
    TMultiPlayerManager* multi = Multi();
    if (!multi)
        return;
    // The services begin before the listener is set and before the first handler is registered.
    // Without a multiplayer manager none of this happens, the services' start included.
    services->Begin();
    multi->SetListener(this);
    // Every kind gets its entry, then its handler.
    for (const TNetMessageInfo& info : NetMessages::Table)
        multi->RegisterEntry(info.id, info.name, info.size, info.flags, info.direction, nullptr);
    RegisterHandler<TClientConnect>(multi, "ClientConnect");
    RegisterHandler<TClientDisconnect>(multi, "ClientDisconnect");
    RegisterHandler<TClientStartGame>(multi, "ClientStartGame");
    RegisterHandler<TClientStatusChange>(multi, "ClientStateChange");
    RegisterHandler<TClientPlayerNew>(multi, "ClientPlayerNew");
    RegisterHandler<TClientPlayerDelete>(multi, "ClientPlayerDelete");
    RegisterHandler<TClientChat>(multi, "ClientChat");
    RegisterHandler<TServerStatusChange>(multi, "ServerStateChange");
    RegisterHandler<TServerClientInfo>(multi, "ServerClientInfo");
    RegisterHandler<TServerDisconnect>(multi, "ServerDisconnect");
    RegisterHandler<TServerChat>(multi, "ServerChat");
    RegisterHandler<TClientControlActivate>(multi, "ClientControlActivate");
    RegisterHandler<TClientControlDenied>(multi, "ClientControlDenied");
    RegisterHandler<TClientControlDeactivate>(multi, "ClientControlDeactivate");
    RegisterHandler<TClientFullSync>(multi, "ClientFullSync");
    RegisterHandler<TClientSync>(multi, "ClientSync");
    RegisterHandler<TClientLights>(multi, "ClientLights");
    RegisterHandler<TClientSpecial>(multi, "ClientSpecial");
    RegisterHandler<TServerControlActivate>(multi, "ServerControlActivate");
    RegisterHandler<TServerControlDeactivate>(multi, "ServerControlDeactivate");
    RegisterHandler<TServerFullSync>(multi, "ServerFullSync");
    RegisterHandler<TServerSync>(multi, "ServerSync");
    RegisterHandler<TServerLights>(multi, "ServerLights");
    RegisterHandler<TServerSpecial>(multi, "ServerSpecial");
    RegisterHandler<TServerKeyInfo>(multi, "ServerKeyInfo");
}

TNetPlayer* TMultiPlayerGameManager::GetPlayer(int slot)
{
    // Gives the record whether or not a player holds it; OccupiedPlayer is the one that answers
    // null for a free slot.
    return slot >= 0 && slot < MaxPlayers ? &players[slot] : nullptr;
}

TNetPlayer* TMultiPlayerGameManager::OccupiedPlayer(uint32_t slot) const
{
    TMultiPlayerManager* multi = Multi();
    // The unsigned comparison also turns away negative slots that were cast: -1 arrives as
    // 4294967295 and fails the test against 16.
    return multi && slot < static_cast<uint32_t>(MaxPlayers) ? multi->GetPlayer(static_cast<int>(slot)) : nullptr;
}

bool TMultiPlayerGameManager::IsSendersSlot(const char* prefix, const TNetworkPacket* packet, uint32_t slot) const
{
    const TMultiPlayerManager* multi = Multi();
    // A peer without a slot gives -1. The test for own >= 0 must come before the cast, or a
    // message naming slot 0xFFFFFFFF would match it.
    const int own = multi ? multi->FindSlotByPeer(static_cast<int>(packet->peerId)) : -1;
    if (own >= 0 && static_cast<uint32_t>(own) == slot)
        return true;
    LOG_PRINT(prefix, "refused: peer %u (playerid=%d) names playerid=%u", packet->peerId, own, slot);
    return false;
}

void TMultiPlayerGameManager::ShowLine(const char* textId, const char16_t* name, int colour)
{
    // The localized text stays valid only until the next GetText, so it is handed on at once and
    // not kept.
    services->AddChatLine(services->GetText(textId), name ? name : u"", colour);
}

// The fallback's sizeof counts bytes and includes the terminator: ten char16_t, 20 bytes, well
// within the 32 characters of name.
void TMultiPlayerGameManager::GetLocalName(char16_t (&name)[32])
{
    // Without a selected profile the player stays anonymous.
    if (!services->GetSelectedProfileName(name))
        std::memcpy(name, u"Anonymous", sizeof(u"Anonymous"));
}

void TMultiPlayerGameManager::OnClientConnect()
{
    LOG_PRINT("TMultiPlayerGameManager::OnClientConnect(): ", "client connection accepted");
    hostAnswered = true;
}

void TMultiPlayerGameManager::OnLeave(int reason)
{
    TMultiPlayerManager* multi = Multi();
    TServerDisconnect message{};
    message.id = TServerDisconnect::Id_;
    message.size = TServerDisconnect::Size_;
    // Without a multiplayer manager the slot becomes 0xFFFFFFFF, which OccupiedPlayer resolves to
    // nobody.
    message.slot = static_cast<uint32_t>(multi ? multi->localPlayerId : -1);
    message.reason = static_cast<uint32_t>(reason);
    // The notice goes out before the level is left.
    message.SendToServer(sizeof(message));
    services->LeaveLevel();
}

void TMultiPlayerGameManager::OnKick(int slot, int kind)
{
    // A negative slot becomes a large unsigned number here and finds no player, so nothing is
    // sent.
    const TNetPlayer* player = OccupiedPlayer(static_cast<uint32_t>(slot));
    if (!player)
        return;
    TClientDisconnect message{};
    message.id = TClientDisconnect::Id_;
    message.size = TClientDisconnect::Size_;
    // The kind is translated, not passed through: kind 3 is sent as reason 6, and an unlisted kind
    // as reason 0. The player's record is not touched here.
    message.reason = GetKickReason(kind);
    message.SendToPeer(player->peer, sizeof(message));
}

void TMultiPlayerGameManager::OnClientDisconnect()
{
    const TMultiPlayerManager* multi = Multi();
    // Either sign is enough to count as answered: the accepted connection or a player slot already
    // assigned. Only when both are missing is the failed join logged as an error.
    if (!hostAnswered && !(multi && multi->localPlayerId >= 0))
    {
        // The program stays where it is (at the menu for a join typed in
        // the console); the log says why nothing came of the join.
        LOG_ERROR("TMultiPlayerGameManager::OnClientDisconnect(): error: ",
                  "unable to join the game at %s: the host did not answer", JoinedAddress().c_str());
    }
    else
    {
        LOG_PRINT("TMultiPlayerGameManager::OnClientDisconnect(): ", "client connection closed");
    }
    // Cleared for the next join, which would otherwise be taken as answered from the start. The
    // message above has to be chosen before this.
    hostAnswered = false;
    LostServer();
}

std::string TMultiPlayerGameManager::JoinedAddress() const
{
    const TMultiPlayerManager* multi = Multi();
    // The peer can be absent at this point, so each link is tested and a placeholder is returned;
    // the result is for log lines only.
    if (!multi || !multi->client || !multi->client->peer)
        return "an unknown address";
    const ENetAddress& address = multi->client->peer->address;
    char text[64] = {};
    if (enet_address_get_host_ip(&address, text, sizeof(text)) != 0)
        return "an unknown address";
    return std::string(text) + " port " + std::to_string(address.port);
}

void TMultiPlayerGameManager::OnServerDisconnect(int peer)
{
    LOG_PRINT("TMultiPlayerGameManager::OnServerDisconnect(): ", "%s", "");
    if (TMultiPlayerManager* multi = Multi())
        multi->RemovePlayer(multi->FindSlotByPeer(peer));
}

void TMultiPlayerGameManager::OnServerCreate()
{
    const TMultiPlayerManager* multi = Multi();
    if (!multi)
        return;
    // Stored ahead of the LAN test, so that a LAN game has its flags here as well.
    hostedFlags = multi->serverFlags;
    if (multi->serverFlags & TMultiPlayerManager::ServerLanOnly)
        return;
    // Drops the bits of an earlier game, above all a count-changed mark, which DescribeHostedGame
    // would otherwise carry over. Registration is asked for last, when the description is filled
    // in.
    GetServerBrowser().description.flags = 0;
    DescribeHostedGame();
    GetServerBrowser().registrationWanted = 1;
}

void TMultiPlayerGameManager::OnKeepAlive()
{
    const TMultiPlayerManager* multi = Multi();
    // The server object alone does not mean hosting; its host must exist too.
    const bool hosting = multi && multi->server && multi->server->host;
    if (hosting && !(multi->serverFlags & TMultiPlayerManager::ServerLanOnly))
        DescribeHostedGame();
}

// The server lists read a game's flags as the level and the password bit, so
// the game describes itself in that form: its session flags (LAN only,
// password) would reach the list as a wrong level, and the level not at all.
void TMultiPlayerGameManager::DescribeHostedGame()
{
    const TMultiPlayerManager* multi = Multi();
    if (!multi)
        return;
    TGameInfo& game = GetServerBrowser().description;
    const uint16_t count = static_cast<uint16_t>(multi->playerCount);
    // Compared before playerCount is overwritten below; after that the change could no longer be
    // seen.
    const uint32_t countChanged = game.playerCount != count ? TServerBrowserGame::CountChangedFlag : 0u;
    std::memset(game.name, 0, sizeof(game.name));
    // Copies at most 31 characters over the zeroed field, so a longer name is cut.
    for (int i = 0; i < 31 && multi->serverName.text[i]; ++i)
        game.name[i] = multi->serverName.text[i];
    game.maxPlayers = static_cast<uint16_t>(multi->maxPlayers);
    game.playerCount = count;
    // The mask keeps the level out of the upper bits. Level 5 with a password gives 0x40000005,
    // and 0xC0000005 while a changed player count is marked. Without services the level is 0.
    const uint32_t level =
        static_cast<uint32_t>(services ? services->GetLevel() : 0) & TServerBrowserClient::LevelMask;
    const uint32_t password =
        multi->serverFlags & TMultiPlayerManager::ServerPassword ? TServerBrowserClient::PasswordFlag : 0u;
    // A change not yet sent stays marked.
    game.flags = level | password | countChanged | (game.flags & TServerBrowserGame::CountChangedFlag);
}

void TMultiPlayerGameManager::OnServerDestroy()
{
    const TMultiPlayerManager* multi = Multi();
    hostedFlags = 0;
    // A LAN game never asked for registration in OnServerCreate, so there is nothing to withdraw.
    // Without a multiplayer manager the wish is withdrawn all the same.
    if (multi && (multi->serverFlags & TMultiPlayerManager::ServerLanOnly))
        return;
    GetServerBrowser().registrationWanted = 0;
}

void TMultiPlayerGameManager::OnRequestFullSync()
{
    TServerFullSync message{};
    message.id = TServerFullSync::Id_;
    message.size = TServerFullSync::Size_;
    message.slot = static_cast<uint32_t>(Multi() ? Multi()->localPlayerId : -1);
    message.SendToServer(sizeof(message));
}

void TMultiPlayerGameManager::OnPlayerDelete(int slot)
{
    // The others hear of it from the message; the host's own player, whose
    // slot the message skips, here.
    if (const TNetPlayer* player = slot > 0 ? OccupiedPlayer(static_cast<uint32_t>(slot)) : nullptr)
    {
        char16_t name[32];
        player->name.Get(name);
        ShowLine("LocaMPNewPlayerDisconnected", name, ColourPlayers);
    }
    TClientPlayerDelete message{};
    message.id = TClientPlayerDelete::Id_;
    message.size = TClientPlayerDelete::Size_;
    message.slot = static_cast<uint32_t>(slot);
    message.SendToPlayers(TNetMessage::SkipHost | TNetMessage::SkipKey, slot, sizeof(message));
}

void TMultiPlayerGameManager::OnBroadcastAnswer(TBroadcastAnswer* answer)
{
    if (answer)
        answer->level = services->GetLevel();
}

int TMultiPlayerGameManager::SendChat(const char16_t* text)
{
    TMultiPlayerManager* multi = Multi();
    // Nothing is shown locally here: the line is only sent to the host, and a return of 0 means it
    // was handed over, not that it was delivered.
    if (!multi || !multi->IsConnected())
        return 1;
    TServerChat message{};
    message.id = TServerChat::Id_;
    message.size = TServerChat::Size_;
    message.slot = static_cast<uint32_t>(multi->localPlayerId);
    message.text.Set(text);
    message.SendToServer(sizeof(message));
    return 0;
}

void TMultiPlayerGameManager::LostServer()
{
    TMultiPlayerManager* multi = Multi();
    // Makes the call harmless on a host and when repeated: once the connection is down, a second
    // call shows no second line and does not leave the level again.
    if (!multi || !multi->IsConnected() || multi->IsServer())
        return;
    ShowLine("LocaMPDisconnected", nullptr, ColourWarning);
    multi->Disconnect(0);
    services->LeaveLevel();
}
