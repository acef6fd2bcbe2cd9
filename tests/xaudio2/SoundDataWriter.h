#pragma once
// Sound data bytes for the tests, in the repository's byte format: the wave
// format header, its extra bytes, the packet table length and table, then
// the audio.
#include "platform/xaudio2/XAudio2.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace SoundDataWriter {

inline void Put16(std::vector<uint8_t>& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

inline void Put32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline std::vector<uint8_t> Bytes(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign,
                                  uint16_t bits, const std::vector<uint8_t>& extra,
                                  const std::vector<uint32_t>& packets, const std::vector<uint8_t>& audio)
{
    std::vector<uint8_t> bytes;
    Put16(bytes, tag);
    Put16(bytes, channels);
    Put32(bytes, rate);
    Put32(bytes, rate * blockAlign);
    Put16(bytes, blockAlign);
    Put16(bytes, bits);
    Put16(bytes, static_cast<uint16_t>(extra.size()));
    bytes.insert(bytes.end(), extra.begin(), extra.end());
    Put32(bytes, static_cast<uint32_t>(packets.size() * 4));
    for (uint32_t packet : packets)
        Put32(bytes, packet);
    bytes.insert(bytes.end(), audio.begin(), audio.end());
    return bytes;
}

// 16-bit PCM at 44,100 Hz holding one value on every channel.
inline std::vector<uint8_t> ConstantPcm(int channels, int milliseconds, int16_t value)
{
    const int frames = 44100 * milliseconds / 1000;
    std::vector<uint8_t> audio;
    for (int i = 0; i < frames * channels; ++i)
        Put16(audio, static_cast<uint16_t>(value));
    const uint16_t align = static_cast<uint16_t>(2 * channels);
    return Bytes(WAVE_FORMAT_PCM, static_cast<uint16_t>(channels), 44100, align, 16, {}, {}, audio);
}

// Mono MS-ADPCM blocks of 256 bytes that decode to silence.
inline std::vector<uint8_t> SilentAdpcm(int blocks)
{
    constexpr uint16_t BlockAlign = 256;
    constexpr uint16_t SamplesPerBlock = (BlockAlign - 7) * 2 + 2;
    const int16_t coefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
    std::vector<uint8_t> extra;
    Put16(extra, SamplesPerBlock);
    Put16(extra, 7);
    for (const auto& pair : coefficients)
        Put16(extra, static_cast<uint16_t>(pair[0])), Put16(extra, static_cast<uint16_t>(pair[1]));
    std::vector<uint8_t> audio;
    for (int b = 0; b < blocks; ++b)
    {
        audio.push_back(0);      // predictor
        Put16(audio, 16);        // delta
        Put16(audio, 0);         // first sample
        Put16(audio, 0);         // second sample
        audio.resize(audio.size() + BlockAlign - 7, 0);
    }
    return Bytes(WAVE_FORMAT_ADPCM, 1, 44100, BlockAlign, 4, extra, {}, audio);
}

} // namespace SoundDataWriter
