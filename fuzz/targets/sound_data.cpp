// Sound data bytes as a repository holds them; a range that parses is read
// to its last byte, so that anything pointing outside it is found.
#include "FuzzEnvironment.h"

#include "xaudio2/SoundDataBytes.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input, so that reading past it is reported.
    const std::vector<uint8_t> bytes(data, data + size);
    TSoundDataBytes parsed;
    if (ParseSoundDataBytes(bytes.data(), static_cast<int64_t>(bytes.size()), &parsed))
        return 0;
    volatile uint32_t sum = parsed.format->cbSize;
    for (uint32_t i = 0; i < parsed.packetCount * 4; ++i)
        sum = sum + parsed.packetTable[i];
    for (uint32_t i = 0; i < parsed.audioBytes; ++i)
        sum = sum + parsed.audio[i];
    return 0;
}
