/*
 * Announces a hosted game to the master server, keeps that entry alive, withdraws it, and opens
 * paths for clients that want to join. OnUpdate drives the sending side through the registration
 * states, while OnReceiveDatagram picks master protocol messages out of the host's traffic and
 * dispatches them to the handlers. Both use the game host's own socket through a borrowed
 * TServerBrowserSocket, so punches and pongs leave from the port that the game itself uses. A
 * nonzero keyB marks a valid registration. Answers of the master count only once _Register has
 * resolved its endpoint, because _FromMaster compares senders with it.
 */
#include "network/browser/TServerBrowserGame.h"

#include "core/system/TSystemLog.h"
#include "core/system/TTimer.h"
#include "engine/system/variables/TDeferredVariable.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "network/multiplayer/TMultiPlayerMethods.h"
#include "network/transport/TNetAddress.h"
#include "network/transport/TNetworkServer.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* RegisterPrefix = "TServerBrowserGame::_Register(): ";
constexpr const char* CreateResultPrefix = "TServerBrowserGame::OnServerCreateResult(): ";
constexpr const char* KeepAlivePrefix = "TServerBrowserGame::_KeepAlive(): ";
constexpr const char* UnregisterPrefix = "TServerBrowserGame::_Unregister(): ";
constexpr const char* PunchPrefix = "TServerBrowserGame::_PunchHoles(): ";
constexpr const char* ReceivePrefix = "TServerBrowserGame::OnReceiveDatagram(): warning: ";

// Gives -1 when there is no server or no host, which OnUpdate and OnHostClosing take as a sign to
// do nothing.
int HostHandle(TNetworkServer* server)
{
    return server && server->host ? static_cast<int>(server->host->socket) : -1;
}

const char* MasterAddressText()
{
    TDeferredVariable address("multiplayer_master_address");
    return address.GetValue().name.asChar();
}

int ReadInteger(const char* variable)
{
    TDeferredVariable value(variable);
    return value.GetValue().ToInt();
}

} // namespace

float TServerBrowserGame::GameTime()
{
    return g_Timer ? g_Timer->GetGameTime() : 0.0f;
}

// A handler returns 0 when it has dealt with the message; any other value makes OnReceiveDatagram
// clear the received header.
TServerBrowserGame::TServerBrowserGame()
{
    RegisterHandler<TMsgServerCreateResult, &TServerBrowserGame::OnServerCreateResult>();
    RegisterHandler<TMsgServerDestroyResult, &TServerBrowserGame::OnServerDestroyResult>();
    RegisterHandler<TMsgServerAliveResult, &TServerBrowserGame::OnServerAliveResult>();
    RegisterHandler<TMsgServerBeginHolePunch, &TServerBrowserGame::OnServerBeginHolePunch>();
    RegisterHandler<TMsgClientPing, &TServerBrowserGame::OnClientPing>();
}

// Keeps the interval within 15 to 150 seconds: 10 gives 15 and 200 gives 150. A value that is not
// of a number type gives 15. The same interval limits the waits for the register and unregister
// answers.
int TServerBrowserGame::KeepAliveInterval()
{
    TDeferredVariable variable("multiplayer_master_alive_interval");
    const TVariableValue& value = variable.GetValue();
    const bool readable = value.type == TVariableValue::TypeInt || value.type == TVariableValue::TypeHex ||
                          value.type == TVariableValue::TypeFloat;
    const int interval = readable ? value.ToInt() : 15;
    if (interval < 15)
        return 15;
    return interval > 150 ? 150 : interval;
}

// Returns 0 for datagrams that are not of the master protocol, and 1 for those that are, even when
// their handler refuses them. The header is copied out because data need not be aligned for
// TMsgHeader.
int TServerBrowserGame::OnReceiveDatagram(TNetworkHostRecord* record, const uint8_t* data, uint32_t length,
                                          const TNetAddress& sender)
{
    if (!data || length < MasterProtocol::HeaderSize)
        return 0;
    TMsgHeader header;
    std::memcpy(&header, data, sizeof(header));
    if (header.magic != MasterProtocol::Magic || header.version != MasterProtocol::Version)
        return 0;
    const int handle = record && record->host ? static_cast<int>(record->host->socket) : -1;
    TServerBrowserSocket socket;
    socket.Borrow(handle, data, length, sender);
    if (Dispatch(this, &socket) != 0)
        socket.ClearReceivedHeader();
    return 1;
}

