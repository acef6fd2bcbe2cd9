#pragma once
// A multiplayer manager of its own for each test, over the network fixture,
// installed as the program's, with a recording listener that owns the 16
// player records and does on the host what the game-level manager does with
// connections: a connecting peer gets a player slot, a departed one leaves
// its slot. Joining does not wait, the game ports are the system's choice,
// and the console's lines are kept.
#include "NetworkFixture.h"
#include "SavedVariables.h"
#include "network/multiplayer/NetMessages.h"
#include "network/browser/TBroadcastAnswer.h"
#include "network/transport/NetworkVariables.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "network/sync/TSyncObject.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The game's ports set to 0 so that the system picks free ones (a hosted
// game's LAN listener among them), and put back afterwards.
struct TSystemPickedPorts
{
    void Pick()
    {
        saved.emplace({&NetworkVariables::gamePortServer, &NetworkVariables::gamePortClient,
                       &NetworkVariables::broadcastPortServer});
        saved->SetAll(0);
    }
    void Restore() { saved.reset(); }

    std::optional<SavedVariables> saved;
};

// The port the manager's hosted game listens on; 0 while it hosts none.
inline uint16_t HostedGamePort(const TMultiPlayerManager* manager)
{
    return manager->server && manager->server->host ? manager->server->host->address.port : 0;
}

class TRecordingListener : public TMultiPlayerMethods
{
public:
    void OnClientConnect() override { calls.push_back("OnClientConnect"); }
    void OnLeave(int reason) override { calls.push_back("OnLeave " + std::to_string(reason)); }
    void OnKick(int slot, int kind) override
    {
        calls.push_back("OnKick " + std::to_string(slot) + " " + std::to_string(kind));
    }
    void OnClientDisconnect() override { calls.push_back("OnClientDisconnect"); }
    void OnServerConnect(int peer) override
    {
        calls.push_back("OnServerConnect");
        if (!allocate)
            return;
        const int slot = g_MultiPlayerManager->AllocatePlayerSlot(peer);
        slots.push_back(slot);
        peers.push_back(peer);
        if (afterConnect)
            afterConnect(slot);
    }
    void OnServerDisconnect(int peer) override
    {
        calls.push_back("OnServerDisconnect");
        g_MultiPlayerManager->RemovePlayer(g_MultiPlayerManager->FindSlotByPeer(peer));
    }
    void OnServerCreate() override
    {
        calls.push_back("OnServerCreate");
        if (onServerCreate)
            onServerCreate();
    }
    void OnServerDestroy() override { calls.push_back("OnServerDestroy"); }
    void OnClientStateChange(int oldState, int newState) override
    {
        calls.push_back("OnClientStateChange " + std::to_string(oldState) + " " + std::to_string(newState));
    }
    void OnSync() override { ++syncs; }
    void OnRequestFullSync() override { calls.push_back("OnRequestFullSync"); }
    void OnPlayerDelete(int slot) override { calls.push_back("OnPlayerDelete " + std::to_string(slot)); }
    int OnRequestControl(TSyncObject*) override
    {
        calls.push_back("OnRequestControl");
        return 0;
    }
    int OnReleaseControl(TSyncObject*) override
    {
        calls.push_back("OnReleaseControl");
        return 0;
    }
    TNetPlayer* GetPlayer(int slot) override { return &records[slot]; }
    // The hosted game's level code in LAN answers.
    void OnBroadcastAnswer(TBroadcastAnswer* answer) override { answer->level = level; }
    void OnKeepAlive() override {}

    TNetPlayer records[TMultiPlayerManager::MaxPlayers];
    std::vector<std::string> calls;
    // The slot each connecting peer got, and that peer.
    std::vector<int> slots;
    std::vector<int> peers;
    bool allocate = true;
    int32_t level = 0;
    int syncs = 0;
    std::function<void()> onServerCreate;
    std::function<void(int)> afterConnect;
};

// A synchronised object whose state is one uint32; its reader reads as many
// words as it is told.
class TTestSyncObject : public TSyncObject
{
public:
    const TName* GetClassName() override { return &className; }
    void OnLoadSync(TSyncStream* stream) override
    {
        loads.clear();
        for (int i = 0; i < readWords; ++i)
        {
            uint32_t word = 0;
            readResults.push_back(stream->Read32(&word));
            loads.push_back(word);
        }
    }
    int OnSaveSync(TSyncStream* stream) override
    {
        for (int i = 0; i < writeWords; ++i)
            stream->Write32(value + static_cast<uint32_t>(i));
        return saveResult;
    }

