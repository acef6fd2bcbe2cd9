#pragma once
// Inflating a whole zlib stream (header, deflate data, checksum) in one call
// with libdeflate, several times faster than zlib's incremental inflate.
// zlib stays the reference: a stream this path declines or fails on is left
// to the caller's zlib pass, so every refusal and every partial result is
// still zlib's own.

#include <cstddef>

// Inflates the zlib stream at the source into at most `room` bytes. True when
// the stream decoded and checked completely; then `consumed` is the stream's
// length (input after it is not read) and `produced` the bytes written.
// False for damaged or cut-short data and a destination too small; the
// caller then runs zlib for its own verdict.
bool __InflateWhole(const void* source, size_t sourceSize, void* destination, size_t room, size_t* consumed,
                    size_t* produced);
