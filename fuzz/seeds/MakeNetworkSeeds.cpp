// The first inputs of the multiplayer targets, from the game messages'
// layouts and builders and from the sync-record writer.
#include "NetFuzzInput.h"
#include "QuietMultiPlayerGame.h"

#include "core/stream/TMemoryStream.h"
#include "network/multiplayer/NetMessages.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "network/browser/TBroadcastMsg.h"
#include "network/browser/TNetworkBroadcast.h"
#include "network/transport/TNetworkClient.h"
#include "netgame/ReceivedMessage.h"
#include "netgame/TMultiPlayerGameManager.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Makes the target's folder when it is not there yet, so the callers need no set-up of their own.
// A seed of the same target and name is overwritten.
void WriteSeed(const fs::path& out, const char* target, const std::string& what, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(out / target);
    std::ofstream(out / target / ("seed-" + what), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A message of the kind at its size: its header, its slot 1 and zeros.
std::vector<uint8_t> Message(const TNetMessageInfo& info, size_t extra = 0)
{
    std::vector<uint8_t> bytes(info.size + extra, 0);
    // The size in the header stays info.size even when extra bytes are asked for, so those lie
    // beyond the length that the message states.
    TNetMessage header{info.id, static_cast<uint16_t>(info.size)};
    std::memcpy(bytes.data(), &header, sizeof(header));
    // The slot starts at byte 4, right behind the header. The other bytes are already zero, so
    // this one byte makes a little-endian 1; a message shorter than 8 bytes has no room for a slot
    // and is left alone.
    if (bytes.size() >= 8)
        bytes[4] = 1;
    return bytes;
}

void WriteDispatchSeeds(const fs::path& out)
{
    std::vector<uint8_t> everything;
    for (const TNetMessageInfo& info : NetMessages::Table)
    {
        const bool toClient = info.direction == TNetDirection::ToClient;
        // The & binds tighter than the ?:, so a kind with FlagUnchecked gets 24 zero bytes behind
        // its stated size and the others get none.
        const std::vector<uint8_t> bytes = Message(info, info.flags & NetMessages::FlagUnchecked ? 24 : 0);
        std::vector<uint8_t> one;
        NetFuzzInput::AppendPacket(one, toClient, bytes.data(), bytes.size());
        WriteSeed(out, "net_dispatch", info.name, one);
        // The same packet also goes into the common input, which ends up holding one packet of
        // each kind in the table's order.
        NetFuzzInput::AppendPacket(everything, toClient, bytes.data(), bytes.size());
    }
    WriteSeed(out, "net_dispatch", "every-kind", everything);

    // Unlike the zero-filled messages above, these come from the messages' own Make functions and
    // carry real field values.
    std::vector<uint8_t> built;
    const TServerLights lights = TServerLights::Make(2, 5, true);
    const TServerSpecial special = TServerSpecial::Make(2, 3, TSpecialCode::CutterAction, 1);
    TInputState keys{};
    TInputState::SetState(keys.words, 4, TInputState::Down | TInputState::Pressed);
    const TServerKeyInfo keyInfo = TServerKeyInfo::Make(2, 0, keys);
    NetFuzzInput::AppendPacket(built, false, &lights, sizeof(lights));
    NetFuzzInput::AppendPacket(built, false, &special, sizeof(special));
    NetFuzzInput::AppendPacket(built, false, &keyInfo, sizeof(keyInfo));
    // The same messages arriving at a client host, where they do not belong.
    NetFuzzInput::AppendPacket(built, true, &keyInfo, sizeof(keyInfo));
    WriteSeed(out, "net_dispatch", "built", built);
}

void WriteSyncSeeds(const fs::path& out)
{
    TNetworkClient client;
    TMultiPlayerManager* manager = new TMultiPlayerManager();
    manager->client = &client;
    manager->SetLocalPlayerId(1);
    TFuzzSyncObject objects[NetFuzzInput::SyncObjectCount] = {TFuzzSyncObject(0), TFuzzSyncObject(1),
                                                              TFuzzSyncObject(2), TFuzzSyncObject(3)};
    for (int i = 0; i < NetFuzzInput::SyncObjectCount; ++i)
    {
        // The values tell the object and the word apart in the written bytes: object 2 holds 0x12,
        // 0x22 and 0x32.
        objects[i].state[0] = 0x10 + i;
        objects[i].state[1] = 0x20 + i;
        objects[i].state[2] = 0x30 + i;
        manager->AddSyncObject(&objects[i]);
    }
    // Player 1 is the local player set above, so object 2 is written as one under local control.
    // This has to be set before the records are written.
    objects[2].controlPlayerId = 1;

    TMemoryStream every;
    TSyncStream everySync(&every, 1);
    for (TFuzzSyncObject& object : objects)
        manager->WriteSyncObject(&object, &everySync);
    const uint8_t* start = every.GetBuffer(0);
    WriteSeed(out, "sync_records", "every-object", std::vector<uint8_t>(start, start + every.GetSize()));

    // A record of an object that the reader's table does not hold, and one
    // whose writer wrote more than its reader reads.
    TFuzzSyncObject stranger(2);
    // The stranger is never added to the manager, whose table holds four objects, so index 40 lies
    // outside it.
    stranger.SetSyncIndex(40);
    TFuzzSyncObject wordy(3);
    // The record is written by test object 3 but names index 1, so a reader hands it to test
    // object 1.
    wordy.SetSyncIndex(1);
    TMemoryStream mixed;
    TSyncStream mixedSync(&mixed, 1);
    manager->WriteSyncObject(&stranger, &mixedSync);
    manager->WriteSyncObject(&wordy, &mixedSync);
    // A regular record comes last, so the reader has to get past the two odd ones to reach it.
    manager->WriteSyncObject(&objects[3], &mixedSync);
    start = mixed.GetBuffer(0);
    WriteSeed(out, "sync_records", "unknown-and-long", std::vector<uint8_t>(start, start + mixed.GetSize()));
    // The manager was given pointers to the client and the test objects, which are locals, so it
    // is deleted while they still exist.
    delete manager;
}

// One game message as the game_messages target takes it: the side byte
// (0 the host received it, 1 a joiner) and the message.
template <class M>
void WriteGameMessageSeed(const fs::path& out, const char* name, const M& message)
{
    // The braces make a vector of one element with the value 0 or 1, not a vector of that length.
    std::vector<uint8_t> bytes{static_cast<uint8_t>(M::Direction_ == TNetDirection::ToClient ? 1 : 0)};
    const auto* data = reinterpret_cast<const uint8_t*>(&message);
    bytes.insert(bytes.end(), data, data + sizeof(message));
    WriteSeed(out, "game_messages", name, bytes);
}

// One valid message of every kind the game-level manager handles, written
// as its senders write them.
void WriteGameMessageSeeds(const fs::path& out)
{
    auto connect = NewMessage<TClientConnect>();
    connect.peer = 2;
    connect.slot = 2;
    connect.level.Set("data/level3.data");
    WriteGameMessageSeed(out, "ClientConnect", connect);
    auto disconnect = NewMessage<TClientDisconnect>();
    disconnect.reason = 5;
    WriteGameMessageSeed(out, "ClientDisconnect", disconnect);
    auto start = NewMessage<TClientStartGame>();
    start.slot = 1;
    start.level.Set("data/level3.data");
    WriteGameMessageSeed(out, "ClientStartGame", start);
    auto clientState = NewMessage<TClientStatusChange>();
    clientState.slot = 2;
    clientState.state = 5;
    WriteGameMessageSeed(out, "ClientStateChange", clientState);
    auto added = NewMessage<TClientPlayerNew>();
    added.slot = 5;
    added.name.Set(u"Dave");
    WriteGameMessageSeed(out, "ClientPlayerNew", added);
    auto deleted = NewMessage<TClientPlayerDelete>();
    deleted.slot = 2;
    WriteGameMessageSeed(out, "ClientPlayerDelete", deleted);
    auto clientChat = NewMessage<TClientChat>();
    clientChat.slot = 2;
    clientChat.text.Set(u"Hello");
    WriteGameMessageSeed(out, "ClientChat", clientChat);
    auto serverState = NewMessage<TServerStatusChange>();
    serverState.slot = 1;
    serverState.state = 6;
    WriteGameMessageSeed(out, "ServerStateChange", serverState);
    auto info = NewMessage<TServerClientInfo>();
    info.slot = 1;
    info.name.Set(u"Bob");
    info.passwordHash = 0x1234;
    info.version = NetMessages::ProtocolVersion;
    WriteGameMessageSeed(out, "ServerClientInfo", info);
    auto leave = NewMessage<TServerDisconnect>();
    leave.slot = 1;
    leave.reason = 2;
    WriteGameMessageSeed(out, "ServerDisconnect", leave);
    auto serverChat = NewMessage<TServerChat>();
    serverChat.slot = 1;
    serverChat.text.Set(u"Hi");
    WriteGameMessageSeed(out, "ServerChat", serverChat);
}

// The sync index counts in the table described below: 0 is the machine record and 1 to 4 are the
// test objects, so index 3 means objects[2].
template <class M>
M ControlMessage(uint32_t slot, uint32_t syncIndex)
{
    M message = NewMessage<M>();
    message.slot = slot;
    message.syncIndex = syncIndex;
    return message;
}

// The state messages as the game-level manager writes them, against the
// game_messages target's table (the stand-in's machine record, then the four
// test objects) and players (slots 0-3, the joiner in slot 1).
void WriteGameStateSeeds(const fs::path& out)
{
    TQuietMultiPlayerGame quiet;
    TQuietGameServices& services = quiet.services;
    TFuzzSyncObject (&objects)[NetFuzzInput::SyncObjectCount] = quiet.objects;
    TMultiPlayerManager* multi = quiet.multi;
    TMultiPlayerGameManager* game = quiet.game;
    for (int i = 0; i < NetFuzzInput::SyncObjectCount; ++i)
    {
        objects[i].state[0] = 0x10 + i;
        objects[i].state[1] = 0x20 + i;
        objects[i].state[2] = 0x30 + i;
    }
    const char16_t* const names[] = {u"Hostess", u"Bob", u"Carol", u"Dave"};
    for (int slot = 0; slot < 4; ++slot)
    {
        // The index in players and the slot stored in the entry have to agree, since the messages
        // below name a player by slot.
        game->players[slot].slot = slot;
        game->players[slot].state = TNetPlayer::StatePlaying;
        game->players[slot].SetName(names[slot]);
    }
    // Puts the side byte before raw bytes, as WriteGameMessageSeed does, but takes the side from
    // the caller because a built buffer has no type to ask.
    const auto seed = [&](const char* name, bool toClient, const void* data, size_t size) {
        std::vector<uint8_t> bytes{static_cast<uint8_t>(toClient ? 1 : 0)};
        const auto* begin = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), begin, begin + size);
        WriteSeed(out, "game_messages", name, bytes);
    };
    const auto syncSeed = [&](const char* name, bool toClient, uint16_t id) {
        // BuildSync leaves its message in game->syncMessage, so it is written out here before the
        // next build. When BuildSync returns false, no seed is written.
        if (game->BuildSync(id))
            seed(name, toClient, game->syncMessage.GetBuffer(0), static_cast<size_t>(game->syncMessage.GetSize()));
    };

    // The host's periodic message: its own objects and its machine.
    multi->SetLocalPlayerId(0);
    // Control is given just for this one build and taken back with -1 after it, so that the next
    // message does not start with an object still held by the host.
    objects[3].SetControlPlayerId(0);
    syncSeed("ClientSync", true, TClientSync::Id_);
    objects[3].SetControlPlayerId(-1);
    // The joiner's: the object it controls, and nothing.
    multi->SetLocalPlayerId(1);
    objects[1].SetControlPlayerId(1);
    syncSeed("ServerSync", false, TServerSync::Id_);
    objects[1].SetControlPlayerId(-1);
    // Object 1 has just been released, so player 1 controls nothing when this message is built.
    syncSeed("ServerSync-empty", false, TServerSync::Id_);
    // The full state of a game whose payload is the stand-in's game bytes.
    services.game.assign(300, 0);
    // The 300 bytes count from 0 to 6 over and over, ending with 5, so the payload is neither all
    // zeros nor one repeated value.
    for (size_t i = 0; i < services.game.size(); ++i)
        services.game[i] = static_cast<uint8_t>(i % 7);
    // The full state is the host's to send, so the local player goes back from 1 to 0 before it is
    // built for the joiner in slot 1.
    multi->SetLocalPlayerId(0);
    // The result is a length, with the bytes in game->packed; a length of 0 means that nothing was
    // built and no seed is written.
    if (const int length = game->BuildFullSync(game->players[1]))
        seed("ClientFullSync", true, game->packed.Data(), static_cast<size_t>(length));

    // The parameter is a const reference, so the type has to be decayed before its Direction_ can
    // be named. The side byte then follows from the message type and cannot disagree with it.
    const auto message = [&](const char* name, const auto& built) {
        using M = std::decay_t<decltype(built)>;
        seed(name, M::Direction_ == TNetDirection::ToClient, &built, sizeof(built));
    };
    // Index 3 is objects[2] here, and the first argument is the player: slot 2 is given control,
    // while the denial below goes to slot 1.
    message("ClientControlActivate", ControlMessage<TClientControlActivate>(2, 3));
    message("ClientControlDenied", ControlMessage<TClientControlDenied>(1, 3));
    message("ClientControlDeactivate", ControlMessage<TClientControlDeactivate>(2, 3));
    message("ServerControlActivate", ControlMessage<TServerControlActivate>(1, 4));
    message("ServerControlDeactivate", ControlMessage<TServerControlDeactivate>(1, 2));
    auto fullSync = NewMessage<TServerFullSync>();
    fullSync.slot = 1;
    message("ServerFullSync", fullSync);
    const TServerLights lights = TServerLights::Make(1, 0, true);
    message("ServerLights", lights);
    TClientLights clientLights{};
    // The client's form is the server's message byte for byte under another id. The copy brings
    // the server's id along, so the right id has to be set after it, and both types must share one
    // layout.
    std::memcpy(&clientLights, &lights, sizeof(lights));
    clientLights.id = TClientLights::Id_;
    message("ClientLights", clientLights);
    // A host code, then a relayed one.
    message("ServerSpecial-cutter", TServerSpecial::Make(1, 0, TSpecialCode::CutterAction, -1));
    message("ServerSpecial-cut", TServerSpecial::Make(1, 0, TSpecialCode::CutStarted, -1));
    // A tree hidden by its sync index: one machine, the parameters' place
    // (here object 0), then the trees.
    TServerSpecial hide = TServerSpecial::Make(2, 3, TSpecialCode::HideTree, -1);
    TClientSpecial clientSpecial{};
    std::memcpy(&clientSpecial, &hide, sizeof(hide));
    clientSpecial.id = TClientSpecial::Id_;
    message("ClientSpecial", clientSpecial);
    TInputState keys{};
    TInputState::SetState(keys.words, 4, TInputState::Down | TInputState::Pressed);
    message("ServerKeyInfo", TServerKeyInfo::Make(1, 0, keys));
}

