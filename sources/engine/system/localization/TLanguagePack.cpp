/*
 * Turns the bytes of a language pack into entries and a text block in memory, and back again. Read
 * empties the object, checks the header, lets _ReadBody check and convert the rest, and sets the
 * name last, so a refused pack leaves the object empty. To build a pack, SetName and AddText fill
 * the same members and Write sorts a copy of the entries and sends everything out in one piece.
 * Text offsets are bytes in the file but 16-bit units in memory: reading halves them, writing
 * doubles them.
 */
#include "engine/system/localization/TLanguagePack.h"

#include "core/stream/TStream.h"
#include "core/system/TSystemLog.h"
#include "core/system/templates/TextLength.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

namespace {

constexpr char PackMagic[4] = {'q', 'l', 'n', 'g'};
constexpr const char* ReadPrefix = "TLanguagePack::Read(): error: ";
constexpr const char* WritePrefix = "TLanguagePack::Write(): error: ";

// Puts the value together byte by byte, so neither the machine's byte order nor the alignment of
// the address matters. The casts come before the shifts to keep the top byte out of a signed int.
uint32_t GetDword(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

// Lowest byte first: 1000 is stored as E8 03 00 00.
void PutDword(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

void TLanguagePack::_Forget()
{
    memset(name, 0, sizeof(name));
    entries.Clear();
    text.Clear();
}

int TLanguagePack::Read(TStream* stream, const char* source)
{
    _Forget();
    // Taken before the header is read, because the size needed in _ReadBody counts the header as
    // well.
    const int64_t available = static_cast<int64_t>(stream->GetSize()) - stream->GetPosition();
    uint8_t header[HeaderSize];
    // The length is tested first, so memcmp does not look at bytes the stream did not fill.
    if (stream->Read(header, HeaderSize) != HeaderSize || memcmp(header, PackMagic, sizeof(PackMagic)) != 0)
    {
        LOG_ERROR(ReadPrefix, "'%s': not a language pack", source);
        return LanguagePackRefused;
    }
    const uint32_t version = GetDword(header + 4);
    if (version != Version)
    {
        LOG_ERROR(ReadPrefix, "'%s': version %u, expected %u", source, version, Version);
        return LanguagePackBadVersion;
    }
    // The name is used as a C string later, so a zero must lie within its 32 bytes; that leaves 31
    // for characters.
    if (!memchr(header + 8, 0, NameSize))
    {
        LOG_ERROR(ReadPrefix, "'%s': the language name is not terminated", source);
        return LanguagePackRefused;
    }
    if (header[8] == 0)
    {
        LOG_ERROR(ReadPrefix, "'%s': the language has no name", source);
        return LanguagePackRefused;
    }
    // Counts of 2^31 and more turn negative here and are refused by _ReadBody.
    const int32_t count = static_cast<int32_t>(GetDword(header + 40));
    const int32_t textSize = static_cast<int32_t>(GetDword(header + 44));
    if (_ReadBody(stream, source, available, count, textSize) != 0)
    {
        // _ReadBody may fail after it has already filled text and some of the entries.
        _Forget();
        return LanguagePackRefused;
    }
    memcpy(name, header + 8, NameSize);
    return LanguagePackRead;
}

int TLanguagePack::_ReadBody(TStream* stream, const char* source, int64_t available, int32_t count,
                             int32_t textSize)
{
    if (count < 0 || textSize < 0 || textSize % 2 != 0)
    {
        LOG_ERROR(ReadPrefix, "'%s': %d entries and %d text bytes cannot be", source, count, textSize);
        return 1;
    }
    // Summed in 64 bits, since a large count times 8 would overflow an int. Three entries and 20
    // text bytes need 48 + 24 + 20 = 92.
    const int64_t needed = HeaderSize + static_cast<int64_t>(count) * 8 + textSize;
    if (needed > available)
    {
        LOG_ERROR(ReadPrefix, "'%s': %d entries and %d text bytes need %" PRId64 " bytes, the file holds %" PRId64,
                  source, count, textSize, needed, available);
        return 1;
    }

    DArray<uint8_t, 0> bytes;
    const int64_t bodySize = needed - HeaderSize;
    bytes._Resize(static_cast<int>(bodySize));
    bytes.SetCount(static_cast<int>(bodySize));
    // A pack without entries and texts has no body to read and is accepted.
    if (bodySize > 0 && stream->Read(bytes.Data(), static_cast<int>(bodySize)) != bodySize)
    {
        LOG_ERROR(ReadPrefix, "'%s': unable to read the entries and texts", source);
        return 1;
    }

    const int units = textSize / 2;
    const uint8_t* block = bytes.Data() + static_cast<int64_t>(count) * 8;
    text._Resize(units);
    text.SetCount(units);
    // One position is enough to check every text: an offset at or before the last zero has a
    // terminator ahead of it. For the units A, 0, B, 0 it is 3, so byte offset 6 passes as an
    // empty text and 8 is refused. With no zero at all it stays -1 and refuses every entry.
    int lastZero = -1;
    for (int i = 0; i < units; ++i)
    {
        text[i] = static_cast<char16_t>(block[2 * i] | block[2 * i + 1] << 8);
        if (text[i] == 0)
            lastZero = i;
    }

    entries._Resize(count);
    entries.SetCount(count);
    for (int i = 0; i < count; ++i)
    {
        const uint8_t* at = bytes.Data() + static_cast<int64_t>(i) * 8;
        const TName id(GetDword(at));
        const uint32_t offset = GetDword(at + 4);
        // The order matters because TLocalizationManager::FindText searches these entries by
        // halving. Equal neighbours pass here.
        if (i > 0 && id < entries[i - 1].id)
        {
            LOG_ERROR(ReadPrefix, "'%s': entry %d is not sorted by id", source, i);
            return 1;
        }
        // A text must start on a unit and end with a zero inside the block.
        if (offset % 2 != 0 || static_cast<int64_t>(offset / 2) > lastZero)
        {
            LOG_ERROR(ReadPrefix, "'%s': the text of entry %d (offset %u) does not end inside the %d-byte block",
                      source, i, offset, textSize);
            return 1;
        }
        entries[i] = TTextEntry{id, offset / 2};
    }
    return 0;
}

void TLanguagePack::SetName(const char* newName)
{
    memset(name, 0, sizeof(name));
    // The array has one byte more than NameSize, so it stays terminated. A name of 32 characters
    // or more is cut to 32, which Write then refuses.
    strncpy(name, newName ? newName : "", NameSize);
}

void TLanguagePack::AddText(TName id, const char16_t* newText)
{
    // The entry goes first: the text's start is the unit count before its characters are added.
    entries.Add(TTextEntry{id, static_cast<uint32_t>(text.Count())});
    const int length = newText ? TextLength(newText) : 0;
    for (int i = 0; i < length; ++i)
        text.Add(newText[i]);
    // Also ends a null text, which is thus stored as an empty one.
    text.Add(0);
}

int TLanguagePack::Write(TStream* stream) const
{
    const size_t nameLength = strnlen(name, sizeof(name));
    if (nameLength == 0 || nameLength >= NameSize)
    {
        LOG_ERROR(WritePrefix, "'%s': a language name has 1 to %d characters", name, NameSize - 1);
        return 1;
    }
    const int count = entries.Count();
    // Sorting a copy leaves the entries of this const object in the order they were added.
    DArray<TTextEntry, 0> sorted;
    sorted._Resize(count);
    sorted.SetCount(count);
    if (count > 0)
        memcpy(sorted.Data(), entries.Data(), sizeof(TTextEntry) * count);
    std::stable_sort(sorted.Data(), sorted.Data() + count,
                     [](const TTextEntry& a, const TTextEntry& b) { return a.id < b.id; });
    // After sorting, equal ids stand side by side, so comparing neighbours finds every duplicate.
    for (int i = 1; i < count; ++i)
    {
        if (sorted[i].id == sorted[i - 1].id)
        {
            LOG_ERROR(WritePrefix, "'%s': text id %08X occurs twice", name, sorted[i].id.Value());
            return 1;
        }
    }

    const int units = text.Count();
    DArray<uint8_t, 0> bytes;
    const int size = HeaderSize + count * 8 + units * 2;
    bytes._Resize(size);
    bytes.SetCount(size);
    uint8_t* at = bytes.Data();
    // Clears the name field too, so the bytes behind a short name are zero, its terminator among
    // them.
    memset(at, 0, HeaderSize);
    memcpy(at, PackMagic, sizeof(PackMagic));
    PutDword(at + 4, Version);
    memcpy(at + 8, name, nameLength);
    PutDword(at + 40, static_cast<uint32_t>(count));
    PutDword(at + 44, static_cast<uint32_t>(units * 2));
    at += HeaderSize;
    for (int i = 0; i < count; ++i, at += 8)
    {
        PutDword(at, sorted[i].id.Value());
        // The text block is written in its original order, so sorting the entries does not change
        // their offsets.
        PutDword(at + 4, sorted[i].text * 2);
    }
    for (int i = 0; i < units; ++i, at += 2)
    {
        at[0] = static_cast<uint8_t>(text[i]);
        at[1] = static_cast<uint8_t>(text[i] >> 8);
    }
    if (stream->Write(bytes.Data(), size) != size)
    {
        LOG_ERROR(WritePrefix, "'%s': unable to write %d bytes", name, size);
        return 1;
    }
    return 0;
}
