// Received game messages as the multiplayer manager checks and dispatches
// them, on the server host and on a client host, to handlers that read the
// whole of what their kind says a message holds. One manager serves every
// run; its traffic figures start again each run.
#include "FuzzEnvironment.h"
#include "NetFuzzInput.h"

#include "network/multiplayer/NetMessages.h"
#include "network/multiplayer/TMultiPlayerManager.h"

#include <cstring>
#include <memory>

namespace {

// Reads every byte of the message's fixed part, and the rest of the packet
// for kinds that carry more.
class TReadingHandler : public TNetMessageHandler
{
public:
    explicit TReadingHandler(uint32_t size) : size(size) {}
    int Process(const TNetworkPacket* packet) override
    {
        const uint32_t length = packet->length > size ? packet->length : size;
        for (uint32_t i = 0; i < length; ++i)
            sum += packet->data[i];
        return 0;
    }
    uint32_t size;
    volatile uint32_t sum = 0;
};

TMultiPlayerManager* s_Manager = nullptr;

} // namespace

// The manager needs no running engine: the environment's start is not run.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    s_Manager = new TMultiPlayerManager();
    for (const TNetMessageInfo& info : NetMessages::Table)
        s_Manager->RegisterEntry(info.id, info.name, info.size, info.flags, info.direction,
                                 TrackedNew<TReadingHandler>(info.size));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMultiPlayerManager& manager = *s_Manager;
    for (TNetMessageEntry& entry : manager.messages)
        std::memset(entry.traffic, 0, sizeof(entry.traffic));
    size_t at = 0;
    while (at + 3 <= size)
    {
        const bool toClient = data[at] & 1;
        const size_t length = data[at + 1] | (data[at + 2] << 8);
        at += 3;
        if (length > size - at)
            break;
        // The packet in a block of exactly its length, as ENet hands it over.
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[length > 0 ? length : 1]);
        std::memcpy(bytes.get(), data + at, length);
        at += length;
        const TNetworkPacketSource source{};
        const TNetworkPacket packet{0, 0, static_cast<uint32_t>(length), length > 0 ? bytes.get() : nullptr,
                                    &source};
        manager.Dispatch(&packet, toClient ? TNetDirection::ToClient : TNetDirection::ToHost);
    }
    return 0;
}