// A discovery query as network_findlanserver writes it, and the answer a
// hosting process makes of it.
void WriteLanSeeds(const fs::path& out)
{
    // The braces zero the whole record first; all of it is written to the file, so the fields not
    // set here are zeros.
    TBroadcastAnswer query{};
    query.gameKey = TNetworkBroadcast::GameKey();
    query.serverName.Set(u"Lan Test");
    const auto* bytes = reinterpret_cast<const uint8_t*>(&query);
    WriteSeed(out, "lan_datagram", "query", std::vector<uint8_t>(bytes, bytes + sizeof(query)));
    TBroadcastAnswer answer = query;
    // OnQuery turns the record it is given into the answer in place, so it works on a copy that
    // starts out with the query's fields.
    TBroadcastMsg::Instance().OnQuery(&answer);
    bytes = reinterpret_cast<const uint8_t*>(&answer);
    WriteSeed(out, "lan_datagram", "answer", std::vector<uint8_t>(bytes, bytes + sizeof(answer)));
}

} // namespace

// The writers hand nothing to each other: those that need a manager and sync objects set up their
// own, and each makes its folders through WriteSeed.
void WriteNetworkSeeds(const fs::path& out)
{
    WriteDispatchSeeds(out);
    WriteSyncSeeds(out);
    WriteGameMessageSeeds(out);
    WriteGameStateSeeds(out);
    WriteLanSeeds(out);
}
