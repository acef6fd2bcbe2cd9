/*
 * Checks the 40-byte header of a game-state file in both directions through a memory stream. It
 * consists of the characters TSST, the version as a little-endian 32-bit number and 32 bytes of
 * zero-padded name. A test that writes first has to seek back to the start before it reads. A
 * header that is too short is reported as a bad magic, not as a result of its own.
 */
#include "engine/system/state/TStateFile.h"

#include "core/stream/TMemoryStream.h"
#include "core/system/LogFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using TStateFileTest = LogTest;

std::string Bytes(TMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.GetBuffer(0)), stream.GetSize());
}

TEST_F(TStateFileTest, TheHeaderIsMagicVersionAndThePaddedName)
{
    TMemoryStream stream;
    ASSERT_EQ(__WriteStateHeader(&stream, "forest01"), 0);
    // The explicit length 4 keeps the zero bytes, where a plain C string would end after \x67. The
    // name has 8 characters, so 24 zeros fill up its 32 bytes.
    const std::string expected = std::string("TSST") + std::string("\x67\0\0\0", 4) + "forest01" + std::string(24, '\0');
    EXPECT_EQ(Bytes(stream), expected);

    stream.Seek(0, StreamOriginStart);
    TStateFileHeader header;
    EXPECT_EQ(__ReadStateHeader(&stream, &header), StateHeaderRead);
    EXPECT_EQ(header.version, 103u);
    EXPECT_STREQ(header.repository, "forest01");
    EXPECT_EQ(stream.GetPosition(), StateFileHeaderSize);
}

TEST_F(TStateFileTest, ANameLongerThan31CharactersIsCut)
{
    TMemoryStream stream;
    const std::string longName(40, 'x');
    ASSERT_EQ(__WriteStateHeader(&stream, longName.c_str()), 0);
    ASSERT_EQ(stream.GetSize(), StateFileHeaderSize);
    stream.Seek(0, StreamOriginStart);
    TStateFileHeader header;
    ASSERT_EQ(__ReadStateHeader(&stream, &header), StateHeaderRead);
    // Writing keeps the last of the 32 name bytes for a terminator, so 40 characters come back as
    // 31.
    EXPECT_EQ(std::string(header.repository), std::string(31, 'x'));
}

TEST_F(TStateFileTest, AStoredNameWithoutTerminatorIsTerminated)
{
    uint8_t bytes[StateFileHeaderSize];
    memcpy(bytes, "TSST\x67\0\0\0", 8);
    memset(bytes + 8, 'n', StateRepositoryNameSize);
    TMemoryStream stream;
    stream.Open(bytes, sizeof(bytes));
    TStateFileHeader header;
    ASSERT_EQ(__ReadStateHeader(&stream, &header), StateHeaderRead);
    // All 32 stored characters survive, so the reader adds the terminator itself and the field in
    // memory needs room for 33.
    EXPECT_EQ(std::string(header.repository), std::string(32, 'n'));
}

TEST_F(TStateFileTest, RefusedHeaders)
{
    struct TCase
    {
        const char* what;
        std::string bytes;
        int result;
    };
    const std::string name(32, '\0');
    // The cut case has 8 + 31 = 39 bytes, one short of a header, although its magic is right.
    const TCase cases[] = {
        {"empty", "", StateHeaderBadMagic},
        {"cut short", std::string("TSST\x67\0\0\0", 8) + std::string(31, '\0'), StateHeaderBadMagic},
        {"other magic", std::string("TSSU\x67\0\0\0", 8) + name, StateHeaderBadMagic},
        {"version 102", std::string("TSST\x66\0\0\0", 8) + name, StateHeaderBadVersion},
        {"version 103 big-endian", std::string("TSST\0\0\0\x67", 8) + name, StateHeaderBadVersion},
    };
    for (const TCase& c : cases)
    {
        std::string copy = c.bytes;
        TMemoryStream stream;
        stream.Open(copy.data(), static_cast<int>(copy.size()));
        TStateFileHeader header;
        EXPECT_EQ(__ReadStateHeader(&stream, &header), c.result) << c.what;
    }
}

} // namespace
