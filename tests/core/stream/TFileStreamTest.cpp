/*
 * Drives file streams through opening, reading, writing, seeking and closing on real files, mostly
 * named relative to the working directory. Results are checked from outside the stream too:
 * ReadWholeFile shows what reached the disk, usually after Close(), and LogText() shows what was
 * reported. Open() answers 1 for success, 0 for a refused open and 2 when a needed folder could
 * not be made. Misuse, such as reading against the mode or opening under the file system lock,
 * ends in a fatal error instead of a return value.
 */
#include "core/stream/TFileStream.h"

#include "FatalMatcher.h"
#include "core/system/PlatformFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using TFileStreamTest = PlatformTest;

// The temporary ofstream is destroyed at the end of the statement, so the text is flushed and the
// file closed before a stream under test opens it.
void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

struct TModeCase
{
    int mode;
    bool fileExists;
    // What Open() must return: 1 when opened, 0 when refused.
    int result;
    std::string contentAfterWritingX; // of the file, when opened
};

// Each mode on an existing "abc" and on a missing file; "X" is written at
// the position after opening when the mode permits writing.
TEST_F(TFileStreamTest, ModesOpenReadAndWriteAsTheirLibraryModes)
{
    // Mode 2 empties "abc", so "X" stands alone; mode 3 keeps it and writes over the first byte,
    // giving "Xbc"; modes 6 and 7 write at the end, giving "abcX". Modes 1 and 3 need an existing
    // file, while 2, 6 and 7 create a missing one. Modes 0, 4 and 5 are refused even though the
    // file exists.
    const TModeCase cases[] = {
        {1, true, 1, "abc"},  {1, false, 0, ""},     {2, true, 1, "X"},    {2, false, 1, "X"},
        {3, true, 1, "Xbc"},  {3, false, 0, ""},     {6, true, 1, "abcX"}, {6, false, 1, "X"},
        {7, true, 1, "abcX"}, {7, false, 1, "X"},    {0, true, 0, ""},     {4, true, 0, ""},
        {5, true, 0, ""},
    };
    for (const TModeCase& test : cases)
    {
        SCOPED_TRACE("mode " + std::to_string(test.mode) + (test.fileExists ? " existing" : " missing"));
        // Drops the file left by the previous case; remove() merely returns false when there is
        // none.
        std::filesystem::remove("file.bin");
        if (test.fileExists)
            WriteFile("file.bin", "abc");

        TFileStream stream;
        ASSERT_EQ(stream.Open(TName("file.bin"), test.mode), test.result);
        EXPECT_EQ(stream.IsOpen() != 0, test.result == 1);
        // The name is kept even when the open failed.
        EXPECT_EQ(stream.GetName(), TName("file.bin"));
        if (!stream.IsOpen())
            continue;
        // Mode 1 lacks the write bit, and writing against the mode is fatal, so that case must
        // skip the write.
        if (test.mode & FileStreamWrite)
        {
            EXPECT_EQ(stream.WriteText("X"), 1);
        }
        EXPECT_EQ(stream.Close(), 0);
        EXPECT_EQ(ReadWholeFile("file.bin"), test.contentAfterWritingX);
    }
    // Looked up once after the loop, so one refused case is enough to satisfy it.
    EXPECT_THAT(LogText(), HasSubstr("Add( 90 , 0 , \"TFileStream::Open(): error: error opening file 'file.bin'\" );\n"));
}

TEST_F(TFileStreamTest, ReadingBackWhatWasWrittenInAnUpdateMode)
{
    TFileStream stream;
    ASSERT_EQ(stream.Open(TName("data.bin"), FileStreamModeAppendRead), 1);
    stream.WriteDword(0x01020304);
    stream.WriteFloat(2.5f);
    // Four bytes of integer and four of float make 8, and the position stands at that end until
    // the Seek below.
    EXPECT_EQ(stream.GetSize(), 8);
    EXPECT_EQ(stream.GetPosition(), 8);
    stream.Seek(0, StreamOriginStart);
    EXPECT_EQ(stream.ReadDword(), 0x01020304u);
    EXPECT_EQ(stream.ReadFloat(), 2.5f);
    EXPECT_EQ(stream.SetSize(2), 0);
    EXPECT_EQ(stream.GetSize(), 2);
    stream.Close();
    // A second Close() answers 1 because nothing is open any more; size and position then read as
    // 0 and SetSize() fails with 1.
    EXPECT_EQ(stream.Close(), 1);
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_EQ(stream.GetPosition(), 0);
    EXPECT_EQ(stream.SetSize(0), 1);
}

