#pragma once
// TNetMessageEntry: one id of the multiplayer manager's message table: how a
// received message of the id is checked and handled, and its traffic.

#include "network/multiplayer/TNetMessage.h"
#include "network/transport/TNetworkPacket.h"

#include <cstdint>

// Calls a message class's handler with the class's prototype as its object.
class TNetMessageHandler
{
public:
    virtual ~TNetMessageHandler() = default;
    virtual int Process(const TNetworkPacket* packet) = 0;
};

// The handler of message class M: M::Process(packet) on its prototype.
template <class M>
class TNetMessageHandlerOf : public TNetMessageHandler
{
public:
    using Function = int (M::*)(const TNetworkPacket*);
    TNetMessageHandlerOf(M* prototype, Function function) : prototype(prototype), function(function) {}
    int Process(const TNetworkPacket* packet) override { return (prototype->*function)(packet); }

private:
    M* prototype;
    Function function;
};

struct TNetMessageEntry
{
    // The received length is not checked against the size.
    static constexpr uint32_t FlagUnchecked = 2;

    // The traffic figures, in order.
    enum Traffic
    {
        ReceivedCount,
        ReceivedBytes,
        SentCount,
        SentBytes,
        IntervalReceivedCount,
        IntervalReceivedBytes,
        IntervalSentCount,
        IntervalSentBytes,
        ReceivedCountRate,
        ReceivedByteRate,
        SentCountRate,
        SentByteRate,
        TrafficCount
    };

    void CountReceived(uint32_t length)
    {
        traffic[ReceivedCount] += 1.0f;
        traffic[ReceivedBytes] += static_cast<float>(length);
        traffic[IntervalReceivedCount] += 1.0f;
        traffic[IntervalReceivedBytes] += static_cast<float>(length);
    }
    void CountSent(uint32_t length)
    {
        traffic[SentCount] += 1.0f;
        traffic[SentBytes] += static_cast<float>(length);
        traffic[IntervalSentCount] += 1.0f;
        traffic[IntervalSentBytes] += static_cast<float>(length);
    }

    uint32_t flags = 0;
    TNetMessageHandler* handler = nullptr;
    uint32_t size = 0;
    const char* name = nullptr;
    float traffic[TrafficCount] = {};
    // The host that dispatches the id: a message to clients reaches only a
    // client host, one to the host only the server host. 0 until registered.
    uint32_t direction = 0;
};
