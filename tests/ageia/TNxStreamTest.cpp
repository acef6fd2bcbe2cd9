/*
 * Runs TNxStream over memory streams and compares the bytes, the values read back and the log. One
 * test stores and rereads each kind of value, one lets the physics library cook a mesh into the
 * stream and load it again. The last uses a memory stream that cuts transfers short, to show that
 * a short store or read is logged once and the caller carries on. Storing and reading share one
 * position, so each test rewinds before it reads.
 */
#include "ageia/TNxStream.h"

#include "core/stream/TMemoryStream.h"
#include "core/system/LogFixture.h"
#include "platform/physx/NxCooking.h"
#include "platform/physx/NxPhysicsSDK.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A memory stream that moves at most `limit` bytes a call.
class TShortStream : public TMemoryStream
{
public:
    int limit = 1 << 30;
    int Read(void* data, int size) override { return TMemoryStream::Read(data, size < limit ? size : limit); }
    int Write(const void* data, int size) override { return TMemoryStream::Write(data, size < limit ? size : limit); }
};

class TNxStreamTest : public LogTest
{
protected:
    // How often a text occurs in the log.
    int CountLines(const std::string& part) const
    {
        const std::string text = LogText();
        int count = 0;
        // Goes on one character after each hit, so several hits in one line all count.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }
};

TEST_F(TNxStreamTest, ValuesRoundTripInMachineOrder)
{
    TMemoryStream memory;
    TNxStream stream(&memory);
    const char text[] = "mesh";
    stream.storeByte(0x12).storeWord(0x3456).storeDword(0x789abcde).storeFloat(1.5f).storeDouble(-2.25);
    EXPECT_EQ(&stream.storeBuffer(text, 4), &stream) << "every store answers the stream";

    // Low byte first, covering byte, word, dword and float: 11 bytes. The double and the text are
    // checked by reading them back.
    const uint8_t expectedStart[] = {0x12, 0x56, 0x34, 0xde, 0xbc, 0x9a, 0x78, 0x00, 0x00, 0xc0, 0x3f};
    // 23 bytes in all: no padding between values and no length stored before the buffer.
    ASSERT_EQ(memory.GetSize(), 1 + 2 + 4 + 4 + 8 + 4);
    EXPECT_EQ(memcmp(memory.GetBuffer(0), expectedStart, sizeof expectedStart), 0);

    memory.Seek(0, StreamOriginStart);
    EXPECT_EQ(stream.readByte(), 0x12);
    EXPECT_EQ(stream.readWord(), 0x3456);
    EXPECT_EQ(stream.readDword(), 0x789abcdeu);
    EXPECT_EQ(stream.readFloat(), 1.5f);
    EXPECT_EQ(stream.readDouble(), -2.25);
    char back[4];
    stream.readBuffer(back, 4);
    EXPECT_EQ(memcmp(back, text, 4), 0);
}

TEST_F(TNxStreamTest, TheSdkCooksAndReadsMeshesThroughIt)
{
    const float points[] = {0, 0, 0, 1, 0, 0, 1, 0, 1};
    // This order makes the triangle face up: (1, 0, 1) x (1, 0, 0) = (0, 1, 0).
    const uint32_t triangle[] = {0, 2, 1};
    NxTriangleMeshDesc desc;
    desc.numVertices = 3;
    desc.numTriangles = 1;
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 12;
    desc.points = points;
    desc.triangles = triangle;
    TMemoryStream memory;
    TNxStream stream(&memory);
    ASSERT_TRUE(NxCookTriangleMesh(desc, stream));

    NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, nullptr);
    ASSERT_NE(sdk, nullptr);
    // Cooking leaves the position behind the last byte written.
    memory.Seek(0, StreamOriginStart);
    NxTriangleMesh* mesh = sdk->createTriangleMesh(stream);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getCount(0, NX_ARRAY_TRIANGLES), 1u);
    EXPECT_EQ(mesh->getCount(0, NX_ARRAY_VERTICES), 3u);
    sdk->release();
}

TEST_F(TNxStreamTest, ShortTransfersAreLoggedAndGoOn)
{
    TShortStream memory;
    TNxStream stream(&memory);
    memory.limit = 3;
    stream.storeFloat(1.0f);
    stream.storeBuffer("abcdef", 6);
    memory.limit = 1 << 30;
    // Three bytes of the float and three of the text: the rest is not tried again.
    EXPECT_EQ(memory.GetSize(), 6);

    memory.Seek(0, StreamOriginStart);
    memory.limit = 3;
    uint32_t bits = 0;
    float value = stream.readFloat();
    memcpy(&bits, &value, 4);
    // 1.0f is stored as 00 00 80 3f; without the last byte it reads as 0x00800000.
    EXPECT_EQ(bits, 0x00800000u) << "the three bytes that arrived, then zero";
    char buffer[6];
    memset(buffer, 'x', sizeof buffer);
    stream.readBuffer(buffer, 6);
    EXPECT_EQ(std::string(buffer, 6), std::string("abc\0\0\0", 6));
    EXPECT_EQ(stream.readDword(), 0u) << "nothing left";

    Unlock();
    LOG_PRINT("", "flush");
    EXPECT_EQ(CountLines("TNxStream::_Write(): error: written 3, expected 4"), 1);
    EXPECT_EQ(CountLines("TNxStream::storeBuffer(): error: written 3, expected 6"), 1);
    EXPECT_EQ(CountLines("TNxStream::_Read(): error: read 3, expected 4"), 1);
    EXPECT_EQ(CountLines("TNxStream::readBuffer(): error: read 3, expected 6"), 1);
    EXPECT_EQ(CountLines("TNxStream::_Read(): error: read 0, expected 4"), 1);
    // Two short stores and three short reads; the total would show an extra error.
    EXPECT_EQ(CountLines("Add( 90"), 5);
}

}  // namespace
