#pragma once
// What the multiplayer fuzz targets and their seed writer share.
//
// net_dispatch reads a sequence of received packets, each as one side byte
// (even: the server host received it; odd: a client host), a uint16 length
// (little-endian) and that many bytes; a cut record ends the input.
//
// sync_records reads the bytes of sync records as a synchronisation message
// carries them, against a table of TFuzzSyncObject objects whose readers
// read 0, 1, 2 and 3 words.

#include "network/sync/TSyncObject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace NetFuzzInput {

constexpr int SyncObjectCount = 4;

inline void AppendPacket(std::vector<uint8_t>& input, bool toClient, const void* message, size_t length)
{
    input.push_back(toClient ? 1 : 0);
    input.push_back(static_cast<uint8_t>(length));
    input.push_back(static_cast<uint8_t>(length >> 8));
    const uint8_t* bytes = static_cast<const uint8_t*>(message);
    input.insert(input.end(), bytes, bytes + length);
}

} // namespace NetFuzzInput

// A synchronised object whose state is up to three words.
class TFuzzSyncObject : public TSyncObject
{
public:
    explicit TFuzzSyncObject(int words = 0) : words(words) {}

    const TName* GetClassName() override { return &className; }
    void OnLoadSync(TSyncStream* stream) override
    {
        for (int i = 0; i < words; ++i)
            stream->Read32(&state[i]);
    }
    int OnSaveSync(TSyncStream* stream) override
    {
        for (int i = 0; i < words; ++i)
            stream->Write32(state[i]);
        return 0;
    }

    TName className;
    int words;
    uint32_t state[3] = {};
};
