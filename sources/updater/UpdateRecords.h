#pragma once
// The records of update data and update descriptions, each read and written
// field by field, little-endian. A Read answers false when the stream ended
// before the record was whole; the record is then not to be used.

#include "core/system/TName.h"
#include "updater/TString.h"

#include <cstdint>

class TStream;

// A variable of the update data: "$(name)" in a target path stands for the
// resolved value.
struct TUpdateVariable
{
    int32_t kind = 0;
    TName name;
    TName value;
    // The value for kinds 0 to 2, the empty name otherwise.
    TName resolved;
};

// Action kinds.
enum TActionKind
{
    ActionWholeFile = 0,
    ActionCheckOnly = 1,
    ActionFilePatch = 2,
    ActionDelete = 3,
    ActionRepositoryPatch = 4,
    ActionRepositoryPatch2 = 5,
};

// One action of the update data, 28 bytes as stored.
struct TActionData
{
    static constexpr int Size = 28;

    int32_t kind = 0;
    uint32_t unused1 = 0;
    uint32_t unused2 = 0;
    // The two accepted sizes of the target before the update.
    int32_t acceptedSize1 = 0;
    int32_t acceptedSize2 = 0;
    // NameHash of the file the action produces.
    uint32_t checksum = 0;
    uint32_t unused3 = 0;

    bool Read(TStream* stream);
    void Write(TStream* stream) const;
};

// A pair of a repository patch, 12 bytes as stored.
struct TUpdatePair
{
    static constexpr int Size = 12;

    int32_t newIndex = 0;
    // Kind 0 and 2: the old entry's index; kind 1: the count of new bytes.
    int32_t oldIndexOrCount = 0;
    // 0 copy, 1 new bytes, 2 binary patch.
    int32_t kind = 0;

    bool Read(TStream* stream);
    void Write(TStream* stream) const;
};

// An entry of a repository's resource table, 24 bytes kept as stored.
struct TResourceUpdateData
{
    static constexpr int Size = 24;

    uint32_t words[6] = {};

    uint32_t Offset() const { return words[2]; }
    uint32_t ByteSize() const { return words[3]; }

    bool Read(TStream* stream);
    void Write(TStream* stream) const;
};

// A version the host offers. As stored: kind, download size, then the name
// and the description as length-prefixed strings.
struct TUpdateVersion
{
    TName name;
    int32_t kind = 0;
    TString description;
    uint32_t downloadSize = 0;

    bool Read(TStream* stream);
    void Write(TStream* stream) const;
};

// A length-prefixed string: a 16-bit length, then that many bytes.
void __WriteUpdateString(TStream* stream, const char* text);
