// Keeping the synchronised objects in step: the periodic synchronisation in
// both directions and the full state a joiner gets once its level has
// loaded.
#include "netgame/TMultiPlayerGameManager.h"

#include "core/stream/CompressedFile.h"
#include "core/system/TSystemLog.h"
#include "game/logic/TGameVehicle.h"
#include "network/multiplayer/NetMessages.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "network/sync/TSyncObject.h"
#include "netgame/ReceivedMessage.h"
#include "netgame/TReceived.h"
#include "netgame/TGameServices.h"

#include <zlib.h>

#include <cstring>

namespace {

// Bytes of a message before its variable part. The senders put this size in the header, while the
// true length is that of the packet, from which the receivers work out how much data follows.
constexpr uint32_t FullSyncFixedSize = TClientFullSync::Size_;
constexpr uint32_t SyncFixedSize = TClientSync::Size_;
constexpr uint64_t MaxInflateRatio = 1032;

// An object without a class name matches no class.
bool IsClass(TSyncObject* object, const TName& name)
{
    const TName* className = object->GetClassName();
    return className && *className == name;
}

// Room for at least size bytes; the count becomes size.
void Grow(DArray<uint8_t, 0>& buffer, int size)
{
    if (buffer.Capacity() < size)
        buffer._Resize(size);
    buffer.SetCount(size);
}

void Rewind(TMemoryStream& stream)
{
    stream.SetSize(0);
    stream.Seek(0, 0);
}

// Copied because the bytes lie at any offset in a packet, where reading through a uint32_t pointer
// could be misaligned. The value is taken in the machine's own byte order, as BuildSync writes its
// lengths.
uint32_t Word32(const uint8_t* bytes)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

} // namespace

// Fills selected with the objects the next message describes. A client sends what it controls. The
// host sends its other controlled objects first, then attached machines, then trees and logs that
// have a controller.
void TMultiPlayerGameManager::SelectSyncObjects()
{
    static const TName treeClass("TTree");
    static const TName trunkClass("TTrunk");
    static const TName machineClass("TGameVehicle");
    selected.SetCount(0);
    TMultiPlayerManager* multi = Multi();
    if (!multi)
        return;
    if (multi->localPlayerId > 0)
    {
        for (int i = 0; i < multi->localControlCount; ++i)
            selected.Add(multi->localControl[i]);
        return;
    }
    for (int i = 0; i < multi->localControlCount; ++i)
    {
        TSyncObject* object = multi->localControl[i];
        // These three classes are added by the loops below under conditions of their own. Taking
        // them here as well would put an object the host controls into the message twice.
        if (!IsClass(object, treeClass) && !IsClass(object, trunkClass) && !IsClass(object, machineClass))
            selected.Add(object);
    }
    for (int machine = 0; machine < MachineCount; ++machine)
    {
        TGameVehicle* record = services->GetMachineRecord(machine);
        // The host includes a machine whoever controls it, so a client's machine reaches the other
        // clients by way of the host.
        if (record && services->IsMachineAttached(machine))
            selected.Add(record);
    }
    // Trees, then logs, in the table's order, which is their lists' order.
    for (const TName* kind : {&treeClass, &trunkClass})
    {
        for (int i = 0; i < multi->syncObjectCount; ++i)
        {
            TSyncObject* object = multi->syncObjects[i];
            if (IsClass(object, *kind) && !object->IsUncontrolled())
                selected.Add(object);
        }
    }
}

