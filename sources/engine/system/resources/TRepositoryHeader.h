#pragma once
// TRepositoryHeader: the 72 bytes at the start of a repository file (or of
// the unpacked bytes of an "INDA" file), little-endian:
//
//     0  8   signature "quellary", no terminator
//     8  4   version 1002
//     12 4   flags: 1 stays open when another repository is loaded,
//            8 memory-mapped when opened as a dependency
//     16 4   repository id
//     20 4   file offset of the update program's table (count, 24-byte entries)
//     24 4   not read by the game (0 in new files)
//     28 4   byte offset of the cluster image; 0 = none
//     32 4   not read by the game (0 in new files)
//     36 4   number of dependency ids, 0 to 8
//     40 32  up to 8 dependency repository ids
//
// The header is read and written field by field; the record itself is never
// copied to or from a file.

#include <cstdint>

struct TRepositoryHeader
{
    static constexpr int Size = 72;
    static constexpr int32_t CurrentVersion = 1002;
    static constexpr int MaxDependencies = 8;
    static constexpr char Signature[8] = {'q', 'u', 'e', 'l', 'l', 'a', 'r', 'y'};

    // Flags.
    static constexpr uint32_t FlagResident = 0x01;
    static constexpr uint32_t FlagMapped = 0x08;

    char signature[8] = {};
    int32_t version = 0;
    uint32_t flags = 0;
    int32_t id = 0;
    int32_t updateTableOffset = 0;
    int32_t reserved24 = 0;
    int32_t clusterOffset = 0;
    int32_t reserved32 = 0;
    int32_t dependencyCount = 0;
    int32_t dependencies[MaxDependencies] = {};

    // A header with the signature and version filled in.
    static TRepositoryHeader Make();

    // From and to exactly Size bytes.
    void Read(const uint8_t* bytes);
    void Write(uint8_t* bytes) const;

    // 1 when the signature and version are right. With a name a mismatch is
    // fatal; with null it returns 0 silently.
    static int isValid(const char* name, const TRepositoryHeader* header);
};
