/*
 * Makes complete sound data byte ranges and the generated samples that go into them. Tone and
 * Noise produce mono 16-bit samples, Mix and Envelope reshape them, and Pcm packs the result. Pcm,
 * ConstantPcm and SilentAdpcm all end in Bytes, which puts the format header and the packet table
 * in front of the audio. Numbers are written low byte first through Put16 and Put32.
 */
#include "tools/content/SoundContent.h"

#include "platform/xaudio2/XAudio2.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace SoundDataWriter {

// 0x1234 becomes 34 12, whatever the host's byte order.
void Put16(std::vector<uint8_t>& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The fixed header takes 18 bytes, in the field order of WAVEFORMATEX. The sizes written for the
// extra bytes and the packet table let a reader find where the audio begins.
std::vector<uint8_t> Bytes(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign, uint16_t bits,
                           const std::vector<uint8_t>& extra, const std::vector<uint32_t>& packets,
                           const std::vector<uint8_t>& audio)
{
    std::vector<uint8_t> bytes;
    Put16(bytes, tag);
    Put16(bytes, channels);
    Put32(bytes, rate);
    Put32(bytes, rate * blockAlign);
    Put16(bytes, blockAlign);
    Put16(bytes, bits);
    // Written even when there are no extra bytes, as for PCM. The field is 16 bits wide, so extra
    // must stay below 65,536 bytes.
    Put16(bytes, static_cast<uint16_t>(extra.size()));
    bytes.insert(bytes.end(), extra.begin(), extra.end());
    // The length is in bytes, four per packet; without packets it is a plain 0 and the audio
    // follows at once.
    Put32(bytes, static_cast<uint32_t>(packets.size() * 4));
    for (uint32_t packet : packets)
        Put32(bytes, packet);
    bytes.insert(bytes.end(), audio.begin(), audio.end());
    return bytes;
}

std::vector<uint8_t> ConstantPcm(int channels, int milliseconds, int16_t value)
{
    // The division drops a partial frame: 1 ms gives 44 frames. The product fits an int up to
    // 48,695 ms.
    const int frames = static_cast<int>(SampleRate) * milliseconds / 1000;
    std::vector<uint8_t> audio;
    // Channels are interleaved, one value each per frame: 10 ms of stereo is 441 x 2 = 882 values,
    // or 1,764 bytes.
    for (int i = 0; i < frames * channels; ++i)
        Put16(audio, static_cast<uint16_t>(value));
    const uint16_t align = static_cast<uint16_t>(2 * channels);
    return Bytes(WAVE_FORMAT_PCM, static_cast<uint16_t>(channels), SampleRate, align, 16, {}, {}, audio);
}

std::vector<uint8_t> SilentAdpcm(int blocks)
{
    constexpr uint16_t BlockAlign = 256;
    // Each block opens with a 7-byte header that already holds two samples; the other 249 bytes
    // hold two 4-bit samples each, so a block has 498 + 2 = 500.
    constexpr uint16_t SamplesPerBlock = (BlockAlign - 7) * 2 + 2;
    // The seven standard MS-ADPCM coefficient pairs. With the two counts before them they make 2 +
    // 2 + 28 = 32 extra bytes.
    const int16_t coefficients[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
    std::vector<uint8_t> extra;
    Put16(extra, SamplesPerBlock);
    Put16(extra, 7);
    for (const auto& pair : coefficients)
        Put16(extra, static_cast<uint16_t>(pair[0])), Put16(extra, static_cast<uint16_t>(pair[1]));
    std::vector<uint8_t> audio;
    for (int b = 0; b < blocks; ++b)
    {
        // Predictor 0 picks the pair {256, 0}. With both starting samples 0 and every 4-bit code
        // 0, each predicted sample is 0 again, so the block stays silent.
        audio.push_back(0); // predictor
        Put16(audio, 16);   // delta
        Put16(audio, 0);    // first sample
        Put16(audio, 0);    // second sample
        // Seven header bytes are in place, so this pads the block to exactly 256.
        audio.resize(audio.size() + BlockAlign - 7, 0);
    }
    return Bytes(WAVE_FORMAT_ADPCM, 1, SampleRate, BlockAlign, 4, extra, {}, audio);
}

std::vector<uint8_t> Pcm(const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> audio;
    audio.reserve(samples.size() * 2);
    for (int16_t sample : samples)
        Put16(audio, static_cast<uint16_t>(sample));
    return Bytes(WAVE_FORMAT_PCM, 1, SampleRate, 2, 16, {}, {}, audio);
}

namespace {

// A negative duration counts as 0, so callers can safely size a vector with the result. Partial
// frames are dropped, as in ConstantPcm.
int Frames(int milliseconds)
{
    return static_cast<int>(SampleRate) * std::max(milliseconds, 0) / 1000;
}

int16_t Clamp16(double value)
{
    // Rounds before clamping and narrows last, so 40000.0 becomes 32767 instead of wrapping.
    return static_cast<int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
}

} // namespace

std::vector<int16_t> Tone(float frequency, int milliseconds, float amplitude)
{
    std::vector<int16_t> samples(static_cast<size_t>(Frames(milliseconds)));
    // The phase advance per sample in radians: 441 Hz repeats every 100 samples. The first sample
    // is always 0.
    const double step = 2.0 * std::numbers::pi * frequency / SampleRate;
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = Clamp16(32767.0 * amplitude * std::sin(step * static_cast<double>(i)));
    return samples;
}

std::vector<int16_t> Noise(uint32_t seed, int milliseconds, float amplitude)
{
    std::vector<int16_t> samples(static_cast<size_t>(Frames(milliseconds)));
    // xorshift32; a zero state would stay zero.
    uint32_t state = seed ? seed : 0x9E3779B9u;
    for (int16_t& sample : samples)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The state runs from 1 to 2^32 - 1, so unit stays strictly between -1 and 1; a state of
        // 2^31 gives 0.
        const double unit = static_cast<double>(state) / 2147483648.0 - 1.0;
        sample = Clamp16(32767.0 * amplitude * unit);
    }
    return samples;
}

std::vector<int16_t> Mix(const std::vector<int16_t>& a, const std::vector<int16_t>& b)
{
    std::vector<int16_t> mixed(std::max(a.size(), b.size()));
    for (size_t i = 0; i < mixed.size(); ++i)
    {
        // Added as int so the sum cannot wrap: 30000 + 10000 is 40000, which Clamp16 cuts to
        // 32767. Past its end the shorter input counts as 0.
        const int sum = (i < a.size() ? a[i] : 0) + (i < b.size() ? b[i] : 0);
        mixed[i] = Clamp16(sum);
    }
    return mixed;
}

std::vector<int16_t> Envelope(std::vector<int16_t> samples, int riseMilliseconds, int fallMilliseconds)
{
    const size_t count = samples.size();
    // Limiting both ramps to the sample count keeps short sounds within bounds. Where the ramps
    // overlap, a sample is scaled by both.
    const size_t rise = std::min(count, static_cast<size_t>(Frames(riseMilliseconds)));
    const size_t fall = std::min(count, static_cast<size_t>(Frames(fallMilliseconds)));
    // A rise of 4 samples scales by 0, 0.25, 0.5 and 0.75. The fall mirrors this from the end, so
    // the last sample is 0. A ramp of 0 samples skips its loop and thus the division.
    for (size_t i = 0; i < rise; ++i)
        samples[i] = Clamp16(samples[i] * static_cast<double>(i) / static_cast<double>(rise));
    for (size_t i = 0; i < fall; ++i)
        samples[count - 1 - i] = Clamp16(samples[count - 1 - i] * static_cast<double>(i) / static_cast<double>(fall));
    return samples;
}

} // namespace SoundDataWriter