TEST_F(TFileStreamTest, TheTemporaryFlagWritesUnderTheTemporaryFolder)
{
    TFileStream stream;
    // 0x12 is write mode 2 plus the temporary flag 0x10.
    ASSERT_EQ(stream.Open(TName("cache.bin"), 0x12), 1);
    stream.WriteText("cached");
    stream.Close();
    const std::string full = TempFolder() + "cache.bin";
    // Open() replaces the given name with the full path, which OpenW() does not do.
    EXPECT_EQ(stream.GetName(), TName(full.c_str()));
    EXPECT_EQ(ReadWholeFile(full), "cached");
    EXPECT_FALSE(std::filesystem::exists("cache.bin"));
}

TEST_F(TFileStreamTest, TheDocumentsFlagWritesUnderMyGames)
{
    TFileStream stream;
    // The leading slash does not make the path absolute: it is still joined below "My Games". The
    // folder flag lets the open make "save" first.
    ASSERT_EQ(stream.Open(TName("/save/game.settings"), FileStreamDocuments | FileStreamCreateFolders | 2), 1);
    stream.WriteText("settings");
    stream.Close();
    EXPECT_EQ(ReadWholeFile(Root() / "documents" / "My Games" / "save" / "game.settings"), "settings");
}

TEST_F(TFileStreamTest, AFolderBeginningWithADotIsNotUsed)
{
    // Gives a documents folder that starts with a dot. Open() then drops the folder and uses the
    // bare name, so the file lands in the working directory.
    EnvironmentOverride documents("XDG_DOCUMENTS_DIR", "./elsewhere");
    TFileStream stream;
    ASSERT_EQ(stream.Open(TName("plain.txt"), FileStreamDocuments | 2), 1);
    EXPECT_EQ(stream.GetName(), TName("plain.txt"));
    stream.Close();
    EXPECT_TRUE(std::filesystem::exists("plain.txt"));
}

TEST_F(TFileStreamTest, MissingFoldersAreCreatedFirstOrTheOpenReturnsTwo)
{
    TFileStream stream;
    // 0x0A is write mode 2 plus the folder flag 8.
    ASSERT_EQ(stream.Open(TName("a/b/c.txt"), 0x0A), 1);
    stream.Close();
    EXPECT_TRUE(std::filesystem::is_regular_file("a/b/c.txt"));

    // A plain file now stands where the path needs a folder, so making the folders fails and
    // Open() answers 2 without trying the file.
    WriteFile("blocker", "");
    EXPECT_EQ(stream.Open(TName("blocker/d/e.txt"), 0x0A), 2);
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_THAT(LogText(), HasSubstr("\"__DirectoryCreate(): error: Part of path exists and is not a directory: "
                                     "'blocker'.\""));
    // Without the folder flag nothing tries to make folders, so the same path fails at the file
    // itself and gives 0.
    EXPECT_EQ(stream.Open(TName("blocker/d/e.txt"), 0x02), 0);
}

TEST_F(TFileStreamTest, AFullPathLongerThanTheBufferIsRefused)
{
    // PathSize counts the terminator, so PathSize - 1 characters are the longest path that fits.
    const std::string longest(TFileStream::PathSize - 1, 'n');
    TFileStream stream;
    EXPECT_EQ(stream.Open(TName(longest.c_str()), 2), 1);
    stream.Close();

    const std::string name = longest + "n";
    EXPECT_EQ(stream.Open(TName(name.c_str()), 2), 0);
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_THAT(LogText(), HasSubstr("\"TFileStream::Open(): error: path too long '" + name + "'\""));
}

TEST_F(TFileStreamTest, AShortReadIsLoggedWithTheCountsAndTheError)
{
    WriteFile("short.bin", "abc");
    TFileStream stream;
    ASSERT_EQ(stream.Open(TName("short.bin"), 1), 1);
    char buffer[10];
    EXPECT_EQ(stream.Read(buffer, 10), 3);
    // Ten bytes are asked for and three exist. Reaching the end of a file is no system error,
    // hence error 0 with its text 'Success'.
    EXPECT_THAT(LogText(), HasSubstr("\"TFileStream::Read(): error: unable to read 10 bytes from 'short.bin' "
                                     "(only 3 read) err: 0 'Success'\""));
    EXPECT_EQ(stream.Read(buffer, 0), 0);
}

TEST_F(TFileStreamTest, AFailedSeekIsLogged)
{
    TFileStream stream;
    ASSERT_EQ(stream.Open(TName("seek.bin"), 2), 1);
    // Five bytes before the start is no valid place: the call gives 0 and the position stays at 0.
    EXPECT_EQ(stream.Seek(-5, StreamOriginStart), 0);
    EXPECT_THAT(LogText(), HasSubstr("\"TFileStream::Seek(): error: failed.\""));
    EXPECT_EQ(stream.GetPosition(), 0);
}

