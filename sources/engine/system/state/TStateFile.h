#pragma once
// The header of a game-state file. A state file is an "INDA" compressed file
// whose data begins with 40 bytes: the characters "TSST", the version 103 as
// a 32-bit little-endian number and the name of the repository (level) that
// was open when the state was saved, zero-terminated and zero-padded to 32
// bytes (at most 31 characters). The state objects' parts follow, each part
// that is not empty followed by a 32-bit check word holding its own offset.

#include <cstdint>

class TStream;

constexpr int StateFileHeaderSize = 40;
constexpr uint32_t StateFileVersion = 103;
constexpr int StateRepositoryNameSize = 32;

// Results of __ReadStateHeader, the same codes TStateManager::Load returns.
constexpr int StateHeaderRead = 0;
// Fewer than 40 bytes, or no "TSST".
constexpr int StateHeaderBadMagic = 1;
constexpr int StateHeaderBadVersion = 2;

struct TStateFileHeader
{
    uint32_t version;
    // The stored name, always terminated (a 33rd byte holds the zero even
    // when the file's 32 bytes hold none).
    char repository[StateRepositoryNameSize + 1];
};

// Writes the 40 bytes; a longer repository name is cut to 31 characters.
// 0, or 1 when the stream did not take every byte.
int __WriteStateHeader(TStream* stream, const char* repository);

// Reads the 40 bytes at the stream's position.
int __ReadStateHeader(TStream* stream, TStateFileHeader* header);
