// The periodic synchronisation of 1,024 objects, each with a 64-byte
// payload: the message built as a client builds it (the records written,
// compressed in one call) and read as the host reads it (checked, inflated,
// each record applied), against plain zlib compressing and inflating the
// same record bytes. The ratio is the first over the second.
//
// The host's frame under a hostile client: everything such a client sends
// in one go (the multiplayer tests' HostileGameMessages.h) dispatched as the
// host's server receives it, against the honest periodic message above: the
// barrage costs the host that many honest updates.
#include "HostileGameMessages.h"
#include "core/system/TrackedMemory.h"
#include "engine/system/resources/TResourceManager.h"
#include "network/multiplayer/NetMessages.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "network/transport/TNetworkClient.h"
#include "network/transport/TNetworkPacket.h"
#include "network/sync/TSyncObject.h"
#include "netgame/TMultiPlayerGameManager.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <vector>

namespace {

constexpr int ObjectCount = 1024;
constexpr int PayloadWords = 16;

// A machine-like state: slowly changing floats.
class TBenchSyncObject : public TSyncObject
{
public:
    const TName* GetClassName() override
    {
        static const TName name("TBenchSyncObject");
        return &name;
    }
    void OnLoadSync(TSyncStream* stream) override
    {
        for (uint32_t& word : state)
            stream->Read32(&word);
    }
    int OnSaveSync(TSyncStream* stream) override
    {
        for (uint32_t word : state)
            stream->Write32(word);
        return 0;
    }
    uint32_t state[PayloadWords] = {};
};

// A client in slot 1 controlling every object, and the host's records of
// slot 1 that read them: the same manager serves both sides.
struct TSyncBench
{
    TSyncBench()
    {
        multi = TrackedNew<TMultiPlayerManager>();
        g_MultiPlayerManager = multi;
        game = TrackedNew<TMultiPlayerGameManager>();
        g_MultiPlayerGameManager = game;
        multi->SetListener(game);
        multi->client = &client;
        multi->SetLocalPlayerId(1);
        objects.resize(ObjectCount);
        for (int i = 0; i < ObjectCount; ++i)
        {
            for (int w = 0; w < PayloadWords; ++w)
            {
                const float value = static_cast<float>(i) * 0.37f + static_cast<float>(w) * 1.5f;
                std::memcpy(&objects[i].state[w], &value, sizeof(value));
            }
            multi->AddSyncObject(&objects[i]);
            objects[i].SetControlPlayerId(1);
        }
        game->players[1].slot = 1;
        game->players[1].state = TNetPlayer::StatePlaying;
        game->players[1].peer = 0;
    }
    void Install()
    {
        g_MultiPlayerManager = multi;
        g_MultiPlayerGameManager = game;
    }

    TNetworkClient client;
    TMultiPlayerManager* multi = nullptr;
    TMultiPlayerGameManager* game = nullptr;
    std::vector<TBenchSyncObject> objects;
};

TSyncBench& Bench()
{
    static TSyncBench bench;
    return bench;
}

void BM_SyncMessage(benchmark::State& state)
{
    TSyncBench& bench = Bench();
    bench.Install();
    for (auto _ : state)
    {
        if (!bench.game->BuildSync(TServerSync::Id_))
        {
            state.SkipWithError("the message was not built");
            return;
        }
        const TNetworkPacketSource source{};
        const TNetworkPacket packet{0, 1, static_cast<uint32_t>(bench.game->syncMessage.GetSize()),
                                    bench.game->syncMessage.GetBuffer(0), &source};
        if (bench.game->ReadSync("BM_SyncMessage: ", &packet, 1, true) != 0)
        {
            state.SkipWithError("the message was not read");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * ObjectCount);
}
BENCHMARK(BM_SyncMessage)->Unit(benchmark::kMillisecond);

void BM_PlainZlib(benchmark::State& state)
{
    TSyncBench& bench = Bench();
    bench.game->BuildSync(TServerSync::Id_);
    const std::vector<uint8_t> records(bench.game->syncRecords.GetBuffer(0),
                                       bench.game->syncRecords.GetBuffer(0) + bench.game->syncRecords.GetSize());
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(records.size())));
    std::vector<uint8_t> unpacked(records.size());
    for (auto _ : state)
    {
        uLongf packedSize = static_cast<uLongf>(packed.size());
        compress2(packed.data(), &packedSize, records.data(), static_cast<uLong>(records.size()), 9);
        uLongf unpackedSize = static_cast<uLongf>(unpacked.size());
        uncompress(unpacked.data(), &unpackedSize, packed.data(), packedSize);
        benchmark::DoNotOptimize(unpacked.data());
    }
    state.SetItemsProcessed(state.iterations() * ObjectCount);
}
BENCHMARK(BM_PlainZlib)->Unit(benchmark::kMillisecond);

constexpr int HostileSlot = static_cast<int>(HostileGameMessages::Slot);
constexpr int HostileObjectCount = 16;

// A host in slot 0 with players in slots 1 and 2 (the hostile one, on peer
// 2), every handler registered and a small level's table of objects; no
// host is open, so nothing is sent.
struct THostileBench
{
    THostileBench()
    {
        multi = TrackedNew<TMultiPlayerManager>();
        game = TrackedNew<TMultiPlayerGameManager>();
        Install();
        // The program's game services listen to the resource manager once
        // begun; this process's is locked, and no level loads here.
        TResourceManager* resources = g_ResourceManager;
        g_ResourceManager = nullptr;
        game->BeginManager();
        g_ResourceManager = resources;
        multi->client = &client;
        objects.resize(HostileObjectCount);
        for (TBenchSyncObject& object : objects)
            multi->AddSyncObject(&object);
        messages = HostileGameMessages::All();
    }
    void Install()
    {
        g_MultiPlayerManager = multi;
        g_MultiPlayerGameManager = game;
    }
    // What a run's messages may have changed, put back.
    void Reset()
    {
        for (int slot = 0; slot < TMultiPlayerGameManager::MaxPlayers; ++slot)
        {
            TNetPlayer& player = game->players[slot];
            player.slot = slot;
            player.state = slot <= HostileSlot ? TNetPlayer::StatePlaying : TNetPlayer::StateFree;
            player.peer = slot > 0 && slot <= HostileSlot ? slot : -1;
            game->fullStateGiven[slot] = false;
        }
        multi->localPlayerId = 0;
        multi->clientState = TMultiPlayerManager::ClientPlaying;
        for (TBenchSyncObject& object : objects)
            object._SetControlPlayerId(-1);
    }

    TNetworkClient client;
    TMultiPlayerManager* multi = nullptr;
    TMultiPlayerGameManager* game = nullptr;
    std::vector<TBenchSyncObject> objects;
    std::vector<std::vector<uint8_t>> messages;
};

void BM_HostileMessages(benchmark::State& state)
{
    static THostileBench bench;
    bench.Install();
    const TNetworkPacketSource source{};
    for (auto _ : state)
    {
        bench.Reset();
        for (const std::vector<uint8_t>& bytes : bench.messages)
        {
            const TNetworkPacket packet{HostileSlot, 0, static_cast<uint32_t>(bytes.size()), bytes.data(), &source};
            bench.multi->Dispatch(&packet, TNetDirection::ToHost);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(bench.messages.size()));
}
BENCHMARK(BM_HostileMessages)->Unit(benchmark::kMillisecond);

} // namespace
