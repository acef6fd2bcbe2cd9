/*
 * Checks the sound data parser against bytes built by the test writer. A null result means
 * success, and the parsed pointers must then point into the caller's own buffer. One test pins the
 * exact offsets, the other cuts and damages a valid block in many ways.
 */
#include "platform/xaudio2/XAudio2.h"
#include "tools/content/SoundContent.h"
#include "xaudio2/SoundDataBytes.h"

#include <gtest/gtest.h>

TEST(SoundDataBytesTest, AValidRangeIsFoundInPlace)
{
    // The header takes 18 bytes, the extra bytes 2 and the table length 4, so the table starts at
    // 24. Its two 4-byte entries put the audio at 32.
    const std::vector<uint8_t> bytes =
        SoundDataWriter::Bytes(WAVE_FORMAT_PCM, 2, 44100, 4, 16, {9, 9}, {100, 200}, std::vector<uint8_t>(40, 1));
    TSoundDataBytes parsed;
    ASSERT_EQ(ParseSoundDataBytes(bytes.data(), static_cast<int64_t>(bytes.size()), &parsed), nullptr);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(parsed.format), bytes.data());
    EXPECT_EQ(parsed.channels, 2);
    EXPECT_EQ(parsed.packetTable, bytes.data() + 24);
    EXPECT_EQ(parsed.packetCount, 2u);
    EXPECT_EQ(parsed.audio, bytes.data() + 32);
    EXPECT_EQ(parsed.audioBytes, 40u);
}

TEST(SoundDataBytesTest, EveryCutOrSpoiledByteStaysInsideTheRange)
{
    const std::vector<uint8_t> source = SoundDataWriter::SilentAdpcm(2);
    for (size_t length = 0; length <= source.size(); ++length)
    {
        // When spoiled equals length no byte is changed, so each length below 60 is also tried
        // with a plain cut.
        for (size_t spoiled = 0; spoiled < 60 && spoiled < length + 1; ++spoiled)
        {
            std::vector<uint8_t> bytes(source.begin(), source.begin() + static_cast<ptrdiff_t>(length));
            if (spoiled < bytes.size())
                bytes[spoiled] ^= 0xFF;
            TSoundDataBytes parsed;
            if (ParseSoundDataBytes(bytes.data(), static_cast<int64_t>(bytes.size()), &parsed))
                continue;
            const uint8_t* end = bytes.data() + bytes.size();
            // 22 is the smallest possible start of audio: the 18-byte header and the 4-byte table
            // length, with no extra bytes and an empty table.
            ASSERT_GE(parsed.audio, bytes.data() + 22);
            ASSERT_EQ(parsed.audio + parsed.audioBytes, end) << length << " " << spoiled;
            ASSERT_GE(parsed.channels, 1);
            ASSERT_LE(parsed.channels, MaxSoundChannels);
        }
    }
}
