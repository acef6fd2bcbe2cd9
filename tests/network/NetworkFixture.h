#pragma once
// A network manager of its own for each test, initialised and installed as
// the program's, over a fresh name manager, log, command manager (which
// registers the port variables) and manager system; the raw peers a test
// makes are serviced with it, one frame per round. Every record's host is
// gone again when the test ends. The recording callbacks and filter below
// write what they are called with into one ordered list of calls.
#include "EngineCoreFixture.h"
#include "NetPeer.h"
#include "network/transport/NetworkDrops.h"
#include "network/transport/TNetworkClientMethods.h"
#include "network/transport/TNetworkConnectionFilter.h"
#include "network/transport/TNetworkManager.h"
#include "network/transport/TNetworkServerMethods.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One call of a recording callback or filter.
struct TNetworkCall
{
    std::string kind;  // connect, disconnect, receive, datagram, update
    uint32_t peerId = 0;
    uint32_t channel = 0;
    std::vector<uint8_t> bytes;
    TNetAddress sender{};
    // A received packet's source: the peer's address as ENet holds it, and
    // the service time of the host it came through.
    TNetworkPacketSource source{};
};

inline TNetworkCall NetworkCall(const char* kind, uint32_t peerId = 0)
{
    TNetworkCall call;
    call.kind = kind;
    call.peerId = peerId;
    return call;
}

class TRecordingServerMethods : public TNetworkServerMethods
{
public:
    explicit TRecordingServerMethods(std::vector<TNetworkCall>& calls) : calls(calls) {}
    void OnReceive(TNetworkServer* server, const TNetworkPacket* packet) override
    {
        TNetworkCall call = NetworkCall("receive", packet->peerId);
        call.channel = packet->channel;
        call.bytes.assign(packet->data, packet->data + packet->length);
        call.source = *packet->source;
        serviceTimes.push_back(server->host->serviceTime);
        calls.push_back(call);
        _React(server, "receive");
    }
    void OnConnect(TNetworkServer* server, uint32_t peerId) override
    {
        calls.push_back(NetworkCall("connect", peerId));
        _React(server, "connect");
    }
    void OnDisconnect(TNetworkServer* server, uint32_t peerId) override
    {
        calls.push_back(NetworkCall("disconnect", peerId));
        _React(server, "disconnect");
    }
    // Runs after each recorded call, with its kind.
    std::function<void(TNetworkServer*, const std::string&)> reaction;
    // The record's host's service time at each receive.
    std::vector<uint32_t> serviceTimes;

private:
    void _React(TNetworkServer* server, const char* kind)
    {
        if (reaction)
            reaction(server, kind);
    }
    std::vector<TNetworkCall>& calls;
};

class TRecordingClientMethods : public TNetworkClientMethods
{
public:
    explicit TRecordingClientMethods(std::vector<TNetworkCall>& calls) : calls(calls) {}
    void OnReceive(TNetworkClient* client, const TNetworkPacket* packet) override
    {
        (void)client;
        TNetworkCall call = NetworkCall("receive", packet->peerId);
        call.channel = packet->channel;
        call.bytes.assign(packet->data, packet->data + packet->length);
        call.source = *packet->source;
        calls.push_back(call);
    }
    void OnConnect(TNetworkClient* client, uint32_t peerId) override
    {
        (void)client;
        calls.push_back(NetworkCall("connect", peerId));
    }
    void OnDisconnect(TNetworkClient* client, uint32_t peerId) override
    {
        calls.push_back(NetworkCall("disconnect", peerId));
        if (reaction)
            reaction(client);
    }
    // Runs after a recorded disconnect.
    std::function<void(TNetworkClient*)> reaction;

private:
    std::vector<TNetworkCall>& calls;
};

class TRecordingFilter : public TNetworkConnectionFilter
{
public:
    explicit TRecordingFilter(std::vector<TNetworkCall>& calls) : calls(calls) {}
    int OnReceiveDatagram(TNetworkHostRecord* record, const uint8_t* data, uint32_t length,
                          const TNetAddress& sender) override
    {
        TNetworkCall call = NetworkCall("datagram");
        call.bytes.assign(data, data + length);
        call.sender = sender;
        calls.push_back(call);
        if (reaction)
            reaction(record);
        return answer;
    }
    void OnUpdate(TNetworkServer* server) override
    {
        (void)server;
        calls.push_back(NetworkCall("update"));
    }
    // What OnReceiveDatagram answers: nonzero keeps the datagram from ENet.
    int answer = 0;
    // Runs after a recorded datagram, before the answer.
    std::function<void(TNetworkHostRecord*)> reaction;

private:
    std::vector<TNetworkCall>& calls;
};

class NetworkTest : public EngineCoreTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        InstallEngineCore(nullptr, {"main"});
        previousNetwork = g_NetworkManager;
        manager = TrackedNew<TNetworkManager>();
        g_NetworkManager = manager;
        // Each test's drops are told from its first.
        NetworkDrops::Reset();
        ASSERT_EQ(manager->InitializeManager(), 0);
    }
    void TearDown() override
    {
        peers.clear();
        for (int i = 0; i < manager->serverCount; ++i)
        {
            manager->servers[i].SetFilter(nullptr);
            manager->servers[i].Destroy();
        }
        for (int i = 0; i < manager->clientCount; ++i)
            manager->clients[i].Close();
        manager->FinalizeManager();
        TrackedDelete(manager);
        g_NetworkManager = previousNetwork;
        RemoveEngineCore();
        PlatformTest::TearDown();
    }

    // A raw peer that every round services.
    TNetPeer& RawServer()
    {
        peers.push_back(TNetPeer::Server());
        return *peers.back();
    }
    TNetPeer& RawClient()
    {
        peers.push_back(TNetPeer::Client());
        return *peers.back();
    }

    // One round: the manager's update, then each raw peer's service (the
    // first waits up to a millisecond for the other side).
    void Round()
    {
        manager->UpdateManager(0.0f);
        for (size_t i = 0; i < peers.size(); ++i)
            peers[i]->Service(i == 0 ? 1 : 0);
        if (peers.empty())
            usleep(1000);
    }
    bool RunUntil(const std::function<bool()>& done) { return PumpUntil(done, [this] { Round(); }); }
    // A fixed number of rounds, where a test shows that something does not
    // happen.
    void RunRounds(int count)
    {
        for (int i = 0; i < count; ++i)
            Round();
    }

    // Calls of one kind, in order.
    std::vector<TNetworkCall> CallsOf(const std::string& kind) const
    {
        std::vector<TNetworkCall> found;
        for (const TNetworkCall& call : calls)
        {
            if (call.kind == kind)
                found.push_back(call);
        }
        return found;
    }
    std::vector<std::string> Kinds() const
    {
        std::vector<std::string> kinds;
        for (const TNetworkCall& call : calls)
            kinds.push_back(call.kind);
        return kinds;
    }

    // A server record on a port the system picks, with recording callbacks.
    TNetworkServer* OpenServer()
    {
        TNetworkServer* server = manager->AddServer();
        server->callbacks = &serverMethods;
        EXPECT_EQ(server->Open(0), 0);
        return server;
    }
    static uint16_t PortOf(const TNetworkServer* server) { return server->host ? server->host->address.port : 0; }

    TNetworkManager* manager = nullptr;
    TNetworkManager* previousNetwork = nullptr;
    std::vector<std::unique_ptr<TNetPeer>> peers;
    std::vector<TNetworkCall> calls;
    TRecordingServerMethods serverMethods{calls};
    TRecordingClientMethods clientMethods{calls};
    TRecordingFilter filter{calls};
};