// Leaves the finished message in syncMessage: the fixed head, then the two lengths, then the
// compressed records. For 1000 bytes of records packed into 300, the head is followed by 1000, 300
// and 300 bytes of data. Returns false if compression fails, and the message is then incomplete
// and must not be sent.
bool TMultiPlayerGameManager::BuildSync(uint16_t id)
{
    TMultiPlayerManager* multi = Multi();
    SelectSyncObjects();
    Rewind(syncRecords);
    TSyncStream records(&syncRecords, 1);
    for (int i = 0; i < selected.Count(); ++i)
        multi->WriteSyncObject(selected[i], &records);

    TNetSync head{};
    head.id = id;
    head.size = static_cast<uint16_t>(SyncFixedSize);
    head.slot = static_cast<uint32_t>(multi->localPlayerId);
    head.recordCount = static_cast<uint32_t>(selected.Count());
    Rewind(syncMessage);
    syncMessage.Write(&head, sizeof(head));
    // Without objects the message is the head alone, with no lengths after it. The receivers match
    // this by stopping at a recordCount of 0 before they look for lengths.
    if (selected.Count() == 0)
        return true;
    const int u = syncRecords.GetSize();
    // Goes in as the room available and comes back as the length used. The buffer is sized for the
    // worst case, since data that does not compress grows slightly.
    int c = static_cast<int>(__CompressBound(static_cast<uint32_t>(u)));
    Grow(packed, c);
    // With no record bytes, packed serves merely as a valid address; a length of 0 means nothing
    // is read from it.
    const uint8_t* source = u > 0 ? syncRecords.GetBuffer(0) : packed.Data();
    const int result = __Compress(source, u, packed.Data(), &c);
    // Success is Z_STREAM_END for these wrappers, not the Z_OK that zlib's own compress returns.
    if (result != Z_STREAM_END)
    {
        LOG_ERROR("TMultiPlayerGameManager::OnSync(): error: ", "%d bytes of records do not compress (%d)", u, result);
        return false;
    }
    const uint32_t lengths[2] = {static_cast<uint32_t>(u), static_cast<uint32_t>(c)};
    syncMessage.Write(lengths, sizeof(lengths));
    syncMessage.Write(packed.Data(), c);
    return true;
}

// One message is built per call and, on the host, the same bytes go to each playing client.
// Clients send theirs to the host alone.
void TMultiPlayerGameManager::OnSync()
{
    TMultiPlayerManager* multi = Multi();
    if (!multi)
        return;
    const bool client = multi->IsConnected() && multi->localPlayerId > 0;
    if (!BuildSync(client ? TServerSync::Id_ : TClientSync::Id_))
        return;
    const auto* message = reinterpret_cast<const TNetMessage*>(syncMessage.GetBuffer(0));
    const int length = syncMessage.GetSize();
    if (client)
    {
        multi->SendToServer(message, length, 0);
        return;
    }
    // Starts at 1 because slot 0 is the host. A player still loading is passed over and gets the
    // full state later.
    for (int slot = 1; slot < MaxPlayers; ++slot)
    {
        const TNetPlayer* player = multi->GetPlayer(slot);
        if (player && player->state == TNetPlayer::StatePlaying && player->peer >= 0)
            multi->SendToPeer(player->peer, message, length, 0);
    }
}

// Unpacks c bytes into inflated and accepts the result only if it is exactly u bytes long. Both
// lengths come from the other side, so u is held against two limits before memory is set aside for
// it. The result lasts until the next call.
bool TMultiPlayerGameManager::Inflate(const char* prefix, const uint8_t* data, uint32_t c, uint32_t u)
{
    if (u > MaxSyncLength)
    {
        LOG_ERROR(prefix, "uncompressed length %u over %u", u, MaxSyncLength);
        return false;
    }
    // Deflate packs at most about 1032 bytes into one: a length beyond that
    // cannot come of c bytes, and gets no room.
    if (u > static_cast<uint64_t>(c) * MaxInflateRatio + MaxInflateRatio)
    {
        // For c = 10 the limit is 10 * 1032 + 1032 = 11352 bytes. The product is taken in 64 bits,
        // as in 32 a large c would wrap round to a small limit.
        LOG_ERROR(prefix, "the data does not inflate to %u bytes (%u compressed)", u, c);
        return false;
    }
    // One byte more than announced, so that a stream that inflates to more
    // shows itself.
    int produced = static_cast<int>(u) + 1;
    Grow(inflated, produced);
    const int result = __Uncompress(data, static_cast<int>(c), inflated.Data(), &produced);
    // For u = 100 there is room for 101 bytes: a stream with more data fills the spare byte or
    // does not reach its end, and a shorter one leaves produced under 100. Either way it is
    // refused.
    if (result != Z_STREAM_END || produced != static_cast<int>(u))
    {
        LOG_ERROR(prefix, "the data does not inflate to %u bytes (%d, %d bytes)", u, result, produced);
        return false;
    }
    // Takes the spare byte off again, so that readers who go by Count() see the u bytes of data.
    inflated.SetCount(produced);
    return true;
}

