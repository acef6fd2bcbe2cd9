#pragma once
// The state synchronisation under test: the game messages' fixture with a
// level's synchronised objects registered as the game logic registers them
// (machines, the game parameters, trees, logs), each a recording object, and
// the synchronisation messages packed and unpacked here with zlib itself.
#include "GameMessagesFixture.h"
#include "network/HostileGameMessages.h"

#include <zlib.h>

#include <cstring>
#include <vector>

// A machine's driving record whose payload is one word.
class TTestMachine : public TGameVehicle
{
public:
    void OnLoadSync(TSyncStream* stream) override
    {
        uint32_t word = 0;
        if (stream->Read32(&word) == 0)
            loads.push_back(word);
    }
    int OnSaveSync(TSyncStream* stream) override { return stream->Write32(value); }

    uint32_t value = 0;
    std::vector<uint32_t> loads;
};

// One sync record as it travels.
struct TSyncRecord
{
    uint16_t index;
    uint16_t control;
    std::vector<uint8_t> payload;
    bool operator==(const TSyncRecord& other) const
    {
        return index == other.index && control == other.control && payload == other.payload;
    }
};

inline std::ostream& operator<<(std::ostream& out, const TSyncRecord& record)
{
    out << "{" << record.index << ", " << record.control << ", [";
    for (uint8_t byte : record.payload)
        out << " " << static_cast<int>(byte);
    return out << " ]}";
}

// A ClientSync or ServerSync taken apart.
struct TUnpackedSync
{
    uint16_t id = 0;
    uint16_t size = 0;
    uint32_t slot = 0;
    uint32_t count = 0;
    std::vector<TSyncRecord> records;
};

