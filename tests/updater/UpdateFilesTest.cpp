/*
 * Tests the file operations an update is built from: checksums, sizes, length-prefixed strings,
 * whole-file extraction and patching. Each test writes its inputs, runs the operation on real
 * files and compares the result code, the files left behind and often the log. Extraction,
 * patching and _FileCRC return 0 for success and 1 for failure, whereas _Read returns true for
 * success.
 */
#include "updater/UpdateFiles.h"

#include "PatchWriter.h"
#include "UpdateDataWriter.h"
#include "UpdaterFixture.h"
#include "core/stream/TMemoryStream.h"
#include "core/system/NameHash.h"
#include "updater/TString.h"

namespace {

using UpdateFilesTest = UpdaterTest;

// Gives the same bytes for the same size on every run, taken from the generator's high byte
// because its low bits repeat quickly.
TBytes Pattern(size_t size)
{
    TBytes bytes(size);
    uint32_t state = 99;
    for (uint8_t& byte : bytes)
    {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

TEST_F(UpdateFilesTest, ChecksumsAreTheNameHashOfTheWholeFile)
{
    // Larger than one piece, so the checksum has to be carried from the first piece into the
    // second to equal a hash over all bytes at once.
    const TBytes large = Pattern(FileChecksumPieceSize + 1000);
    const struct
    {
        TBytes content;
        uint32_t expected;
    } cases[] = {
        {TextBytes("abc"), 0x356598D0u},
        {TBytes(), 0u},
        {large, NameHash(reinterpret_cast<const char*>(large.data()), static_cast<int>(large.size()), 0)},
    };
    for (const auto& test : cases)
    {
        WriteBytes("file.bin", test.content);
        // Both start at values no case expects, so the zeros of the empty file must really be
        // written.
        uint32_t checksum = 1;
        int size = -1;
        ASSERT_EQ(_FileCRC("file.bin", &checksum, &size), 0);
        EXPECT_EQ(checksum, test.expected);
        EXPECT_EQ(size, static_cast<int>(test.content.size()));
    }
}

TEST_F(UpdateFilesTest, AMissingSourceIsAnErrorNotTheEnd)
{
    uint32_t checksum = 0;
    EXPECT_EQ(_FileCRC("missing.bin", &checksum), 1);
    EXPECT_TRUE(LogHas(90, "_FileCRC(): error: 'missing.bin': update source file not found"));

    TMemoryStream patch;
    EXPECT_EQ(_MakeFilePatch("missing.bin", &patch, "new.bin"), 1);
    EXPECT_TRUE(LogHas(90, "_MakeFilePatch(): error: 'missing.bin': update source file not found"));
    // The source is checked before the target is created, so a failed patch leaves no empty
    // new.bin.
    EXPECT_FALSE(std::filesystem::exists("new.bin"));

    // _FileSize has no error code: a missing file simply has the size 0.
    EXPECT_EQ(_FileSize("missing.bin"), 0);
    WriteBytes("five.bin", TextBytes("12345"));
    EXPECT_EQ(_FileSize("five.bin"), 5);
}

TEST_F(UpdateFilesTest, ReadsLengthPrefixedStrings)
{
    TMemoryStream stream;
    TBytes bytes;
    AppendString(bytes, "");
    AppendString(bytes, "data/level01.data");
    // Announces 5 bytes but holds 2, so the last read must fail instead of returning a shorter
    // string.
    bytes.insert(bytes.end(), {5, 0, 'a', 'b'});
    StreamOf(stream, bytes);

    TString text;
    EXPECT_TRUE(_Read(&stream, &text));
    EXPECT_EQ(text.Count(), 0);
    EXPECT_TRUE(_Read(&stream, &text));
    EXPECT_STREQ(text.Text(), "data/level01.data");
    TString cut;
    EXPECT_FALSE(_Read(&stream, &cut));

    // With the hook set, the failed assertion on the null stream is recorded in g_ShownBoxes,
    // where its text can be checked.
    g_MessageBoxHook = RecordBox;
    EXPECT_FALSE(_Read(nullptr, &text));
    ASSERT_EQ(g_ShownBoxes.size(), 1u);
    EXPECT_EQ(g_ShownBoxes[0].text, "function: _Read\nassertion: stream");
    EXPECT_TRUE(LogHas(80, "_Read() assertion: stream"));
}

TEST_F(UpdateFilesTest, ExtractsWholeFiles)
{
    // Takes two full pieces and a rest of 17 bytes, covering both the loop and its shorter last
    // round.
    const TBytes content = Pattern(ExtractPieceSize * 2 + 17);
    const struct
    {
        const char* path;
        TBytes payload;
        int result;
        TBytes written;
    } cases[] = {
        {"staged/empty/new.bin", WholeFilePayload({}), 0, {}},
        {"staged/pieces.bin", WholeFilePayload(content), 0, content},
        {"staged/cut.bin", TBytes{9, 0, 0, 0, 'a', 'b'}, 1, TextBytes("ab")},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.path);
        TMemoryStream stream;
        EXPECT_EQ(_ExtractFile(StreamOf(stream, test.payload), test.path), test.result);
        // Holds for the cut payload too: it announces 9 bytes, fails after 2 and leaves those 2 in
        // the file. Callers must therefore go by the result and not by the file's existence.
        ASSERT_TRUE(std::filesystem::exists(test.path));
        EXPECT_EQ(ReadBytes(test.path), test.written);
    }
}

TEST_F(UpdateFilesTest, NewFilesThatCannotBeCreatedFail)
{
    // A file of this name makes it impossible to create a folder "taken", so each target below it
    // fails.
    WriteBytes("taken", TextBytes("a file where a folder should be"));
    WriteBytes("program.bin", TextBytes("old"));
    TMemoryStream stream;
    EXPECT_EQ(_ExtractFile(StreamOf(stream, WholeFilePayload(TextBytes("new"))), "taken/new.bin"), 1);
    EXPECT_EQ(LastLogLine(), LogLine(90, "_ExtractFile(): error: 'taken/new.bin': unable to create the new file"));
    TMemoryStream patch;
    StreamOf(patch, WritePatchItem(TextBytes("old"), TextBytes("new"), {{3, 0, 0}}));
    EXPECT_EQ(_MakeFilePatch("program.bin", &patch, "taken/program.bin"), 1);
    EXPECT_EQ(LastLogLine(), LogLine(90, "_MakeFilePatch(): error: 'taken/program.bin': unable to create the new file"));
}

TEST_F(UpdateFilesTest, PatchesAFileReportingStageTwo)
{
    const TBytes oldData = TextBytes("the installed program");
    const TBytes newData = TextBytes("the updated program!");
    WriteBytes("program.bin", oldData);
    TMemoryStream patch;
    // The first triple keeps the 4 bytes of "the ", inserts the 7 of "updated" and steps over the
    // 9 of "installed"; the second covers the remaining 9.
    StreamOf(patch, WritePatchItem(oldData, newData, {{4, 7, 9}, {9, 0, 0}}));

    ASSERT_EQ(_MakeFilePatch("program.bin", &patch, "staging/program.bin"), 0);
    EXPECT_EQ(ReadBytes("staging/program.bin"), newData);
    // After the first triple 4 + 7 = 11 of 20 new bytes are done, which gives the 55.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"progress 2 0", "progress 2 55", "progress 2 100",
                                                         "progress 2 100"}));
    // The callback must be null after the call, or a later patch would still report its progress
    // through it.
    EXPECT_EQ(BinaryPatchProgress, nullptr);
}

TEST_F(UpdateFilesTest, ACorruptFilePatchFails)
{
    WriteBytes("program.bin", TextBytes("old"));
    TMemoryStream patch;
    StreamOf(patch, TBytes{0, 0, 0, 0, 24, 0, 0, 0, 24, 0, 0, 0, 9, 0, 0, 0});
    EXPECT_EQ(_MakeFilePatch("program.bin", &patch, "staging/program.bin"), 1);
    EXPECT_TRUE(LogHas(90, "BinaryPatch(): error: Corrupt patch"));
    // A refused patch must not leave part of a program in the staging folder.
    EXPECT_TRUE(ReadBytes("staging/program.bin").empty());
}

} // namespace