// Reads the records of a sync message from either direction. With hostSide set, each record is
// first held against the sender's control of its object; a client applies what the host sends
// without that test. Returns 0 for a message without records and 1 for one whose lengths or data
// do not fit.
int TMultiPlayerGameManager::ReadSync(const char* prefix, const TNetworkPacket* packet, int sender, bool hostSide)
{
    TMultiPlayerManager* multi = Multi();
    TNetSync head;
    if (!ReadMessage(packet, head) || head.recordCount == 0)
        return 0;
    // Makes sure both lengths lie inside the packet before they are read, and keeps the unsigned
    // subtraction for following from wrapping round.
    if (packet->length < SyncFixedSize + SyncLengthsSize)
    {
        LOG_ERROR(prefix, "playerid=%d: %u records without their lengths", sender, head.recordCount);
        return 1;
    }
    const uint8_t* data = packet->data + SyncFixedSize;
    const uint32_t u = Word32(data);
    const uint32_t c = Word32(data + 4);
    const uint32_t following = packet->length - SyncFixedSize - SyncLengthsSize;
    // The data must fill the rest of the packet exactly. If 300 bytes follow the lengths, c has to
    // be 300; more would read past the packet, and less would leave bytes unexplained.
    if (c != following)
    {
        LOG_ERROR(prefix, "playerid=%d: compressed length %u, %u bytes follow", sender, c, following);
        return 1;
    }
    if (!Inflate(prefix, data + SyncLengthsSize, c, u))
        return 1;

    TMemoryStream stream;
    stream.Open(inflated.Data(), inflated.Count());
    TSyncStream records(&stream, 0);
    constexpr int RecordHeadSize = 8;
    // Stops at the announced count or when less than a record head remains, whichever comes first,
    // so a count set too high cannot lead the reads below past the data.
    for (uint32_t i = 0; i < head.recordCount && stream.GetSize() - stream.GetPosition() >= RecordHeadSize; ++i)
    {
        if (hostSide)
        {
            // A record of an object the sender does not control is passed
            // over by its length.
            const uint8_t* record = inflated.Data() + stream.GetPosition();
            // The index is in the first two bytes, low byte first: 0x2C 0x01 gives 44 + 256 = 300.
            // The record's length, without its head, starts at byte 4.
            const int index = record[0] | (record[1] << 8);
            const uint32_t length = Word32(record + 4);
            TSyncObject* object = multi->FindSyncObject(index);
            if (!object || object->GetControlPlayerId() != sender)
            {
                const uint32_t rest = static_cast<uint32_t>(stream.GetSize() - stream.GetPosition() - RecordHeadSize);
                // Compared unsigned and before the cast to int. A length beyond the remaining data
                // means the next record cannot be found, so reading ends; the records already
                // applied stay.
                if (length > rest)
                    break;
                // The head was only peeked at and the stream still stands at its start, so the
                // step covers the 8 bytes of the head as well.
                stream.Seek(RecordHeadSize + static_cast<int>(length), 1);
                continue;
            }
        }
        multi->ReadSyncObject(&records);
    }
    return 0;
}

