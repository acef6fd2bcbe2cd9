/*
 * Checks a range of sound data and fills a TSoundDataBytes with pointers into it. The parser works
 * front to back: each offset comes from a length read just before it, and is compared with the
 * range before anything there is read. The format tag then picks a checker. A failure returns a
 * fixed text and leaves the result at its defaults; null means success.
 */
#include "xaudio2/SoundDataBytes.h"

#include <cstring>

namespace {

constexpr int64_t HeaderSize = 18;
constexpr int64_t LengthSize = 4;
// The MS-ADPCM extra bytes start with the samples per block and the number
// of coefficient pairs (u16 each); every block begins with a 7-byte header
// per channel.
constexpr int64_t AdpcmMinimumExtra = 4;
constexpr int AdpcmBlockHeader = 7;

// Putting the value together byte by byte works at odd addresses, which occur here because the
// extra size can be odd.
uint16_t ReadU16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t ReadU32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Expects channels to be nonzero, as it divides by it; the parser has refused 0 by then.
const char* CheckAdpcm(const uint8_t* extra, int64_t extraSize, int channels, int blockAlign)
{
    if (extraSize < AdpcmMinimumExtra)
        return "ADPCM format without its extra bytes";
    if (channels > 2 || blockAlign < AdpcmBlockHeader * channels)
        return "ADPCM block too small for its channels";
    const int samplesPerBlock = ReadU16(extra);
    // The block header itself holds two samples per channel and each byte after it holds two more.
    // A mono block of 70 bytes fits (70 - 7) * 2 / 1 + 2 = 128.
    const int fitting = (blockAlign - AdpcmBlockHeader * channels) * 2 / channels + 2;
    if (samplesPerBlock < 2 || samplesPerBlock > fitting)
        return "ADPCM samples per block do not fit the block";
    return nullptr;
}

// Plain samples: whole bytes per sample, one frame per block.
const char* CheckSamples(uint16_t tag, int channels, int blockAlign, int bits)
{
    const bool known = tag == WAVE_FORMAT_IEEE_FLOAT ? bits == 32 : bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (!known)
        return "unsupported bits per sample";
    // 16-bit stereo needs 2 * 16 / 8 = 4 bytes per block.
    if (blockAlign != channels * bits / 8)
        return "block align does not match channels and bits";
    return nullptr;
}

} // namespace

const char* ParseSoundDataBytes(const uint8_t* bytes, int64_t size, TSoundDataBytes* parsed)
{
    *parsed = TSoundDataBytes{};
    if (!bytes || size < HeaderSize + LengthSize)
        return "shorter than a format header and a packet table length";
    const uint16_t tag = ReadU16(bytes);
    const uint16_t channels = ReadU16(bytes + 2);
    const uint16_t blockAlign = ReadU16(bytes + 12);
    const int64_t extraSize = ReadU16(bytes + 16);
    if (channels == 0 || channels > MaxSoundChannels)
        return "channel count outside 1..8";
    if (blockAlign == 0)
        return "block align 0";
    // The sums are 64-bit, so a 32-bit table length near its maximum cannot wrap past the check
    // against size.
    const int64_t lengthAt = HeaderSize + extraSize;
    if (lengthAt + LengthSize > size)
        return "extra bytes pass the end of the data";
    const int64_t tableSize = ReadU32(bytes + lengthAt);
    if (tableSize % 4 != 0)
        return "packet table length not a multiple of 4";
    // With E = 0 and L = 8 the audio starts at 18 + 4 + 8 = 30.
    const int64_t audioAt = lengthAt + LengthSize + tableSize;
    if (audioAt > size)
        return "packet table passes the end of the data";
    if (audioAt == size)
        return "no audio bytes";
    const char* fault = nullptr;
    switch (tag)
    {
    case WAVE_FORMAT_PCM:
    case WAVE_FORMAT_IEEE_FLOAT: fault = CheckSamples(tag, channels, blockAlign, ReadU16(bytes + 14)); break;
    case WAVE_FORMAT_ADPCM: fault = CheckAdpcm(bytes + HeaderSize, extraSize, channels, blockAlign); break;
    case WAVE_FORMAT_WMAUDIO2:
    case WAVE_FORMAT_WMAUDIO3: break;
    default: fault = "unsupported format tag"; break;
    }
    if (fault)
        return fault;
    parsed->format = reinterpret_cast<const WAVEFORMATEX*>(bytes);
    parsed->formatTag = tag;
    parsed->channels = channels;
    parsed->packetTable = tableSize ? bytes + lengthAt + LengthSize : nullptr;
    parsed->packetCount = static_cast<uint32_t>(tableSize / 4);
    parsed->audio = bytes + audioAt;
    parsed->audioBytes = static_cast<uint32_t>(size - audioAt > UINT32_MAX ? UINT32_MAX : size - audioAt);
    return nullptr;
}
