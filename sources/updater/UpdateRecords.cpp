/*
 * Reads and writes the update records one field at a time, which keeps the stored layout
 * independent of the compiler's padding and the machine's byte order. Numbers go through ReadWord
 * and WriteWord, texts through a 16-bit length prefix. Read and Write of a record must name the
 * fields in the same order.
 */
#include "updater/UpdateRecords.h"

#include "core/stream/TStream.h"
#include "updater/UpdateFiles.h"

#include <cstring>

namespace {

// Leaves the value alone when fewer than 4 bytes are left.
bool ReadWord(TStream* stream, uint32_t* value)
{
    uint8_t bytes[4];
    if (stream->Read(bytes, 4) != 4)
        return false;
    *value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

bool ReadWord(TStream* stream, int32_t* value)
{
    // A short stream therefore stores 0 here, unlike in the unsigned form.
    uint32_t word = 0;
    const bool whole = ReadWord(stream, &word);
    *value = static_cast<int32_t>(word);
    return whole;
}

void WriteWord(TStream* stream, uint32_t value)
{
    stream->WriteDword(value);
}

} // namespace

bool TActionData::Read(TStream* stream)
{
    // The chain stops at the first short field. The unused words are read as well, to keep the
    // next record aligned.
    return ReadWord(stream, &kind) && ReadWord(stream, &unused1) && ReadWord(stream, &unused2) &&
           ReadWord(stream, &acceptedSize1) && ReadWord(stream, &acceptedSize2) && ReadWord(stream, &checksum) &&
           ReadWord(stream, &unused3);
}

void TActionData::Write(TStream* stream) const
{
    // Seven words of 4 bytes make the 28 stored bytes.
    for (uint32_t word : {static_cast<uint32_t>(kind), unused1, unused2, static_cast<uint32_t>(acceptedSize1),
                          static_cast<uint32_t>(acceptedSize2), checksum, unused3})
        WriteWord(stream, word);
}

bool TUpdatePair::Read(TStream* stream)
{
    return ReadWord(stream, &newIndex) && ReadWord(stream, &oldIndexOrCount) && ReadWord(stream, &kind);
}

void TUpdatePair::Write(TStream* stream) const
{
    for (int32_t word : {newIndex, oldIndexOrCount, kind})
        WriteWord(stream, static_cast<uint32_t>(word));
}

bool TResourceUpdateData::Read(TStream* stream)
{
    for (uint32_t& word : words)
    {
        if (!ReadWord(stream, &word))
            return false;
    }
    return true;
}

void TResourceUpdateData::Write(TStream* stream) const
{
    for (uint32_t word : words)
        WriteWord(stream, word);
}

bool TUpdateVersion::Read(TStream* stream)
{
    TString text;
    // _Read leaves its text as it was for a length of 0, so an old description would otherwise
    // survive.
    description.Clear();
    if (!ReadWord(stream, &kind) || !ReadWord(stream, &downloadSize) || !_Read(stream, &text) ||
        !_Read(stream, &description))
        return false;
    // Set only once the whole record has been read.
    name = TName(text.Text());
    return true;
}

void TUpdateVersion::Write(TStream* stream) const
{
    WriteWord(stream, static_cast<uint32_t>(kind));
    WriteWord(stream, downloadSize);
    __WriteUpdateString(stream, name.asChar());
    __WriteUpdateString(stream, description.Text());
}

void __WriteUpdateString(TStream* stream, const char* text)
{
    // A null text is stored as an empty one. The cut keeps prefix and bytes in step: 70000
    // characters are stored as 65535.
    size_t length = text ? strlen(text) : 0;
    if (length > UINT16_MAX)
        length = UINT16_MAX;
    stream->WriteWord(static_cast<uint16_t>(length));
    if (length > 0)
        stream->Write(text, static_cast<int>(length));
}
