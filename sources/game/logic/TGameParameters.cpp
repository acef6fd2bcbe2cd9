/*
 * Copies, stores and reloads the level's parameters as raw bytes. The whole record moves as one
 * block of 8 identity bytes, 26 fields of 4 bytes and 4 light flags, 116 in all, so the order and
 * size of the fields are a storage format. Copies between records skip the identity, and SetBlock,
 * which ReadRaw goes through, restores it. The summary is separate: eleven single values in a
 * fixed order.
 */
#include "game/logic/TGameParameters.h"

#include "core/stream/TStream.h"
#include "game/logic/TGameType.h"

#include <cstddef>
#include <cstring>

// The block check takes offsets of this class with virtual functions; g++
// gives them as this build lays the class out.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

static_assert(offsetof(TGameParameters, truckcranelightsset) + 1 - offsetof(TGameParameters, controlPlayerId) ==
                  TGameParameters::BlockSize,
              "the parameters from the sync identity on are one 116-byte block");
// IdentitySize rests on this: copying starts 8 bytes in, at the game type.
static_assert(offsetof(TGameParameters, gametype) - offsetof(TGameParameters, controlPlayerId) == 8,
              "the game type follows the sync identity");

namespace {

// The identity's 8 bytes lead the block.
constexpr int IdentitySize = 8;

} // namespace

TGameParameters::TGameParameters() = default;

// The base is built fresh rather than copied, so the new record does not take over the other's
// sync identity.
TGameParameters::TGameParameters(const TGameParameters& other) : TSyncObject()
{
    _CopyValues(other);
}

TGameParameters& TGameParameters::operator=(const TGameParameters& other)
{
    if (this != &other)
        _CopyValues(other);
    return *this;
}

// Copies 116 - 8 = 108 bytes.
void TGameParameters::_CopyValues(const TGameParameters& other)
{
    std::memcpy(Block() + IdentitySize, other.Block() + IdentitySize, BlockSize - IdentitySize);
}

void TGameParameters::_CopyBlock(uint8_t* target, const void* source)
{
    std::memcpy(target, source, BlockSize);
}

const TName* TGameParameters::GetName()
{
    static const TName name("TGameParameter");
    return &name;
}

const TName* TGameParameters::GetObjectName()
{
    return GetName();
}

const TName* TGameParameters::GetClassName()
{
    return GetName();
}

const TGameParameters& TGameParameters::Default()
{
    static const TGameParameters record;
    return record;
}

int TGameParameters::WriteRaw(TStream* stream) const
{
    const uint32_t reserved = 0;
    if (stream->Write(&reserved, 4) != 4)
        return 1;
    return stream->Write(Block(), BlockSize) == BlockSize ? 0 : 1;
}

// The block overwrites the identity too, so both values are kept aside and put back.
void TGameParameters::SetBlock(const void* bytes)
{
    const int32_t id = controlPlayerId;
    const int32_t index = syncIndex;
    _CopyBlock(Block(), bytes);
    controlPlayerId = id;
    syncIndex = index;
}

int TGameParameters::ReadRaw(TStream* stream)
{
    uint8_t raw[RawSize] = {};
    const int read = stream->Read(raw, RawSize);
    // Up to 4 bytes hold nothing of the block. A read of 24 brings 20 block bytes: the identity,
    // then gametype, state and machine; the other fields come from the copy of the present block.
    if (read > 4)
    {
        // The fields after a short read keep their values.
        uint8_t block[BlockSize];
        std::memcpy(block, Block(), BlockSize);
        std::memcpy(block, raw + 4, static_cast<size_t>(read - 4));
        SetBlock(block);
    }
    return read == RawSize ? 0 : 1;
}

int TGameParameters::WriteSummary(TStream* stream) const
{
    // ReadSummary must list the same fields in the same order; 11 values of 4 bytes make 44.
    const void* values[] = {&gametype,    &state,       &machine,   &logstack, &camera,   &targetlogs,
                            &targettrees, &timelimit,   &logcount,  &treecount, &elapsedtime};
    for (const void* value : values)
        if (stream->Write(value, 4) != 4)
            return 1;
    return 0;
}

// Values read before a short read stay changed.
int TGameParameters::ReadSummary(TStream* stream)
{
    void* values[] = {&gametype,    &state,     &machine,  &logstack,  &camera,     &targetlogs,
                      &targettrees, &timelimit, &logcount, &treecount, &elapsedtime};
    for (void* value : values)
        if (stream->Read(value, 4) != 4)
            return 1;
    return 0;
}

TName TGameParameters::GameTypeName(int32_t type)
{
    return TName(TGameType::Of(type).key);
}
