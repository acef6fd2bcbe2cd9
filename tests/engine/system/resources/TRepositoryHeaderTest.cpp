/*
 * Pins down the 72-byte little-endian header that opens a repository file. One test has
 * RepositoryBuilder write a file and a Python child process decode it, so an error shared by Write
 * and Read cannot hide; another sends a header through Write into a byte buffer and back through
 * Read. The rest give TRepositoryHeader::isValid altered headers, with a file name, where a
 * mismatch is fatal, and without one, where it only returns 0.
 */
#include "engine/system/resources/TRepositoryHeader.h"

#include "FatalMatcher.h"
#include "engine/system/RepositoryBuilder.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Reads a repository's header with Python's struct module, independently of
// the code under test, and prints its fields on one line.
std::string ReadHeaderInPython(const std::string& path)
{
    // The format string adds up to 8 signature bytes, eight 4-byte fields and eight 4-byte
    // dependencies: 8 + 32 + 32 = 72. The path lands inside single quotes within a double-quoted
    // shell argument, so it must hold neither kind of quote.
    const std::string command = "python3 -c \""
                                "import struct\n"
                                "data = open('" + path + "', 'rb').read()\n"
                                "f = struct.unpack('<8siIiiiiii8i', data[:72])\n"
                                "print(struct.calcsize('<8siIiiiiii8i'), f[0].decode(), *f[1:])\n"
                                "\"";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char chunk[256];
    while (fgets(chunk, sizeof(chunk), pipe))
        output += chunk;
    pclose(pipe);
    return output;
}

TEST(TRepositoryHeaderTest, TheLayoutIsWhatAnIndependentReaderSees)
{
    TemporaryFolder folder;
    RepositoryBuilder builder(0x1234, TRepositoryHeader::FlagResident | TRepositoryHeader::FlagMapped);
    builder.DependsOn(7).DependsOn(-2).DependsOn(0x7FFFFFFF);
    builder.header.reserved24 = 24;
    builder.header.reserved32 = 32;
    builder.header.clusterOffset = 0x10203;
    builder.header.updateTableOffset = 99;
    builder.Write("python.data");

    // The header fields hold distinct values, so swapped fields would show: 0x1234 prints as 4660
    // and 0x10203 as 66051. The five dependencies not set must be written as zeros.
    EXPECT_EQ(ReadHeaderInPython("python.data"),
              "72 quellary 1002 9 4660 99 24 66051 32 3 7 -2 2147483647 0 0 0 0 0\n");
}

TEST(TRepositoryHeaderTest, ReadingGivesBackWhatWasWritten)
{
    TRepositoryHeader header = TRepositoryHeader::Make();
    header.flags = 0x80000001u;
    header.id = -5;
    header.clusterOffset = 4096;
    header.dependencyCount = 8;
    for (int i = 0; i < 8; ++i)
        header.dependencies[i] = 100 + i;
    uint8_t bytes[TRepositoryHeader::Size];
    header.Write(bytes);
    EXPECT_EQ(memcmp(bytes, "quellary", 8), 0);
    EXPECT_EQ(bytes[8], 0xEA); // 1002 little-endian
    EXPECT_EQ(bytes[9], 0x03);
    // Flags occupy bytes 12 to 15, so the top byte of 0x80000001 is the last one.
    EXPECT_EQ(bytes[15], 0x80);

    TRepositoryHeader read;
    read.Read(bytes);
    EXPECT_EQ(memcmp(read.signature, "quellary", 8), 0);
    EXPECT_EQ(read.version, 1002);
    EXPECT_EQ(read.flags, 0x80000001u);
    EXPECT_EQ(read.id, -5);
    EXPECT_EQ(read.clusterOffset, 4096);
    EXPECT_EQ(read.dependencyCount, 8);
    EXPECT_EQ(read.dependencies[7], 107);
    EXPECT_EQ(TRepositoryHeader::isValid("good.data", &read), 1);
}

TEST(TRepositoryHeaderTest, WithoutANameAMismatchIsOnlyAnswered)
{
    TRepositoryHeader header = TRepositoryHeader::Make();
    header.signature[0] = 'Q';
    EXPECT_EQ(TRepositoryHeader::isValid(nullptr, &header), 0);
    // Starts over from a good header so that the version is the only difference.
    header = TRepositoryHeader::Make();
    header.version = 1001;
    EXPECT_EQ(TRepositoryHeader::isValid(nullptr, &header), 0);
}

TEST(TRepositoryHeaderDeathTest, WithANameAMismatchIsFatal)
{
    TRepositoryHeader header = TRepositoryHeader::Make();
    header.signature[7] = 'Y';
    EXPECT_FATAL(TRepositoryHeader::isValid("level.data", &header), "TRepositoryHeader::isValid",
                 "'level.data' header error: incorrect signature");
    header = TRepositoryHeader::Make();
    header.version = 1003;
    EXPECT_FATAL(TRepositoryHeader::isValid("level.data", &header), "TRepositoryHeader::isValid",
                 "'level.data' header error: incorrect version (version 1002 expected)");
}

} // namespace
