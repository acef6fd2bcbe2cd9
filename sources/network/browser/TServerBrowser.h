#pragma once
// TServerBrowser: the program's one master-server object. Its game-server
// side (TServerBrowserGame) is the filter an Internet game is hosted with;
// its client browses the Internet server list; and it keeps the list of the
// games LAN discovery found.
//
// Rules:
// - LAN answers count only when they carry the game key; the list holds at
//   most MaxLanServers, later answers are dropped with a log line.
// - A listed LAN game has server identifier 0 and the answering address at
//   the game server port as both endpoints; its flags are the password bit
//   and the level (bits 0-29).
//
// Main thread, but for the client's job.

#include "core/system/templates/DArray.h"
#include "network/browser/MasterMessages.h"
#include "network/browser/TMasterLogClock.h"
#include "network/browser/TNetworkBroadcastMethods.h"
#include "network/browser/TServerBrowserClient.h"
#include "network/browser/TServerBrowserGame.h"

class TServerBrowser : public TServerBrowserGame
{
public:
    static constexpr int MaxLanServers = 256;

    // Hands every LAN discovery answer to its browser.
    class TLanMethods final : public TNetworkBroadcastClientMethods
    {
    public:
        explicit TLanMethods(TServerBrowser* owner) : owner(owner) {}
        void OnAnswer(const char* address, const char* hostName, const TBroadcastAnswer* datagram) override;

    private:
        TServerBrowser* owner;
    };

    TServerBrowser();
    ~TServerBrowser();
    TServerBrowser(const TServerBrowser&) = delete;
    TServerBrowser& operator=(const TServerBrowser&) = delete;

    // Empties the LAN list and asks the local network for games; the answers
    // come in through the network manager's updates.
    void FindLanServers();
    // One answer of a LAN query, from the address (dotted text).
    void OnServerFound(const char* address, const TBroadcastAnswer* answer);

    TServerBrowserClient client;
    TLanMethods lanMethods{this};
    DArray<TServerInfo, 0> lanServers;

private:
    TMasterLogClock lanFullClock{true};
    TMasterLogClock lanStrangerClock{true};
};

// The function-static browser, made on first use (main thread) and
// destroyed at exit.
TServerBrowser& GetServerBrowser();
