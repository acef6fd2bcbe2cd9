#pragma once
// TRepositoryHeader: the 72-byte header at the start of an engine
// repository, kept as stored. The update program reads the signature
// ("quellary"), the format version (1002), the flags (value 8: stored without
// compression), the resource table's offset, and the tail block's offset
// (0 for none) and size; every other byte is carried unchanged.

#include <cstdint>

class TStream;

struct TRepositoryHeader
{
    static constexpr int Size = 72;
    static constexpr int32_t FormatVersion = 1002;
    static constexpr uint32_t FlagPlain = 8;

    // A fresh header: the build signature "quebuild", version 1002, zeros.
    TRepositoryHeader();

    uint8_t bytes[Size];

    int32_t Version() const { return static_cast<int32_t>(_Word(8)); }
    uint32_t Flags() const { return _Word(12); }
    uint32_t TableOffset() const { return _Word(20); }
    uint32_t TailOffset() const { return _Word(28); }
    uint32_t TailSize() const { return _Word(32); }
    bool IsPlain() const { return (Flags() & FlagPlain) != 0; }

    // False when the stream ends before the header is whole.
    bool Read(TStream* stream);
    bool Write(TStream* stream) const;

    // Copies the first eight characters of the build tag into the signature.
    static void SetSigniture(TRepositoryHeader* header);
    // 1 for signature "quellary" and version 1002, else 0. With a path, a
    // mismatch is logged as an error naming the file.
    static int isValid(const TRepositoryHeader* header, const char* path);

private:
    uint32_t _Word(int offset) const
    {
        return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
               static_cast<uint32_t>(bytes[offset + 3]) << 24;
    }
};