inline std::vector<uint8_t> WordPayload(uint32_t value)
{
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

inline void AppendBytes(std::vector<uint8_t>& out, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

inline std::vector<uint8_t> RecordBytes(const std::vector<TSyncRecord>& records)
{
    std::vector<uint8_t> bytes;
    for (const TSyncRecord& record : records)
    {
        const uint32_t length = static_cast<uint32_t>(record.payload.size());
        AppendBytes(bytes, &record.index, 2);
        AppendBytes(bytes, &record.control, 2);
        AppendBytes(bytes, &length, 4);
        AppendBytes(bytes, record.payload.data(), record.payload.size());
    }
    return bytes;
}

using HostileGameMessages::Deflated;

// The fixed part, then, with records, u, c and the stream; count, u and c
// can be given wrong.
inline std::vector<uint8_t> SyncMessage(uint16_t id, uint32_t slot, uint32_t count,
                                        const std::vector<uint8_t>& stream, uint32_t u, uint32_t c)
{
    std::vector<uint8_t> bytes;
    const uint16_t size = 16;
    const uint32_t reserved = 0;
    AppendBytes(bytes, &id, 2);
    AppendBytes(bytes, &size, 2);
    AppendBytes(bytes, &slot, 4);
    AppendBytes(bytes, &count, 4);
    AppendBytes(bytes, &reserved, 4);
    if (count == 0)
        return bytes;
    AppendBytes(bytes, &u, 4);
    AppendBytes(bytes, &c, 4);
    AppendBytes(bytes, stream.data(), stream.size());
    return bytes;
}

inline std::vector<uint8_t> SyncMessage(uint16_t id, uint32_t slot, const std::vector<TSyncRecord>& records)
{
    const std::vector<uint8_t> raw = RecordBytes(records);
    const std::vector<uint8_t> packed = Deflated(raw);
    return SyncMessage(id, slot, static_cast<uint32_t>(records.size()), packed,
                       static_cast<uint32_t>(raw.size()), static_cast<uint32_t>(packed.size()));
}

inline TUnpackedSync UnpackSync(const std::vector<uint8_t>& bytes)
{
    TUnpackedSync sync;
    if (bytes.size() < 16)
        return sync;
    std::memcpy(&sync.id, bytes.data(), 2);
    std::memcpy(&sync.size, bytes.data() + 2, 2);
    std::memcpy(&sync.slot, bytes.data() + 4, 4);
    std::memcpy(&sync.count, bytes.data() + 8, 4);
    if (sync.count == 0 || bytes.size() < 24)
        return sync;
    uint32_t u = 0;
    uint32_t c = 0;
    std::memcpy(&u, bytes.data() + 16, 4);
    std::memcpy(&c, bytes.data() + 20, 4);
    EXPECT_EQ(c, bytes.size() - 24);
    std::vector<uint8_t> raw(u);
    uLongf length = u;
    EXPECT_EQ(uncompress(raw.data(), &length, bytes.data() + 24, c), Z_OK);
    EXPECT_EQ(length, u);
    size_t at = 0;
    while (at + 8 <= raw.size())
    {
        TSyncRecord record;
        uint32_t payload = 0;
        std::memcpy(&record.index, raw.data() + at, 2);
        std::memcpy(&record.control, raw.data() + at + 2, 2);
        std::memcpy(&payload, raw.data() + at + 4, 4);
        record.payload.assign(raw.begin() + static_cast<long>(at + 8), raw.begin() + static_cast<long>(at + 8 + payload));
        sync.records.push_back(record);
        at += 8 + payload;
    }
    return sync;
}

inline std::vector<uint16_t> RecordIndexes(const TUnpackedSync& sync)
{
    std::vector<uint16_t> indexes;
    for (const TSyncRecord& record : sync.records)
        indexes.push_back(record.index);
    return indexes;
}

class GameSyncTest : public GameMessagesTest
{
protected:
    // Two machines (cutter 0, puller 1), the game parameters (2), two trees
    // (3, 4) and a log (5), registered in that order; the cutter's vehicle
    // is there, the puller's is not.
    void SetUp() override
    {
        GameMessagesTest::SetUp();
        cutter.value = 0xC0;
        puller.value = 0xB1;
        services.parameters.value = 0xA2;
        services.machines[0] = &cutter;
        services.machines[1] = &puller;
        services.attached[0] = true;
        services.vehicles[0] = true;
        services.machineCount = 2;
        services.treeCount = 2;
        services.trunkCount = 1;
        for (TTestSyncObject* tree : {&tree0, &tree1})
            tree->className = TName("TTree");
        trunk.className = TName("TTrunk");
        tree0.value = 0x73;
        tree1.value = 0x74;
        trunk.value = 0x75;
        mp->ClearSyncObjects();
        for (TSyncObject* object : std::initializer_list<TSyncObject*>{&cutter, &puller, &services.parameters, &tree0,
                                                                       &tree1, &trunk})
            mp->AddSyncObject(object);
    }

    // The payload a recording object writes: its first word.
    static std::vector<uint8_t> Payload(uint32_t value) { return WordPayload(value); }

    // Joins a scripted host, which gives slot 2; the players of the slots
    // given play.
    TNetPeer& JoinAsTwo(std::initializer_list<int> playing = {0, 1})
    {
        TNetPeer& host = ScriptedHost();
        auto connect = Header<TClientConnect>();
        connect.slot = 2;
        host.Send(Bytes(connect), TNetPeer::ReliableChannel, true);
        EXPECT_TRUE(RunUntil([&] { return mp->localPlayerId == 2; }));
        for (int slot : playing)
        {
            game->players[slot].slot = slot;
            game->players[slot].state = TNetPlayer::StatePlaying;
        }
        return host;
    }

    // A ClientFullSync: u, the states and names of the first slots (the
    // others free and unnamed), then the stream.
    static std::vector<uint8_t> FullSyncBytes(uint32_t u, const std::vector<uint32_t>& states,
                                              const std::vector<const char16_t*>& names,
                                              const std::vector<uint8_t>& stream)
    {
        TClientFullSync message{};
        message.id = TClientFullSync::Id_;
        message.size = static_cast<uint16_t>(TClientFullSync::Size_);
        message.uncompressedLength = u;
        for (size_t slot = 0; slot < states.size() && slot < 16; ++slot)
            message.states[slot] = states[slot];
        for (size_t slot = 0; slot < names.size() && slot < 16; ++slot)
            message.names[slot].Set(names[slot]);
        std::vector<uint8_t> bytes;
        AppendBytes(bytes, &message, sizeof(message));
        AppendBytes(bytes, stream.data(), stream.size());
        return bytes;
    }

    TTestMachine cutter;
    TTestMachine puller;
    TTestSyncObject tree0;
    TTestSyncObject tree1;
    TTestSyncObject trunk;
};
