#pragma once
// Everything a hostile client in a game's slot 2 sends the host, as the
// multiplayer program run's raw peer sends it and the synchronisation
// benchmark dispatches it: every kind at wrong lengths (1 byte stands for
// none: a packet of no bytes does not pass through a raw peer's range
// coder), every kind at its size for other players' slots and for none,
// synchronisation data that lies about its lengths, a record of object 0
// (the level's cutter) which it does not hold, key states for index 9 and
// 1000 of the machine list, special actions for machines, trees and logs
// that do not exist, and the lights of machine 9.
#include "network/multiplayer/NetMessages.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace HostileGameMessages {

constexpr uint32_t Slot = 2;

// A message of the kind at the length, zeros after its header and slot.
inline std::vector<uint8_t> Message(uint16_t id, size_t length, uint32_t slot)
{
    std::vector<uint8_t> bytes(length, 0);
    const uint16_t size = static_cast<uint16_t>(length);
    if (length >= 2)
        std::memcpy(bytes.data(), &id, 2);
    if (length >= 4)
        std::memcpy(bytes.data() + 2, &size, 2);
    if (length >= 8)
        std::memcpy(bytes.data() + 4, &slot, 4);
    return bytes;
}

template <class M>
std::vector<uint8_t> Bytes(const M& message)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&message);
    return std::vector<uint8_t>(bytes, bytes + sizeof(message));
}

// A ServerSync from the slot: count, u and c as given, then the stream.
inline std::vector<uint8_t> Sync(uint32_t slot, uint32_t count, uint32_t u, uint32_t c,
                                 const std::vector<uint8_t>& stream)
{
    std::vector<uint8_t> bytes = Message(TServerSync::Id_, 16, slot);
    std::memcpy(bytes.data() + 8, &count, 4);
    bytes.resize(24);
    std::memcpy(bytes.data() + 16, &u, 4);
    std::memcpy(bytes.data() + 20, &c, 4);
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    return bytes;
}

// The bytes as one zlib stream, as the synchronisation tests pack theirs.
inline std::vector<uint8_t> Deflated(const std::vector<uint8_t>& bytes)
{
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<uint8_t> packed(length);
    compress2(packed.data(), &length, bytes.data(), static_cast<uLong>(bytes.size()), 9);
    packed.resize(length);
    return packed;
}

inline std::vector<std::vector<uint8_t>> All()
{
    std::vector<std::vector<uint8_t>> sent;
    for (const TNetMessageInfo& info : NetMessages::Table)
    {
        for (size_t length : {size_t{1}, size_t{3}, size_t{info.size - 1}, size_t{info.size + 1}, size_t{4000}})
            sent.push_back(Message(info.id, length, Slot));
        for (uint32_t slot : {0u, 1u, 15u, 16u, 0xFFFFFFFFu})
            sent.push_back(Message(info.id, info.size, slot));
    }
    const std::vector<uint8_t> record{0, 0, Slot, 0, 4, 0, 0, 0, 1, 2, 3, 4};
    const std::vector<uint8_t> packed = Deflated(record);
    const uint32_t u = static_cast<uint32_t>(record.size());
    const uint32_t c = static_cast<uint32_t>(packed.size());
    sent.push_back(Sync(Slot, 1, 0xFFFFFFFFu, c, packed));
    sent.push_back(Sync(Slot, 1, u, c + 1000, packed));
    sent.push_back(Sync(Slot, 1, u, 8, {1, 2, 3, 4, 5, 6, 7, 8}));
    sent.push_back(Sync(Slot, 0xFFFFFFFFu, u, c, packed));
    sent.push_back(Sync(Slot, 1, u, c, packed));
    for (int index : {9, 1000})
    {
        TInputState keys{};
        TInputState::SetState(keys.words, 0, TInputState::Down);
        sent.push_back(Bytes(TServerKeyInfo::Make(Slot, index, keys)));
    }
    for (TSpecialCode code : {TSpecialCode::ReleaseMachine, TSpecialCode::SwitchEngine, TSpecialCode::ResetMachine})
        sent.push_back(Bytes(TServerSpecial::Make(Slot, 9, code, 0)));
    for (TSpecialCode code : {TSpecialCode::HideTrunk, TSpecialCode::HideTree})
        for (int index : {-1, 100000})
            sent.push_back(Bytes(TServerSpecial::Make(Slot, index, code, 0)));
    for (int tree : {-1, 100000})
        sent.push_back(Bytes(TServerSpecial::Make(Slot, 0, TSpecialCode::TreeFalls, tree)));
    sent.push_back(Bytes(TServerLights::Make(Slot, 9, true)));
    return sent;
}

} // namespace HostileGameMessages
