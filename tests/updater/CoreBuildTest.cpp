// Where the update program's build of the core differs from the game's.
#include "UpdaterFixture.h"
#include "core/stream/TFileStream.h"
#include "core/stream/TMemoryStream.h"
#include "core/system/Abort.h"
#include "core/system/templates/DArray.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

using CoreBuildTest = UpdaterTest;

// The access flags of the descriptor this process holds on a file.
int OpenFlagsOf(const std::filesystem::path& file)
{
    // Each entry here is a link from a descriptor number to its open file. The comparison is by
    // path text, so the file must be given as an absolute path without links in it.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        // With an error code, a link that cannot be read gives an empty path, which matches no
        // file, instead of an exception.
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) != file)
            continue;
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        std::string key;
        // The file is read word by word; the word after "flags:" holds the open flags in octal,
        // hence base 8.
        while (info >> key)
        {
            if (key == "flags:")
            {
                std::string octal;
                info >> octal;
                return std::stoi(octal, nullptr, 8);
            }
        }
    }
    // With all bits set, -1 masks to 3 under O_ACCMODE, which is not O_RDWR, so a descriptor not
    // found fails the caller's check.
    return -1;
}

TEST_F(CoreBuildTest, AppendingModeOpensForReadingAndAppending)
{
    TFileStream stream;
    ASSERT_EQ(stream.Open(TName("appended.txt"), FileStreamModeAppend), FileStreamOpened);
    const int flags = OpenFlagsOf(folder->Path() / "appended.txt");
    EXPECT_EQ(flags & O_ACCMODE, O_RDWR);
    EXPECT_NE(flags & O_APPEND, 0);
}

TEST_F(CoreBuildTest, NamesAlwaysKeepTheirText)
{
    TName name("kept without asking", 0);
    EXPECT_STREQ(name.asChar(), "kept without asking");
}

TEST_F(CoreBuildTest, ANullTextIsAnAssertionAndGivesTheEmptyName)
{
    // The hook records the box, and the code goes on after the assertion, so the test can look at
    // both. The name starts with a text to show that Set empties it.
    g_MessageBoxHook = RecordBox;
    TName name("something");
    name.Set(nullptr, 1);
    EXPECT_TRUE(name.IsEmpty());
    ASSERT_EQ(g_ShownBoxes.size(), 1u);
    EXPECT_EQ(g_ShownBoxes[0].caption, "Assertion failed");
    EXPECT_EQ(g_ShownBoxes[0].text, "function: TName::Set\nassertion: text");
    EXPECT_EQ(g_ShownBoxes[0].style, MessageBoxSystemModal | MessageBoxIconError);
    EXPECT_TRUE(LogHas(80, "TName::Set() assertion: text"));
}

TEST_F(CoreBuildTest, AnUnknownNameIsAWarning)
{
    // A name made from a bare number has no text on record; asking for it gives an empty text and
    // a warning, not an assertion.
    EXPECT_STREQ(TName(0x1234abcdu).asChar(), "");
    EXPECT_TRUE(LogHas(50, "TNameManager::asChar(): warning: unable to find name 0x1234abcd"));
}

TEST_F(CoreBuildTest, MemoryOutsideTheStreamIsAnAssertionAndNoAddress)
{
    g_MessageBoxHook = RecordBox;
    TMemoryStream stream;
    stream.Write("abcd", 4);
    EXPECT_EQ(stream.GetBuffer(3), stream.GetBuffer(0) + 3);
    EXPECT_TRUE(g_ShownBoxes.empty());

    // Four bytes were written, so 3 is the last valid offset, and 4 and -1 are the nearest ones
    // outside. The boxes are cleared each time to count one per offset.
    for (int offset : {4, -1})
    {
        SCOPED_TRACE(offset);
        g_ShownBoxes.clear();
        EXPECT_EQ(stream.GetBuffer(offset), nullptr);
        ASSERT_EQ(g_ShownBoxes.size(), 1u);
        EXPECT_EQ(g_ShownBoxes[0].text, "function: TMemoryStream::GetBuffer\nassertion: offset>=0 && offset<aMemory");
    }
    EXPECT_TRUE(LogHas(80, "TMemoryStream::GetBuffer() assertion: offset>=0 && offset<aMemory"));
}

TEST_F(CoreBuildTest, GrowingOutsideMemoryIsAnAssertionThenACopy)
{
    g_MessageBoxHook = RecordBox;
    int32_t outside[3] = {7, 8, 9};
    DArray<int32_t, 0> array;
    array.Attach(outside, 3);
    // The array does not own the attached memory and cannot grow it. After the assertion it copies
    // the three values into memory of its own and adds the fourth there, leaving outside as it
    // was.
    array.Add(10);
    ASSERT_EQ(g_ShownBoxes.size(), 1u);
    EXPECT_EQ(g_ShownBoxes[0].text, "function: DArray::_Resize\nassertion: !(size==-1 && newsize>0)");
    ASSERT_EQ(array.Count(), 4);
    EXPECT_EQ(std::vector<int32_t>(array.Data(), array.Data() + 4), (std::vector<int32_t>{7, 8, 9, 10}));
    EXPECT_EQ(outside[2], 9);
}

TEST_F(CoreBuildTest, AFatalErrorIsOneLogLineAndExitCodeOne)
{
    auto readWriteOnly = [] {
        // The log's file is shown on standard error as the process ends.
        g_TerminationCallback = [](const char*) { fprintf(stderr, "%s", ReadWholeFile("system.log.js").c_str()); };
        TFileStream stream;
        stream.Open(TName("written.bin"), FileStreamModeWrite);
        char byte;
        stream.Read(&byte, 1);
    };
    // The statement runs in a child process, since it ends the process. Reading a stream opened
    // for writing is the fatal error. The anchors at both ends of the pattern allow one line on
    // standard error and one line in the log, and nothing more.
    EXPECT_EXIT(readWriteOnly(), ::testing::ExitedWithCode(1),
                "^TFileStream::Read\\(\\): abort: invalid stream mode\n"
                "Add\\( 100 , 0 , \"TFileStream::Read\\(\\): abort: invalid stream mode\" \\);\n$");
}

TEST_F(CoreBuildTest, ABoxNobodySawGoesToStandardErrorAndTheLog)
{
    struct TCase
    {
        TMessageBoxHook hook;
        bool seen;
        std::string standardError;
    };
    // A missing hook and one that returns false both count as unseen, so the text goes to standard
    // error. A hook that returns true keeps it off.
    const TCase cases[] = {
        {nullptr, false, "[Update]\nNext files are locked:\n   a.dll\n"},
        {[](const char*, const char*, int) { return false; }, false, "[Update]\nNext files are locked:\n   a.dll\n"},
        {RecordBox, true, ""},
    };
    for (const TCase& test : cases)
    {
        g_MessageBoxHook = test.hook;
        testing::internal::CaptureStderr();
        EXPECT_EQ(__ShowMessageBox("Update", "Next files are locked:\n   a.dll", MessageBoxIconError), test.seen);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), test.standardError);
    }
    // The log gets one entry per line of the box. The block must occur exactly twice, for the two
    // unseen cases; a third would come from the box that was seen.
    const std::string lines = LogLine(0, "[Update]") + LogLine(0, "Next files are locked:") + LogLine(0, "   a.dll");
    const std::string log = LogText();
    const size_t first = log.find(lines);
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find(lines, first + 1), std::string::npos);
    EXPECT_EQ(log.find(lines, log.find(lines, first + 1) + 1), std::string::npos);
}

} // namespace
