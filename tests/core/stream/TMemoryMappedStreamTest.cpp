/*
 * Maps files and named shared-memory objects into memory and checks the stream laid over the view.
 * A file's view is sized in whole pages, so the stream's size and its end refer to the page and
 * not to the file's last byte. A view cannot grow: SetSize() fails and a write past the end is
 * fatal. Names beginning with "Global\" or "Local\" go through __SharedMemoryName() to a POSIX
 * object, which the fixture creates and removes.
 */
#include "core/stream/TMemoryMappedStream.h"

#include "FatalMatcher.h"
#include "core/system/LogFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using ::testing::HasSubstr;

// Owns at most one shared-memory object per test and removes it afterwards.
class TMemoryMappedStreamTest : public LogTest
{
protected:
    // A shared-memory object outlives the process that made it, so it must be unlinked here. An
    // empty name means that the test made none.
    void TearDown() override
    {
        if (!sharedName.empty())
            shm_unlink(sharedName.c_str());
        LogTest::TearDown();
    }

    // A shared-memory object of the given bytes under the name that
    // "Local\quellary-test-<pid>" stands for; returns that stream name.
    std::string MakeSharedMemory(const std::string& bytes)
    {
        // The process id keeps test runs going on at the same time from sharing an object.
        const std::string streamName = "Local\\quellary-test-" + std::to_string(getpid());
        char objectName[NAME_MAX + 1];
        EXPECT_TRUE(__SharedMemoryName(streamName.c_str(), objectName, sizeof(objectName)));
        // Stored before the object is created, so that TearDown() removes it even if a later step
        // fails.
        sharedName = objectName;
        const int fd = shm_open(objectName, O_CREAT | O_RDWR, 0600);
        EXPECT_GE(fd, 0);
        // A new object has length 0 and gets its size here. With empty bytes it stays at 0, which
        // the failure test relies on.
        EXPECT_EQ(ftruncate(fd, bytes.size()), 0);
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        // Closing the descriptor does not remove the object; it lives on under its name until
        // shm_unlink().
        close(fd);
        return streamName;
    }

    // Holds one name only. A second MakeSharedMemory() in the same test builds the same name and
    // so reuses the same object.
    std::string sharedName;
};

const int PageSize = static_cast<int>(sysconf(_SC_PAGESIZE));

TEST_F(TMemoryMappedStreamTest, MapsAWholeFileInWholePagesWithoutTheFileSystemLock)
{
    std::ofstream("repository.data", std::ios::binary) << "0123456789";
    TMemoryMappedStream stream;
    ASSERT_EQ(stream.Open(TName("repository.data"), MappedStreamRead), MappedStreamOpened);
    EXPECT_EQ(stream.IsOpen(), 1);
    // Ten bytes round up to one page, for example 4096.
    EXPECT_EQ(stream.GetSize(), PageSize);
    char buffer[12] = {};
    EXPECT_EQ(stream.Read(buffer, 10), 10);
    EXPECT_STREQ(buffer, "0123456789");
    EXPECT_EQ(stream.Read(buffer, 4), 4);
    EXPECT_EQ(memcmp(buffer, "\0\0\0\0", 4), 0); // beyond the file's end, inside the page

    // The end is the end of the page: with 4096 bytes this goes to 4093, which leaves 3 to read.
    stream.Seek(-3, StreamOriginEnd);
    EXPECT_EQ(stream.Read(buffer, 10), 3);
    EXPECT_EQ(stream.Read(buffer, 10), 0);
    // The refused seek answers 1 and leaves the position where the last read ended.
    EXPECT_EQ(stream.Seek(-1, StreamOriginStart), 1);
    EXPECT_EQ(stream.GetPosition(), PageSize);
    EXPECT_EQ(*stream.GetBuffer(2), '2');
    EXPECT_EQ(stream.GetBuffer(PageSize), nullptr);
    EXPECT_EQ(stream.SetSize(10), -1);

    EXPECT_EQ(stream.Close(), 0);
    EXPECT_EQ(stream.Close(), 1);
    EXPECT_EQ(stream.Read(buffer, 1), 0);
}

TEST_F(TMemoryMappedStreamTest, WritesReachTheFile)
{
    std::ofstream("state.bin", std::ios::binary) << "abcdef";
    TMemoryMappedStream stream;
    ASSERT_EQ(stream.Open(TName("state.bin"), MappedStreamRead | MappedStreamWrite), MappedStreamOpened);
    stream.Seek(2, StreamOriginStart);
    EXPECT_EQ(stream.Write("XY", 2), 2);
    EXPECT_EQ(stream.Write("XY", 0), 0);
    stream.Close();
    // "XY" replaces the bytes at 2 and 3. The file keeps its six bytes although the view spans a
    // page.
    EXPECT_EQ(ReadWholeFile("state.bin"), "abXYef");
}

