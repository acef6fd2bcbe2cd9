#pragma once
// The in-memory unpack of an "INDA" block (16-byte header: "INDA", the
// unpacked size, then one zlib stream).

#include "core/system/templates/DArray.h"

#include <cstdint>

enum TUncompressBufferResult
{
    UncompressBufferDone = 0,
    // The zlib stream is damaged, or yields another size than announced.
    UncompressBufferInvalid = 1,
    // Not an "INDA" block (or shorter than its header).
    UncompressBufferNotCompressed = 2,
};

// Sizes the array to the announced unpacked size and inflates the block
// into it. A block that is not "INDA" leaves the array unchanged; a failed
// inflate leaves it empty.
int __UncompressBuffer(DArray<uint8_t, 0>* array, const void* block, int size);