// Moves the registration towards registrationWanted, one step per call. An unanswered request
// falls back to idle after the interval: registering since 100 with an interval of 15, it turns
// idle at the first update past 115 and registers again on the one after. If a create result
// arrives when the game is no longer wanted, the state becomes registered and the next call
// unregisters it.
void TServerBrowserGame::OnUpdate(TNetworkServer* server)
{
    const int handle = HostHandle(server);
    if (handle < 0)
        return;
    const float now = _Now();
    const int interval = KeepAliveInterval();
    TServerBrowserSocket socket;
    socket.Borrow(handle, nullptr, 0, TNetAddress{});
    if (registrationWanted)
    {
        if (keyB == 0)
        {
            if (state == StateRegistering)
            {
                if (now > stateTime + static_cast<float>(interval))
                    _SetState(StateIdle);
            }
            else
            {
                _Register(socket);
            }
        }
        else if (state == StateRegistered)
        {
            _KeepAlive(socket);
            _PunchHoles(socket);
        }
        return;
    }
    if (state == StateUnregistering)
    {
        if (now > stateTime + static_cast<float>(interval))
            _SetState(StateIdle);
    }
    else if (state == StateRegistering || state == StateRegistered)
    {
        _Unregister(socket);
    }
}

// Sends the withdrawal while the host's socket can still be used, whatever registrationWanted
// says.
void TServerBrowserGame::OnHostClosing(TNetworkServer* server)
{
    const int handle = HostHandle(server);
    if (handle < 0)
        return;
    TServerBrowserSocket socket;
    socket.Borrow(handle, nullptr, 0, TNetAddress{});
    _Unregister(socket);
}

// Stamps the time even when the state stays the same, so each call restarts the waits measured
// from stateTime.
void TServerBrowserGame::_SetState(int newState)
{
    state = newState;
    stateTime = _Now();
}

void TServerBrowserGame::_Register(TServerBrowserSocket& socket)
{
    if (keyB != 0)
        return;
    // Set before resolving and sending, so that a failure in either also waits out the interval in
    // OnUpdate instead of trying again on each update.
    _SetState(StateRegistering);
    const char* host = MasterAddressText();
    const int port = ReadInteger("multiplayer_master_port_game");
    char portText[16];
    std::snprintf(portText, sizeof(portText), "%d", port);
    if (TSocket::ResolveAddress(portText, &masterEndpoint, host) != 0)
    {
        if (resolveClock.Ready(_Now()))
            LOG_PRINT(RegisterPrefix, "Unable to resolve master server address %s:%d", host, port);
        return;
    }
    privateEndpoint = GetPrivateEndpoint(masterEndpoint, socket);
    TMsgGameCreate message{};
    message.game = description;
    // Sent inverted, in the same form as in the client's hole punch request.
    message.privateAddressComplement = ~privateEndpoint.address;
    message.privatePort = privateEndpoint.port;
    socket.Build(message);
    if (socket.SendMessage(masterEndpoint) != 0 && registerSendClock.Ready(_Now()))
        LOG_PRINT(RegisterPrefix, "Error initiating game register with master server.");
}

// A zero address means that the master has not been resolved yet, so nothing can come from it.
bool TServerBrowserGame::_FromMaster(const TServerBrowserSocket& socket, const char* message)
{
    if (masterEndpoint.address != 0 && SameEndpoint(socket.Peer(), masterEndpoint))
        return true;
    char sender[32];
    if (strangerClock.Ready(_Now()))
        LOG_WARNING(ReceivePrefix, "%s from %s is not the master server's: ignored", message,
                    MasterProtocol::FormatEndpoint(socket.Peer(), sender, sizeof(sender)));
    return false;
}

int TServerBrowserGame::OnServerCreateResult(const TMsgServerCreateResult& message, TServerBrowserSocket& socket)
{
    if (!_FromMaster(socket, TMsgServerCreateResult::TypeName_))
        return 1;
    if (message.result != 0)
    {
        if (createErrorClock.Ready(_Now()))
            LOG_PRINT(CreateResultPrefix, "Master server sent error during register: %d", message.result);
        Reset();
        return 0;
    }
    LOG_PRINT(CreateResultPrefix, "Registered with master server.");
    keyA = message.keyA;
    keyB = message.keyB;
    publicEndpoint = message.publicEndpoint;
    _SetState(StateRegistered);
    return 0;
}

// Clearing keyB ends the registration, and clearing lastKeepAlive makes the first keep-alive of
// the next one go out at once.
void TServerBrowserGame::Reset()
{
    lastKeepAlive = 0.0f;
    keyA = 0;
    keyB = 0;
    _SetState(StateIdle);
}

void TServerBrowserGame::_KeepAlive(TServerBrowserSocket& socket)
{
    if (keyB == 0)
        return;
    const float now = _Now();
    // Zero means none was sent yet. With an interval of 15, one sent at 100 allows the next from
    // 115 on.
    if (lastKeepAlive != 0.0f && now < lastKeepAlive + static_cast<float>(KeepAliveInterval()))
        return;
    if (g_MultiPlayerManager && g_MultiPlayerManager->listener)
        g_MultiPlayerManager->listener->OnKeepAlive();
    TMsgGameAlive message{};
    message.keyA = keyA;
    message.keyB = keyB;
    message.game = description;
    // Cleared only after the copy above, so this message still carries the flag and later ones do
    // not until it is set again.
    description.flags &= ~CountChangedFlag;
    socket.Build(message);
    if (socket.SendMessage(masterEndpoint) != 0)
    {
        if (keepAliveClock.Ready(now))
            LOG_PRINT(KeepAlivePrefix, "Unable to initiate keep alive with master server.");
        // lastKeepAlive stays as it was, so the next update tries again.
        return;
    }
    // A keep-alive at time 0 still counts as sent.
    lastKeepAlive = now != 0.0f ? now : 1e-6f;
}