// Takes updates on a client, where the host, slot 0, is the one accepted sender. A message under
// the local player's own slot is dropped with 1, so a program does not overwrite its objects with
// its own data.
int TClientSync::Process(const TNetworkPacket* packet)
{
    static const char* const prefix = "TClientSync::Process(): error: ";
    TReceived<TNetSync> received;
    if (!received.ReadFromPlayer(packet))
        return 1;
    auto& [game, multi, message] = received;
    const int sender = static_cast<int>(message.slot);
    if (sender == multi->localPlayerId)
        return 1;
    if (message.recordCount == 0)
        return 0;
    // Only the host speaks for the objects a client does not control.
    if (multi->localPlayerId > 0 && sender != 0)
        return 1;
    return game->ReadSync(prefix, packet, sender, false);
}

// The host's end of a client's periodic update. The sender check matters twice: ReadSync compares
// each object's controller with this same slot, so a false slot would open another player's
// objects.
int TServerSync::Process(const TNetworkPacket* packet)
{
    static const char* const prefix = "TServerSync::Process(): ";
    TReceived<TNetSync> received;
    if (!received.ReadFromPlayer(packet))
        return 1;
    auto& [game, multi, message] = received;
    if (!game->IsSendersSlot(prefix, packet, message.slot))
        return 2;
    // A connected client is not the place for these messages; they are applied by the host, or
    // when there is no connection.
    if (multi->IsConnected() && multi->localPlayerId != 0)
        return 1;
    if (message.recordCount == 0)
        return 0;
    return game->ReadSync("TServerSync::Process(): error: ", packet, static_cast<int>(message.slot), true);
}

// Builds in packed the state a joiner starts from: the fixed head with the players' states and
// names, then the compressed saved game. Returns the message's length, or 0 on failure, which
// cannot be mistaken for a result because the head alone is longer. It shares syncRecords and
// packed with BuildSync, so the message has to be sent before either runs again.
int TMultiPlayerGameManager::BuildFullSync(const TNetPlayer& player)
{
    static const char* const prefix = "TServerFullSync::Process(): error: ";
    TMultiPlayerManager* multi = Multi();
    if (!multi)
        return 0;
    Rewind(syncRecords);
    if (services->SaveGame(syncRecords) != 0)
    {
        LOG_ERROR(prefix, "playerid=%d: the game state is not written", player.slot);
        return 0;
    }
    const int u = syncRecords.GetSize();
    TClientFullSync head{};
    head.id = TClientFullSync::Id_;
    head.size = static_cast<uint16_t>(TClientFullSync::Size_);
    head.uncompressedLength = static_cast<uint32_t>(u);
    for (int slot = 0; slot < MaxPlayers; ++slot)
    {
        // Occupied slots get their own number written into the record before the table is copied
        // into the head.
        if (multi->GetPlayer(slot))
            players[slot].slot = slot;
        head.states[slot] = static_cast<uint32_t>(players[slot].state);
        char16_t name[32];
        players[slot].name.Get(name);
        head.names[slot].Set(name);
    }
    int c = static_cast<int>(__CompressBound(static_cast<uint32_t>(u)));
    // Room for head and data in one buffer, so the message goes out in one piece. It has to be
    // sized before the head is copied in, as growing may move the storage.
    Grow(packed, static_cast<int>(FullSyncFixedSize) + c);
    std::memcpy(packed.Data(), &head, sizeof(head));
    const uint8_t* source = u > 0 ? syncRecords.GetBuffer(0) : packed.Data();
    // Written directly behind the head. No compressed length is stored; the receiver takes it as
    // the packet's length less the fixed size.
    const int result = __Compress(source, u, packed.Data() + FullSyncFixedSize, &c);
    if (result != Z_STREAM_END)
    {
        LOG_ERROR(prefix, "playerid=%d: %d bytes of game state do not compress (%d)", player.slot, u, result);
        return 0;
    }
    return static_cast<int>(FullSyncFixedSize) + c;
}

