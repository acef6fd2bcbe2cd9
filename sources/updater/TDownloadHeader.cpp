/*
 * Converts the download header to and from its 36 stored bytes: the magic, then eight
 * little-endian words, independent of the machine's byte order and of struct padding.
 */
#include "updater/TDownloadHeader.h"

#include <cstring>

namespace {

void PutWord(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetWord(const uint8_t* bytes)
{
    // The top byte is widened to unsigned first, since shifting 0x80 or more by 24 would overflow
    // a signed int.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

} // namespace

bool TDownloadHeader::HasMagic() const
{
    return memcmp(magic, "QPCH", 4) == 0;
}

void TDownloadHeader::ToBytes(uint8_t bytes[Size]) const
{
    memcpy(bytes, magic, 4);
    // The order is the file format and must match FromBytes: total is word 4, so it lies at 4 + 4
    // * 4 = 20.
    const uint32_t words[] = {static_cast<uint32_t>(state), project.Value(), installedVersion.Value(),
                              targetVersion.Value(), total, reserved, receivedEnd, checksum};
    for (int i = 0; i < 8; ++i)
        PutWord(bytes + 4 + 4 * i, words[i]);
}

void TDownloadHeader::FromBytes(const uint8_t bytes[Size])
{
    memcpy(magic, bytes, 4);
    state = static_cast<int32_t>(GetWord(bytes + 4));
    project = TName(GetWord(bytes + 8));
    installedVersion = TName(GetWord(bytes + 12));
    targetVersion = TName(GetWord(bytes + 16));
    total = GetWord(bytes + 20);
    reserved = GetWord(bytes + 24);
    receivedEnd = GetWord(bytes + 28);
    checksum = GetWord(bytes + 32);
}