int TServerBrowserGame::OnServerAliveResult(const TMsgServerAliveResult& message, TServerBrowserSocket& socket)
{
    if (!_FromMaster(socket, TMsgServerAliveResult::TypeName_))
        return 1;
    // A refusal drops the keys; if the game is still wanted, OnUpdate then registers it anew.
    if (message.result != 0)
        Reset();
    return 0;
}

void TServerBrowserGame::_Unregister(TServerBrowserSocket& socket)
{
    // Without a key there is no registration to withdraw, as when the create result is still
    // outstanding, so going idle is enough.
    if (keyB == 0 || socket.handle < 0)
    {
        _SetState(StateIdle);
        return;
    }
    TMsgGameDestroy message{keyA, keyB};
    socket.Build(message);
    if (socket.SendMessage(masterEndpoint) != 0 && unregisterClock.Ready(_Now()))
        LOG_PRINT(UnregisterPrefix, "Unable to initiate unregister game with master server.");
    // The order counts: the message took the keys before Reset clears them, and Reset leaves the
    // state idle, so unregistering has to be set after it.
    Reset();
    _SetState(StateUnregistering);
}

int TServerBrowserGame::OnServerDestroyResult(const TMsgServerDestroyResult&, TServerBrowserSocket& socket)
{
    if (!_FromMaster(socket, TMsgServerDestroyResult::TypeName_))
        return 1;
    // A late answer must not disturb a registration that has been granted since; that one has its
    // keyB set.
    if (keyB == 0)
        _SetState(StateIdle);
    return 0;
}

// Only queues the request; _PunchHoles does the sending on later updates, while the game is
// registered. A full queue refuses the message.
int TServerBrowserGame::OnServerBeginHolePunch(const TMsgServerBeginHolePunch& message, TServerBrowserSocket& socket)
{
    if (!_FromMaster(socket, TMsgServerBeginHolePunch::TypeName_))
        return 1;
    if (pendingCount >= MaxPendingPunches)
        return 1;
    pending[pendingCount++] = TPendingHolePunch{message.first, message.second, 0.0f, 0};
    return 0;
}

// Fills the gap with the last entry, so the order is not kept: removing 0 from A, B, C leaves C,
// B. A loop must look at the same index again afterwards.
void TServerBrowserGame::_RemovePunch(int index)
{
    pending[index] = pending[--pendingCount];
}

void TServerBrowserGame::_PunchHoles(TServerBrowserSocket& socket)
{
    const float now = _Now();
    int i = 0;
    while (i < pendingCount)
    {
        TPendingHolePunch& punch = pending[i];
        char first[32];
        char second[32];
        LOG_PRINT(PunchPrefix, "Punching holes %d: %s [%s]", i,
                  MasterProtocol::FormatEndpoint(punch.first, first, sizeof(first)),
                  MasterProtocol::FormatEndpoint(punch.second, second, sizeof(second)));
        // A lastSend of 0 means never sent, so a new entry goes out at once. That is why a send at
        // time 0 is stored as a tiny positive time.
        if (punch.lastSend == 0.0f || now >= punch.lastSend + PunchSpacing)
        {
            punch.lastSend = now != 0.0f ? now : 1e-6f;
            socket.Build(TMsgGameHolePunch{keyA});
            // Even attempts go to second and odd ones to first, beginning with second. A failed
            // send uses up an attempt as well.
            socket.SendMessage(punch.attempts % 2 == 0 ? punch.second : punch.first);
            if (++punch.attempts >= PunchAttempts)
            {
                _RemovePunch(i);
                // punch now refers to whichever entry was moved into this place, so it must not be
                // used further and i must not advance.
                continue;
            }
        }
        ++i;
    }
}

// A ping that got through shows that the path from this sender is open, so punches queued for
// either of its endpoints are dropped. It comes from a client, hence no _FromMaster check. The
// counter goes back unchanged, since only the client's own clock gives it a meaning.
int TServerBrowserGame::OnClientPing(const TMsgClientPing& message, TServerBrowserSocket& socket)
{
    const TNetAddress sender = socket.Peer();
    int i = 0;
    while (i < pendingCount)
    {
        if (SameEndpoint(pending[i].first, sender) || SameEndpoint(pending[i].second, sender))
            _RemovePunch(i);
        else
            ++i;
    }
    TMsgGamePong pong{};
    pong.serverId = message.serverId;
    pong.counter = message.counter;
    socket.Build(pong);
    return socket.SendMessage(sender) == 0 ? 0 : 2;
}
