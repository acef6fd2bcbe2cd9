/*
 * Checks the growing in-memory stream, and through it the typed reads and writes of TStream. Size,
 * capacity and position are separate: a write may grow the capacity beyond the size, and a seek
 * may go past the end, where the next write fills the gap with zeros. The stream can also work on
 * the caller's memory, until a write needs more room and moves the data to a copy.
 */
#include "core/stream/TMemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace {

// Holds the bytes 0, 1, 2 and so on, so each value equals its offset up to 255. The position is
// left at the end, so seek before reading.
TMemoryStream StreamOf(int size)
{
    TMemoryStream stream;
    std::vector<uint8_t> bytes(size);
    std::iota(bytes.begin(), bytes.end(), 0);
    stream.Write(bytes.data(), size);
    return stream;
}

TEST(TMemoryStream, ReadsWhatIsLeftAfterThePosition)
{
    TMemoryStream stream = StreamOf(25);
    uint8_t buffer[10];
    stream.Seek(20, StreamOriginStart);
    // 25 - 20 leaves 5 bytes, so a request for 10 is cut short.
    EXPECT_EQ(stream.Read(buffer, 10), 5);
    EXPECT_EQ(buffer[0], 20);
    EXPECT_EQ(buffer[4], 24);
    EXPECT_EQ(stream.GetPosition(), 25);
    EXPECT_EQ(stream.Read(buffer, 10), 0);
    EXPECT_EQ(stream.Read(buffer, 0), 0);
}

TEST(TMemoryStream, WritingGrowsToTwiceTheEndPlusTwo)
{
    TMemoryStream stream;
    const uint8_t bytes[10] = {};
    EXPECT_EQ(stream.Write(bytes, 10), 10);
    EXPECT_EQ(stream.GetSize(), 10);
    // The write ends at 10, and 2 * 10 + 2 is 22; the size still counts only the bytes written.
    EXPECT_EQ(stream.GetCapacity(), 22);
    EXPECT_EQ(stream.Write(bytes, 0), 0);
}

TEST(TMemoryStream, WritingPastTheEndExtendsTheSizeAndZerosTheGap)
{
    TMemoryStream stream = StreamOf(4);
    // 4 + 6 puts the position at 10, so one byte there makes the size 11 and leaves offsets 4 to 9
    // as the gap.
    stream.Seek(6, StreamOriginEnd);
    const uint8_t marker = 0xAB;
    stream.Write(&marker, 1);
    EXPECT_EQ(stream.GetSize(), 11);
    EXPECT_EQ(*stream.GetBuffer(10), 0xAB);
    for (int i = 4; i < 10; ++i)
        EXPECT_EQ(*stream.GetBuffer(i), 0) << i;
}

TEST(TMemoryStream, NegativePositionsAreRefused)
{
    TMemoryStream stream = StreamOf(8);
    stream.Seek(2, StreamOriginStart);
    // 2 - 3 and 8 - 9 both give -1, so both seeks answer 1 and the position stays at 2. 8 - 8
    // gives 0, which is allowed.
    EXPECT_EQ(stream.Seek(-3, StreamOriginCurrent), 1);
    EXPECT_EQ(stream.Seek(-9, StreamOriginEnd), 1);
    EXPECT_EQ(stream.GetPosition(), 2);
    EXPECT_EQ(stream.Seek(-8, StreamOriginEnd), 0);
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.GetBuffer(-1), nullptr);
}

TEST(TMemoryStream, CallerMemoryIsCopiedBeforeItWouldGrow)
{
    uint8_t memory[4] = {1, 2, 3, 4};
    TMemoryStream stream;
    // No copy is made yet, so the array must outlive this use of it.
    stream.Open(memory, 4);
    EXPECT_EQ(stream.GetSize(), 4);
    EXPECT_EQ(stream.ReadByte(), 1);

    stream.Seek(0, StreamOriginStart);
    stream.WriteByte(9); // inside: written in place
    EXPECT_EQ(memory[0], 9);

    stream.Seek(0, StreamOriginEnd);
    stream.WriteByte(5); // past the end: copied first
    EXPECT_EQ(stream.GetSize(), 5);
    stream.Seek(0, StreamOriginStart);
    stream.WriteByte(7);
    // The stream now writes to its own copy, so the caller's array keeps the 9.
    EXPECT_EQ(memory[0], 9);
    EXPECT_EQ(*stream.GetBuffer(0), 7);
    EXPECT_EQ(*stream.GetBuffer(4), 5);
}

TEST(TMemoryStream, OpenAndCloseEmptyTheData)
{
    TMemoryStream stream = StreamOf(8);
    // Success is 0 here, whereas a file stream's Open() gives 1.
    EXPECT_EQ(stream.Open(TName("buffer"), 3), 0);
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.IsOpen(), 1);
    stream.WriteDword(1);
    EXPECT_EQ(stream.Close(), 0);
    EXPECT_EQ(stream.GetSize(), 0);
}

TEST(TMemoryStream, SetSizeGrowsExactlyAndZeros)
{
    TMemoryStream stream;
    EXPECT_EQ(stream.SetSize(12), 0);
    EXPECT_EQ(stream.GetSize(), 12);
    // Exactly 12, without the spare room that Write() adds.
    EXPECT_EQ(stream.GetCapacity(), 12);
    EXPECT_EQ(*stream.GetBuffer(11), 0);
    EXPECT_EQ(stream.SetSize(3), 0);
    EXPECT_EQ(stream.GetSize(), 3);
    EXPECT_EQ(stream.SetSize(-1), -1);
}

TEST(TStream, IntegersAndFloatsAreLittleEndian)
{
    TMemoryStream stream;
    stream.WriteByte(0x12);
    stream.WriteWord(0x3456);
    stream.WriteDword(0x789ABCDEu);
    stream.WriteFloat(1.5f);
    stream.WriteText("ok");
    // 1.5f is 0x3FC00000, stored as 00 00 C0 3F. The text goes in without a terminator, so the
    // total is 1 + 2 + 4 + 4 + 2 = 13 bytes.
    const uint8_t expected[] = {0x12, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78, 0x00, 0x00, 0xC0, 0x3F, 'o', 'k'};
    ASSERT_EQ(stream.GetSize(), static_cast<int>(sizeof(expected)));
    EXPECT_EQ(memcmp(stream.GetBuffer(0), expected, sizeof(expected)), 0);

    stream.Seek(0, StreamOriginStart);
    EXPECT_EQ(stream.ReadByte(), 0x12);
    EXPECT_EQ(stream.ReadWord(), 0x3456);
    EXPECT_EQ(stream.ReadDword(), 0x789ABCDEu);
    EXPECT_EQ(stream.ReadFloat(), 1.5f);
    stream.Seek(-1, StreamOriginEnd);
    EXPECT_EQ(stream.ReadDword(), static_cast<uint32_t>('k')); // missing bytes read as 0
}

} // namespace
