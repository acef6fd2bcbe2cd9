#pragma once
// TServerBrowserGame: the game server's side of the master protocol, as the
// raw-datagram filter of the game host. It takes master datagrams off the
// host's socket before ENet parses them, and before every servicing of the
// host it registers the hosted game, keeps the registration alive, punches
// holes towards clients the master names and answers their pings, all from
// the game port itself.
//
// Rules:
// - Results and hole-punch orders count only from the master endpoint
//   (address and port); pings come from anyone.
// - When hosting stops, OnHostClosing withdraws a registration before the
//   host goes, so the next game registers anew.
// - Times are game-timer seconds; the clock can be replaced by tests.
//
// Main thread only.

#include "network/browser/MasterMessages.h"
#include "network/browser/TMasterLogClock.h"
#include "network/transport/TNetworkConnectionFilter.h"
#include "network/browser/TServerBrowserMessageHandler.h"
#include "network/browser/TServerBrowserSocket.h"

#include <cstdint>

struct TPendingHolePunch
{
    TNetAddress first;
    TNetAddress second;
    float lastSend;
    int attempts;
};

class TServerBrowserGame : public TServerBrowserMessageHandler<TServerBrowserGame, TServerBrowserSocket>,
                           public TNetworkConnectionFilter
{
public:
    static constexpr const char* HandlerPrefix =
        "TServerBrowserMessageHandler<class TServerBrowserGame,class TServerBrowserSocket>::RegisterHandler(): ";
    static constexpr int StateIdle = 0;
    static constexpr int StateRegistering = 1;
    static constexpr int StateRegistered = 2;
    static constexpr int StateUnregistering = 3;
    static constexpr int MaxPendingPunches = 32;
    static constexpr int PunchAttempts = 8;
    // Bit 31 of the description's flags: the player count changed since the
    // last keep-alive, which carries it once.
    static constexpr uint32_t CountChangedFlag = 0x80000000u;
    static constexpr float PunchSpacing = 0.75f;

    TServerBrowserGame();

    int OnReceiveDatagram(TNetworkHostRecord* record, const uint8_t* data, uint32_t length,
                          const TNetAddress& sender) override;
    void OnUpdate(TNetworkServer* server) override;
    void OnHostClosing(TNetworkServer* server) override;

    int OnServerCreateResult(const TMsgServerCreateResult& message, TServerBrowserSocket& socket);
    int OnServerDestroyResult(const TMsgServerDestroyResult& message, TServerBrowserSocket& socket);
    int OnServerAliveResult(const TMsgServerAliveResult& message, TServerBrowserSocket& socket);
    int OnServerBeginHolePunch(const TMsgServerBeginHolePunch& message, TServerBrowserSocket& socket);
    int OnClientPing(const TMsgClientPing& message, TServerBrowserSocket& socket);

    void Reset();
    // The keep-alive interval: the variable clamped to 15-150 s, 15 when it
    // cannot be read.
    static int KeepAliveInterval();

    int state = StateIdle;
    uint32_t keyA = 0;
    uint32_t keyB = 0;
    float lastKeepAlive = 0.0f;
    float stateTime = 0.0f;
    int registrationWanted = 0;
    TNetAddress masterEndpoint{};
    TNetAddress publicEndpoint{};
    TNetAddress privateEndpoint{};
    TGameInfo description{};
    int pendingCount = 0;
    TPendingHolePunch pending[MaxPendingPunches] = {};

    // The game timer's seconds; tests put their own clock here.
    float (*clock)() = &GameTime;
    static float GameTime();

private:
    void _Register(TServerBrowserSocket& socket);
    void _KeepAlive(TServerBrowserSocket& socket);
    void _Unregister(TServerBrowserSocket& socket);
    void _PunchHoles(TServerBrowserSocket& socket);
    void _SetState(int newState);
    void _RemovePunch(int index);
    bool _FromMaster(const TServerBrowserSocket& socket, const char* message);
    float _Now() const { return clock ? clock() : 0.0f; }

    TMasterLogClock resolveClock;
    TMasterLogClock registerSendClock;
    TMasterLogClock createErrorClock;
    TMasterLogClock keepAliveClock;
    TMasterLogClock unregisterClock;
    TMasterLogClock strangerClock{true};
};
