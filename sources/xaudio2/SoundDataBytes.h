#pragma once
// The byte format of sound data, as a repository holds it (little-endian):
//
//     0        18  wave format header (tag, channels, rate, bytes per second,
//                  block align, bits per sample, extra size E)
//     18       E   the format's extra bytes
//     18 + E   4   L, the byte length of the packet table
//     22 + E   L   packet table: cumulative decoded byte counts, u32 each
//     22 + E + L   the encoded audio, to the end of the range
//
// ParseSoundDataBytes checks every size against the range it is given and
// points into it; nothing is copied, so the range must stay in place while a
// voice plays it.

#include "platform/xaudio2/XAudio2.h"

#include <cstdint>

struct TSoundDataBytes
{
    // The header with its extra bytes behind it, in place.
    const WAVEFORMATEX* format = nullptr;
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    const uint8_t* packetTable = nullptr;
    uint32_t packetCount = 0;
    const uint8_t* audio = nullptr;
    uint32_t audioBytes = 0;
};

constexpr int MaxSoundChannels = 8;

// Null when the bytes form sound data; otherwise the reason they do not.
const char* ParseSoundDataBytes(const uint8_t* bytes, int64_t size, TSoundDataBytes* parsed);
