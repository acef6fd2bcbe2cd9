#pragma once
// A process's side of a game as far as the trees and logs go: a manager in
// a game as the given player (a client record that connects nowhere), its
// listener's answers to control requests recorded.
#include "network/multiplayer/TMultiPlayerManager.h"
#include "network/multiplayer/TMultiPlayerMethods.h"
#include "network/transport/TNetworkClient.h"

#include <vector>

class TTreeGameSide : public TMultiPlayerMethods
{
public:
    explicit TTreeGameSide(int localPlayerId)
    {
        manager.client = &client;
        manager.SetLocalPlayerId(localPlayerId);
        manager.SetListener(this);
    }
    ~TTreeGameSide() override
    {
        manager.SetListener(nullptr);
        manager.client = nullptr;
    }

    int OnRequestControl(TSyncObject* object) override
    {
        requested.push_back(object);
        return 0;
    }
    int OnReleaseControl(TSyncObject* object) override
    {
        released.push_back(object);
        return 0;
    }
    void OnClientConnect() override {}
    void OnLeave(int) override {}
    void OnKick(int, int) override {}
    void OnClientDisconnect() override {}
    void OnServerConnect(int) override {}
    void OnServerDisconnect(int) override {}
    void OnServerCreate() override {}
    void OnServerDestroy() override {}
    void OnClientStateChange(int, int) override {}
    void OnSync() override {}
    void OnRequestFullSync() override {}
    void OnPlayerDelete(int) override {}
    TNetPlayer* GetPlayer(int) override { return nullptr; }
    void OnBroadcastAnswer(TBroadcastAnswer*) override {}
    void OnKeepAlive() override {}

    TNetworkClient client;
    TMultiPlayerManager manager;
    std::vector<TSyncObject*> requested;
    std::vector<TSyncObject*> released;
};
