/*
 * Converts the repository header between its 72 bytes and the record, one field at a time, and
 * checks its signature and version. Read() and Write() spell out the same byte offsets and must be
 * changed together.
 */
#include "engine/system/resources/TRepositoryHeader.h"

#include "core/system/Abort.h"

#include <cstring>

namespace {

// Built byte by byte, so neither the host's byte order nor alignment matters. Version 1002 is
// stored as EA 03 00 00: 234 + 3 * 256 = 1002.
int32_t ReadInt(const uint8_t* bytes)
{
    return static_cast<int32_t>(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                                uint32_t(bytes[3]) << 24);
}

void WriteInt(uint8_t* bytes, int32_t value)
{
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}

} // namespace

// The other fields keep their zeros, which means no cluster image and no dependencies.
TRepositoryHeader TRepositoryHeader::Make()
{
    TRepositoryHeader header;
    memcpy(header.signature, Signature, sizeof(Signature));
    header.version = CurrentVersion;
    return header;
}

// Takes the values as they stand; isValid() is a separate step and looks at signature and version
// alone.
void TRepositoryHeader::Read(const uint8_t* bytes)
{
    memcpy(signature, bytes, sizeof(signature));
    version = ReadInt(bytes + 8);
    flags = static_cast<uint32_t>(ReadInt(bytes + 12));
    id = ReadInt(bytes + 16);
    updateTableOffset = ReadInt(bytes + 20);
    reserved24 = ReadInt(bytes + 24);
    clusterOffset = ReadInt(bytes + 28);
    reserved32 = ReadInt(bytes + 32);
    dependencyCount = ReadInt(bytes + 36);
    for (int i = 0; i < MaxDependencies; ++i)
        dependencies[i] = ReadInt(bytes + 40 + 4 * i);
}

void TRepositoryHeader::Write(uint8_t* bytes) const
{
    memcpy(bytes, signature, sizeof(signature));
    WriteInt(bytes + 8, version);
    WriteInt(bytes + 12, static_cast<int32_t>(flags));
    WriteInt(bytes + 16, id);
    WriteInt(bytes + 20, updateTableOffset);
    WriteInt(bytes + 24, reserved24);
    WriteInt(bytes + 28, clusterOffset);
    WriteInt(bytes + 32, reserved32);
    WriteInt(bytes + 36, dependencyCount);
    // All eight slots are written whatever dependencyCount says, so the last ends at 40 + 4 * 7 +
    // 4 = 72.
    for (int i = 0; i < MaxDependencies; ++i)
        WriteInt(bytes + 40 + 4 * i, dependencies[i]);
}

int TRepositoryHeader::isValid(const char* name, const TRepositoryHeader* header)
{
    // Compared by length, as the signature has no terminator.
    if (memcmp(header->signature, Signature, sizeof(Signature)) != 0)
    {
        if (name)
            ABORT("TRepositoryHeader::isValid", "'%s' header error: incorrect signature", name);
        return 0;
    }
    if (header->version != CurrentVersion)
    {
        if (name)
            ABORT("TRepositoryHeader::isValid", "'%s' header error: incorrect version (version %d expected)", name,
                  CurrentVersion);
        return 0;
    }
    return 1;
}