bool TMultiPlayerGameManager::SendFullSync(const TNetPlayer& player)
{
    const int length = BuildFullSync(player);
    if (length == 0)
        return false;
    // Multi() needs no null test here, since BuildFullSync returns 0 without a manager.
    Multi()->SendToPeer(player.peer, reinterpret_cast<const TNetMessage*>(packed.Data()), length, 1);
    return true;
}

// The host's answer to a joiner whose level has loaded: the full state goes to the joiner, and
// then the others hear of the new player. Returns 2 if the sender is refused and 1 if the state
// could not be built.
int TServerFullSync::Process(const TNetworkPacket* packet)
{
    static const char* const prefix = "TServerFullSync::Process(): ";
    TMultiPlayerGameManager* game = g_MultiPlayerGameManager;
    TServerFullSync message;
    if (!game || !ReadMessage(packet, message))
        return 1;
    LOG_PRINT(prefix, "playerid=%d", static_cast<int>(message.slot));
    TNetPlayer* player = game->OccupiedPlayer(message.slot);
    if (!player)
        return 1;
    if (!game->IsSendersSlot(prefix, packet, message.slot))
        return 2;
    // Building it saves and compresses the whole game: a player asking
    // again would have the host do it as often as it likes.
    if (game->fullStateGiven[message.slot])
    {
        LOG_PRINT(prefix, "refused: playerid=%d has had the game state", static_cast<int>(message.slot));
        return 2;
    }
    if (!game->SendFullSync(*player))
        return 1;
    // Set after the state has been sent, so a joiner whose state could not be built may ask again.
    // OnServerConnect clears it for the slot's next player.
    game->fullStateGiven[message.slot] = true;
    TClientPlayerNew announced = NewMessage<TClientPlayerNew>();
    announced.slot = message.slot;
    char16_t name[32];
    player->name.Get(name);
    announced.name.Set(name);
    // The joiner is skipped because its full state already lists it, and the host because it has
    // the player in its own table.
    announced.SendToPlayers(TNetMessage::SkipHost | TNetMessage::SkipKey, static_cast<int>(message.slot),
                            sizeof(announced));
    return 0;
}

// Sets a joiner's player table and world to the host's. The data is inflated first, then the
// players are taken over and counted, and last the saved game is loaded.
int TClientFullSync::Process(const TNetworkPacket* packet)
{
    static const char* const prefix = "TClientFullSync::Process(): ";
    static const char* const errorPrefix = "TClientFullSync::Process(): error: ";
    LOG_PRINT(prefix, "%s", "");
    TReceived<TClientFullSync> received;
    if (!received.Read(packet))
        return 1;
    auto& [game, multi, message] = received;
    // The state is checked whole before anything of it is applied.
    if (!game->Inflate(errorPrefix, packet->data + FullSyncFixedSize, packet->length - FullSyncFixedSize,
                       message.uncompressedLength))
        return 1;
    for (int slot = 0; slot < TMultiPlayerGameManager::MaxPlayers; ++slot)
    {
        TNetPlayer& player = game->players[slot];
        // The local slot keeps its own state: the joiner asks for this message before it reports
        // that it plays, so the host may still have it down as loading.
        if (!player.IsLocal())
            player.state = static_cast<int32_t>(message.states[slot]);
        char16_t name[32];
        message.names[slot].Get(name);
        player.SetName(name);
        if (player.state != TNetPlayer::StateFree)
            player.slot = slot;
    }
    // The players known here are those of the state; later joins and leaves
    // count up and down from there.
    multi->playerCount = 0;
    // Counted after the loop above, because which slots hold a player depends on the states just
    // taken over.
    for (int slot = 0; slot < TMultiPlayerGameManager::MaxPlayers; ++slot)
        if (multi->GetPlayer(slot))
            ++multi->playerCount;
    TMemoryStream stream;
    stream.Open(game->inflated.Data(), game->inflated.Count());
    if (game->services->LoadGame(stream) != 0)
    {
        LOG_ERROR(errorPrefix, "the game state of %u bytes does not load", message.uncompressedLength);
        return 1;
    }
    return 0;
}
