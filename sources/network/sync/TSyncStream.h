#pragma once
// TSyncStream: the stream that a synchronised object writes its state to
// (OnSaveSync) and reads it from (OnLoadSync).

#include "core/stream/TStream.h"

#include <cstdint>

struct TSyncStream
{
    TSyncStream() = default;
    TSyncStream(TStream* stream, int writing) : stream(stream), writing(writing) {}

    // 4 bytes, little-endian; nonzero when fewer than 4 moved.
    int Write32(uint32_t value);
    int Read32(uint32_t* value);

    TStream* stream = nullptr;
    // Two values every creator sets to 0.
    int32_t reserved0 = 0;
    int32_t reserved1 = 0;
    // 1 while objects are written, 0 while they are read.
    int32_t writing = 0;
};
