/*
 * Keeps a repository header as its raw 72 bytes, so fields this code does not know survive a read
 * and a write. Read only fetches the bytes; the signature and version are judged separately by
 * isValid.
 */
#include "updater/TRepositoryHeader.h"

#include "core/stream/TStream.h"
#include "core/system/Assertion.h"
#include "core/system/TSystemLog.h"

#include <cstring>

namespace {

const char* const BuildTag = "quebuild";
const char Signature[8] = {'q', 'u', 'e', 'l', 'l', 'a', 'r', 'y'};

} // namespace

TRepositoryHeader::TRepositoryHeader()
{
    // Zeros also mean no tail block and no plain flag.
    memset(bytes, 0, sizeof(bytes));
    SetSigniture(this);
    // Stored little-endian at offset 8, where Version reads it: 1002 is 0x03EA, giving the bytes
    // EA 03 00 00.
    const uint32_t version = FormatVersion;
    for (int i = 0; i < 4; ++i)
        bytes[8 + i] = static_cast<uint8_t>(version >> (8 * i));
}

bool TRepositoryHeader::Read(TStream* stream)
{
    return stream->Read(bytes, Size) == Size;
}

bool TRepositoryHeader::Write(TStream* stream) const
{
    return stream->Write(bytes, Size) == Size;
}

void TRepositoryHeader::SetSigniture(TRepositoryHeader* header)
{
    // The copy below takes eight bytes, so a shorter tag would be read past its end.
    if (strlen(BuildTag) < sizeof(Signature))
    {
        __AssertionFailed("TRepositoryHeader::SetSigniture", "strlen( sign )>=sizeof( signiture )");
        return;
    }
    memcpy(header->bytes, BuildTag, sizeof(Signature));
}

int TRepositoryHeader::isValid(const TRepositoryHeader* header, const char* path)
{
    // The signature has no terminator, so it is compared by size and not as a C string.
    if (memcmp(header->bytes, Signature, sizeof(Signature)) != 0)
    {
        if (path)
            LOG_ERROR("TRepositoryHeader::isValid(): error: ", "'%s' header error: incorrect signiture", path);
        return 0;
    }
    if (header->Version() != FormatVersion)
    {
        if (path)
            LOG_ERROR("TRepositoryHeader::isValid(): error: ",
                      "'%s' header error: incorrect version (version %d expected)", path, FormatVersion);
        return 0;
    }
    return 1;
}
