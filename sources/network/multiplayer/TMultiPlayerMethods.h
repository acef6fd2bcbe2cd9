#pragma once
// TMultiPlayerMethods: what the multiplayer manager asks of the game. The
// game-level multiplayer manager implements it: what the messages mean, the
// 16 player records and everything a player sees. Every call comes on the
// main thread.

#include <cstdint>

class TNetPlayer;
class TSyncObject;
struct TBroadcastAnswer;

class TMultiPlayerMethods
{
public:
    virtual ~TMultiPlayerMethods() = default;

    // The client host's connection to the server is up.
    virtual void OnClientConnect() = 0;
    // The local player leaves a game.
    virtual void OnLeave(int reason) = 0;
    // The host kicks a player (kind 3).
    virtual void OnKick(int slot, int kind) = 0;
    // The client host's connection went down.
    virtual void OnClientDisconnect() = 0;
    // A peer connected to, or went from, the server host.
    virtual void OnServerConnect(int peer) = 0;
    virtual void OnServerDisconnect(int peer) = 0;
    // A game is hosted now; hosting stops.
    virtual void OnServerCreate() = 0;
    virtual void OnServerDestroy() = 0;
    // The client state changed, with notification.
    virtual void OnClientStateChange(int oldState, int newState) = 0;
    // Every update while in a game: the periodic state goes out.
    virtual void OnSync() = 0;
    virtual void OnRequestFullSync() = 0;
    // The host removed a player.
    virtual void OnPlayerDelete(int slot) = 0;
    // The local player asks for, or gives up, control of an object.
    virtual int OnRequestControl(TSyncObject* object) = 0;
    virtual int OnReleaseControl(TSyncObject* object) = 0;
    // The record of slot 0-15.
    virtual TNetPlayer* GetPlayer(int slot) = 0;
    // A LAN discovery answer is being filled.
    virtual void OnBroadcastAnswer(TBroadcastAnswer* answer) = 0;
    // Before each keep-alive to the master server.
    virtual void OnKeepAlive() = 0;
};