TEST_F(TMemoryMappedStreamTest, NamedMappingsOpenSharedMemory)
{
    const std::string name = MakeSharedMemory("shared bytes");
    TMemoryMappedStream stream;
    ASSERT_EQ(stream.Open(TName(name.c_str()), MappedStreamRead | MappedStreamWrite), MappedStreamOpened);
    char buffer[13] = {};
    EXPECT_EQ(stream.Read(buffer, 12), 12);
    EXPECT_STREQ(buffer, "shared bytes");

    // A second view of the same object sees the writes.
    TMemoryMappedStream other;
    ASSERT_EQ(other.Open(TName(name.c_str()), MappedStreamRead), MappedStreamOpened);
    stream.Seek(0, StreamOriginStart);
    stream.Write("SH", 2);
    // The low byte comes first: 'S' is 0x53 and 'H' is 0x48, so the word is 0x4853.
    EXPECT_EQ(other.ReadWord(), 'S' | 'H' << 8);
}

struct TNameCase
{
    const char* name;
    const char* object;
};

TEST(SharedMemoryName, SeparatorsBecomeDots)
{
    // The separator after the prefix becomes a dot like the others, and the object name gains one
    // leading slash.
    const TNameCase cases[] = {
        {"Global\\Brenmarsh.Timberfall", "/Global.Brenmarsh.Timberfall"},
        {"Local\\a/b\\c", "/Local.a.b.c"},
    };
    for (const TNameCase& test : cases)
    {
        char object[64];
        ASSERT_TRUE(__SharedMemoryName(test.name, object, sizeof(object)));
        EXPECT_STREQ(object, test.object);
    }
    char tiny[8];
    EXPECT_FALSE(__SharedMemoryName("Local\\too long", tiny, sizeof(tiny)));
    // 6 + NAME_MAX characters would fit in the buffer below, so the refusal comes from the limit
    // on object names and not from the buffer size.
    const std::string huge = "Local\\" + std::string(NAME_MAX, 'x');
    char big[2 * NAME_MAX];
    EXPECT_FALSE(__SharedMemoryName(huge.c_str(), big, sizeof(big)));
}

struct TFailureCase
{
    const char* name;
    int result;
    const char* logged;
};

TEST_F(TMemoryMappedStreamTest, FailuresGiveTheirResultAndTheSystemError)
{
    std::ofstream("empty.bin", std::ios::binary);
    const std::string emptyShared = MakeSharedMemory("");
    const std::string missingShared = "Global\\quellary-test-missing-" + std::to_string(getpid());
    // The cases fail at successive steps: a missing file cannot be opened, an empty file or a
    // missing object cannot be mapped, and an empty object opens but gives no view. Error 2 is
    // ENOENT and 22 is EINVAL.
    const TFailureCase cases[] = {
        {"missing.bin", MappedStreamFileFailed, "\"LogWinError(): error: 2: CreateFile: No such file or directory\""},
        {"empty.bin", MappedStreamMappingFailed, "\"LogWinError(): error: 22: CreateFileMapping(read): Invalid argument\""},
        {missingShared.c_str(), MappedStreamMappingFailed,
         "\"LogWinError(): error: 2: CreateFileMapping(write): No such file or directory\""},
        {emptyShared.c_str(), MappedStreamViewFailed, "\"LogWinError(): error: 22: MapViewOfFile: Invalid argument\""},
    };
    for (const TFailureCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        TMemoryMappedStream stream;
        EXPECT_EQ(stream.Open(TName(test.name), MappedStreamRead), test.result);
        EXPECT_EQ(stream.IsOpen(), 0);
        EXPECT_EQ(stream.Close(), 1);
    }
    // The log holds its lines back while the file system is locked, so unlock and print once more
    // before reading it.
    Unlock();
    LOG_PRINT("", "unlocked");
    const std::string log = LogText();
    for (const TFailureCase& test : cases)
        EXPECT_THAT(log, HasSubstr(test.logged));
}

using TMemoryMappedStreamDeathTest = TMemoryMappedStreamTest;

TEST_F(TMemoryMappedStreamDeathTest, WritingPastTheViewIsFatal)
{
    std::ofstream("small.bin", std::ios::binary) << "abc";
    TMemoryMappedStream stream;
    ASSERT_EQ(stream.Open(TName("small.bin"), MappedStreamRead | MappedStreamWrite), MappedStreamOpened);
    // One byte before the end: the first write fills the view exactly, and the next has no room.
    stream.Seek(-1, StreamOriginEnd);
    EXPECT_EQ(stream.Write("x", 1), 1);
    EXPECT_FATAL(stream.Write("x", 1), "TMemoryMappedStream::Write", "unable to grow memory mapped file");
}

TEST_F(TMemoryMappedStreamDeathTest, WritingAReadOnlyViewIsFatal)
{
    std::ofstream("small.bin", std::ios::binary) << "abc";
    TMemoryMappedStream stream;
    ASSERT_EQ(stream.Open(TName("small.bin"), MappedStreamRead), MappedStreamOpened);
    EXPECT_FATAL(stream.Write("x", 1), "TMemoryMappedStream::Write", "invalid stream mode");
}

} // namespace