    TName className{"TTestSyncObject"};
    uint32_t value = 0;
    int writeWords = 1;
    int readWords = 1;
    int saveResult = 0;
    std::vector<uint32_t> loads;
    std::vector<int> readResults;
};

class MultiPlayerTest : public NetworkTest
{
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        commands->SetListener(&printed);
        ports.Pick();
        previousMultiPlayer = g_MultiPlayerManager;
        mp = TrackedNew<TMultiPlayerManager>();
        g_MultiPlayerManager = mp;
        mp->joinDelay = 0.0f;
        mp->SetListener(&listener);
    }
    void TearDown() override
    {
        mp->SetListener(nullptr);
        g_MultiPlayerManager = previousMultiPlayer;
        TrackedDelete(mp);
        ports.Restore();
        NetworkTest::TearDown();
    }

    // Hosts a game and waits until the host's own player has its slot and is
    // in the game, as the game-level manager puts it there.
    void Host(int maxPlayers = 8, const char16_t* password = u"")
    {
        const auto ownSlots = [&] { return std::count(listener.slots.begin(), listener.slots.end(), 0); };
        const auto before = ownSlots();
        ASSERT_EQ(mp->CreateServer(u"Test", maxPlayers, 0, password, nullptr), 0);
        ASSERT_TRUE(RunUntil([&] { return ownSlots() == before + 1; }));
        mp->SetLocalPlayerId(0);
        mp->SetClientState(TMultiPlayerManager::ClientPlaying, 0);
    }
    uint16_t GamePort() const { return HostedGamePort(mp); }

    // A raw client connected to the hosted game, with the slot it got,
    // playing.
    TNetPeer& Player(int* slot = nullptr)
    {
        TNetPeer& peer = RawClient();
        const size_t before = listener.slots.size();
        peer.Connect(GamePort());
        EXPECT_TRUE(RunUntil([&] { return peer.IsConnected() && listener.slots.size() == before + 1; }));
        const int got = listener.slots.size() > before ? listener.slots.back() : -1;
        if (got >= 0)
            listener.records[got].state = TNetPlayer::StatePlaying;
        if (slot)
            *slot = got;
        return peer;
    }

    bool Printed(const std::string& line) const
    {
        return std::find(printed.lines.begin(), printed.lines.end(), line) != printed.lines.end();
    }
    bool Called(const std::string& call) const
    {
        return std::find(listener.calls.begin(), listener.calls.end(), call) != listener.calls.end();
    }

    // A message of the kind: its header and zeros, at its size.
    static std::vector<uint8_t> MessageBytes(uint16_t id, size_t length)
    {
        std::vector<uint8_t> bytes(length, 0);
        const uint16_t size = static_cast<uint16_t>(length);
        if (length >= 2)
            std::memcpy(bytes.data(), &id, 2);
        if (length >= 4)
            std::memcpy(bytes.data() + 2, &size, 2);
        return bytes;
    }

    TMultiPlayerManager* mp = nullptr;
    TMultiPlayerManager* previousMultiPlayer = nullptr;
    TRecordingListener listener;
    TPrintedLines printed;
    TSystemPickedPorts ports;
};

// Records every message that a registered kind's handler is given.
class TRecordingHandler : public TNetMessageHandler
{
public:
    TRecordingHandler(std::vector<std::vector<uint8_t>>& handled) : handled(handled) {}
    int Process(const TNetworkPacket* packet) override
    {
        handled.emplace_back(packet->data, packet->data + packet->length);
        return 0;
    }

private:
    std::vector<std::vector<uint8_t>>& handled;
};

// Registers a recording handler for every kind of the message table.
inline void RegisterRecordingHandlers(TMultiPlayerManager* manager, std::vector<std::vector<uint8_t>>& handled)
{
    for (const TNetMessageInfo& info : NetMessages::Table)
        manager->RegisterEntry(info.id, info.name, info.size, info.flags, info.direction,
                               TrackedNew<TRecordingHandler>(handled));
}
