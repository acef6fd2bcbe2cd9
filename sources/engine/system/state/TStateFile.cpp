/*
 * Packs the 40-byte header into a local buffer and unpacks it again, so that the stream sees one
 * write or one read. The magic lies at byte 0, the version at 4 and the name at 8. Numbers are
 * taken apart and put together by shifts, which keeps the file the same whatever the byte order of
 * the machine.
 */
#include "engine/system/state/TStateFile.h"

#include "core/stream/TStream.h"

#include <cstring>

namespace {

// Four separate characters without a terminator, so sizeof gives exactly the bytes to copy and
// compare.
constexpr char StateMagic[4] = {'T', 'S', 'S', 'T'};

// Lowest byte first: version 103 becomes the bytes 103, 0, 0, 0.
void PutDword(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Each byte is widened to unsigned before its shift; as a signed int, a top byte of 128 or more
// would be shifted into the sign bit.
uint32_t GetDword(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

} // namespace

int __WriteStateHeader(TStream* stream, const char* repository)
{
    // Starting from zeros supplies the padding and the terminator of the name, and an empty name
    // when repository is null.
    uint8_t bytes[StateFileHeaderSize] = {};
    memcpy(bytes, StateMagic, sizeof(StateMagic));
    PutDword(bytes + 4, StateFileVersion);
    if (repository)
    {
        const size_t length = strnlen(repository, StateRepositoryNameSize - 1);
        memcpy(bytes + 8, repository, length);
    }
    return stream->Write(bytes, StateFileHeaderSize) == StateFileHeaderSize ? 0 : 1;
}

int __ReadStateHeader(TStream* stream, TStateFileHeader* header)
{
    uint8_t bytes[StateFileHeaderSize];
    // Cleared before the read, so after a short read or a wrong magic the caller finds version 0
    // and an empty name.
    memset(header, 0, sizeof(*header));
    if (stream->Read(bytes, StateFileHeaderSize) != StateFileHeaderSize)
        return StateHeaderBadMagic;
    if (memcmp(bytes, StateMagic, sizeof(StateMagic)) != 0)
        return StateHeaderBadMagic;
    header->version = GetDword(bytes + 4);
    memcpy(header->repository, bytes + 8, StateRepositoryNameSize);
    header->repository[StateRepositoryNameSize] = 0;
    // Tested last, when the header is already filled, so that Load can log the version it found.
    if (header->version != StateFileVersion)
        return StateHeaderBadVersion;
    return StateHeaderRead;
}