TEST_F(TFileStreamTest, AnExclusiveFileIsSharedWithNobody)
{
    WriteFile("shared.bin", "keep");
    TFileStream exclusive;
    ASSERT_EQ(exclusive.Open(TName("shared.bin"), FileStreamExclusive | 1), 1);
    TFileStream other;
    // Even a plain read is refused while the exclusive stream is open; the same open succeeds once
    // it has closed.
    EXPECT_EQ(other.Open(TName("shared.bin"), 1), 0);
    exclusive.Close();
    EXPECT_EQ(other.Open(TName("shared.bin"), 1), 1);

    // Refused while another stream has the file open; the refused "wb"
    // leaves the contents alone.
    EXPECT_EQ(exclusive.Open(TName("shared.bin"), FileStreamExclusive | 2), 0);
    EXPECT_EQ(ReadWholeFile("shared.bin"), "keep");
    TFileStream reader;
    // The stream "other" is still open here, so two streams without the exclusive flag can share a
    // file, and the refused exclusive open left nothing locked.
    EXPECT_EQ(reader.Open(TName("shared.bin"), 1), 1);
}

TEST_F(TFileStreamTest, WidePathsAreOpenedByTheirUtf8Form)
{
    TFileStream stream;
    const char16_t path[] = u"caf\u00e9/\u00fcber.txt";
    ASSERT_EQ(stream.OpenW(path, 0x0A), 1);
    EXPECT_EQ(stream.GetName(), TName("caf\u00e9/\u00fcber.txt"));
    stream.WriteText("wide");
    stream.Close();
    EXPECT_EQ(ReadWholeFile("caf\u00e9/\u00fcber.txt"), "wide");

    ASSERT_EQ(stream.OpenW(u"temp.txt", 0x12), 1);
    stream.Close();
    EXPECT_TRUE(std::filesystem::exists(TempFolder() + "temp.txt"));
    // OpenW() keeps the name as it was passed, although the file was made in the temporary folder.
    EXPECT_EQ(stream.GetName(), TName("temp.txt"));

    // The wide form has no "ab+".
    EXPECT_EQ(stream.OpenW(u"temp.txt", 7), 0);
    EXPECT_EQ(stream.OpenW(u"temp.txt", 6), 1);
}

TEST_F(TFileStreamTest, AWidePathLongerThanTheBufferIsRefused)
{
    // PathSize characters leave no room for the terminator.
    const std::u16string name(TFileStream::PathSize, u'w');
    TFileStream stream;
    EXPECT_EQ(stream.OpenW(name.c_str(), 2), 0);
    EXPECT_THAT(LogText(), HasSubstr("\"TFileStream::OpenW(): error: path too long '"));
}

TEST_F(TFileStreamTest, AFolderIsNoFile)
{
    std::filesystem::create_directory("folder");
    TFileStream stream;
    EXPECT_EQ(stream.Open(TName("folder"), 1), 0);
}

using TFileStreamDeathTest = PlatformTest;

TEST_F(TFileStreamDeathTest, OpeningWhileTheFileSystemIsLockedIsFatal)
{
    g_FileSystemLock->Lock();
    TFileStream stream;
    // No file "any" was made, yet the result is a fatal error and not 0, because the lock is
    // checked before the file is looked for.
    EXPECT_FATAL(stream.Open(TName("any"), 1), "TFileStream::Open", "file system is locked");
    EXPECT_FATAL(stream.OpenW(u"any", 1), "TFileStream::OpenW", "file system is locked");
}

TEST_F(TFileStreamDeathTest, ReadingOrWritingAgainstTheModeIsFatal)
{
    TFileStream writer;
    // Also creates w.bin, which the reader below needs in order to open.
    ASSERT_EQ(writer.Open(TName("w.bin"), 2), 1);
    char byte = 0;
    EXPECT_FATAL(writer.Read(&byte, 1), "TFileStream::Read", "invalid stream mode");

    TFileStream reader;
    ASSERT_EQ(reader.Open(TName("w.bin"), 1), 1);
    EXPECT_FATAL(reader.Write(&byte, 1), "TFileStream::Write", "invalid stream mode");
    EXPECT_FATAL(reader.WriteText("x"), "TFileStream::WriteText", "invalid stream mode");
}

// A closed stream answers 0 where an open one in the wrong mode would be fatal. No fixture is
// needed, as no file is touched.
TEST(TFileStreamClosed, AClosedStreamNeitherReadsNorWrites)
{
    TFileStream stream;
    char byte = 0;
    EXPECT_EQ(stream.Read(&byte, 1), 0);
    EXPECT_EQ(stream.Write(&byte, 1), 0);
    EXPECT_EQ(stream.WriteText("x"), 0);
    EXPECT_EQ(stream.IsOpen(), 0);
}

} // namespace
