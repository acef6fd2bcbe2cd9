#pragma once
// BinaryPatch: rebuilds new bytes from old bytes and a binary patch item.
//
// An item, from the stream's position P: a word not used, the offset of the
// difference block and the offset of the extra block (both counted from
// P + 16), the new size, then the control block of triples (x, y, z) of
// 8-byte sign-and-magnitude integers (bytes 0-3 the magnitude, bytes 4-6 not
// used, the top bit of byte 7 the sign). Each triple adds x difference bytes
// to the old bytes at the old position (old bytes outside the old data add
// nothing), takes y extra bytes as they are, and moves the old position by
// x + z. The blocks are read by position; afterwards the stream stands just
// after the last extra byte used (after the 16-byte header when no triple
// ran).
//
// The whole new data is built in memory before anything is written, so a
// corrupt item writes nothing: it logs "BinaryPatch(): error: Corrupt patch"
// and fails.

#include <cstdint>

class TStream;

enum TBinaryPatchResult
{
    BinaryPatchDone = 0,
    BinaryPatchCorrupt = 1,
};

// Phases of the progress hook: 0 with fraction 0 before the first triple,
// 1 with new position / new size after each triple, 2 with 1 at the end.
using TBinaryPatchProgress = void (*)(int phase, float fraction);

// Set by a caller for the duration of its call; null when unused.
extern TBinaryPatchProgress BinaryPatchProgress;

constexpr int BinaryPatchHeaderSize = 16;
constexpr int BinaryPatchTripleSize = 24;

// On success the new data's NameHash goes to checksum (when given).
int BinaryPatch(TStream* patch, const uint8_t* oldData, int oldSize, TStream* output, uint32_t* checksum);
