/*
 * Tests how __ReadUpdateData turns a packed payload into a TUpdateData or refuses it. SampleUpdate
 * describes a valid update, WriteUpdateData and PackInda turn it into bytes, and ReadPayload hands
 * these to the reader. The refusal tests change the description, the unpacked bytes or the packed
 * bytes, depending on which stage has to notice. Some expected log lines quote the sample's
 * unpacked size of 261 bytes, so a change to its strings or payloads must be carried into them.
 */
#include "updater/UpdateData.h"

#include "UpdateDataWriter.h"
#include "UpdaterFixture.h"
#include "core/system/NameHash.h"
#include "updater/TUpdateResult.h"
#include "updater/UncompressBuffer.h"
#include "updater/UpdateFiles.h"

#include <cstring>

namespace {

using UpdateDataTest = UpdaterTest;

// The unpacked size is 32 bytes of header, 37 of variables, 3 * 28 of action records, 58 of paths
// and 50 of blocks, 261 in all.
TTestUpdate SampleUpdate()
{
    TTestUpdate update;
    update.variables = {{0, "data", "data"}, {3, "unused", "ignored"}};
    TTestAction whole;
    whole.kind = ActionWholeFile;
    whole.checksum = 0x11111111;
    // Mixes a variable with a backslash, so that reading has to expand the one and turn the other
    // into a slash.
    whole.path = "$(data)\\level01.data";
    whole.payload = WholeFilePayload(TextBytes("new level"));
    // A block carrying more than its payload uses.
    whole.payload.insert(whole.payload.end(), {0xEE, 0xEE, 0xEE});
    TTestAction check;
    check.kind = ActionCheckOnly;
    check.acceptedSize1 = 100;
    check.acceptedSize2 = 200;
    check.path = "timberfall.exe";
    TTestAction patch;
    patch.kind = ActionFilePatch;
    patch.path = "system/system.qcom";
    patch.payload = TextBytes("patch item");
    update.actions = {whole, check, patch};
    return update;
}

// The stream is not rewound after the write, unlike in StreamOf, so the tests rely on
// __ReadUpdateData doing without that.
int ReadPayload(const TBytes& payload, TUpdateData* data)
{
    TMemoryStream stream;
    stream.Write(payload.data(), static_cast<int>(payload.size()));
    return __ReadUpdateData(&stream, data);
}

TEST_F(UpdateDataTest, ReadsHeaderVariablesActionsPathsAndBlocks)
{
    TUpdateData data;
    ASSERT_EQ(ReadPayload(PackInda(WriteUpdateData(SampleUpdate())), &data), urOK);
    EXPECT_EQ(data.header.project, TName("timberfall"));
    EXPECT_STREQ(data.fromText.Text(), "1.0");
    EXPECT_STREQ(data.toText.Text(), "1.1");

    // The variable of kind 0 resolves to its value, while the one of kind 3 keeps its value and
    // resolves to nothing.
    ASSERT_EQ(data.variables.Count(), 2);
    EXPECT_EQ(data.variables[0].resolved, TName("data"));
    EXPECT_EQ(data.variables[1].value, TName("ignored"));
    EXPECT_TRUE(data.variables[1].resolved.IsEmpty());

    ASSERT_EQ(data.actions.Count(), 3);
    EXPECT_EQ(data.actions[0].checksum, 0x11111111u);
    EXPECT_EQ(data.actions[1].acceptedSize1, 100);
    EXPECT_EQ(data.actions[1].acceptedSize2, 200);
    EXPECT_EQ(data.actions[2].kind, ActionFilePatch);

    ASSERT_EQ(data.targets.Count(), 3);
    EXPECT_STREQ(data.targets[0].Text(), "data/level01.data");
    EXPECT_STREQ(data.targets[1].Text(), "timberfall.exe");

    // Each block is found by the previous one's size, whatever its payload used.
    ASSERT_EQ(data.BlockCount(), 3);
    TMemoryStream block;
    data.OpenBlock(0, &block);
    // The block's own 8-byte header is left out: 4 bytes of count, 9 of "new level" and the 3
    // surplus bytes remain.
    EXPECT_EQ(block.GetSize(), 4 + 9 + 3);
    // Extraction goes by the count of 9, so the surplus bytes must not reach the file.
    ASSERT_EQ(_ExtractFile(&block, "staged/level01.data"), 0);
    EXPECT_EQ(ReadBytes("staged/level01.data"), TextBytes("new level"));
    // A check has no payload, but its bare header still counts as a block, which keeps block and
    // action indexes equal.
    EXPECT_EQ(data.blocks[1].size, 0);
    // The stream still holds block 0, so OpenBlock has to replace its contents: appending would
    // give 16 + 10 bytes.
    data.OpenBlock(2, &block);
    ASSERT_EQ(block.GetSize(), 10);
    EXPECT_EQ(memcmp(block.GetBuffer(0), "patch item", 10), 0);
    EXPECT_TRUE(listener.events.empty());
}

// A block with another magic ends the list without an error. Block 2 is valid but lies behind the
// foreign one, so only block 0 is counted.
TEST_F(UpdateDataTest, BlocksStopBeforeAForeignMagic)
{
    TTestUpdate update = SampleUpdate();
    update.actions[1].blockMagic = "qudx";
    TUpdateData data;
    ASSERT_EQ(ReadPayload(PackInda(WriteUpdateData(update)), &data), urOK);
    EXPECT_EQ(data.BlockCount(), 1);
}

// Overwrites four bytes in place, lowest byte first; at + 3 must lie inside the bytes.
void SetWord(TBytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST_F(UpdateDataTest, RefusesInvalidUpdateData)
{
    // Applies one change to a fresh sample before it is written and packed, so the cases cannot
    // affect each other and the packing itself stays valid.
    auto with = [](auto change) {
        TTestUpdate update = SampleUpdate();
        change(update);
        return PackInda(WriteUpdateData(update));
    };
    TBytes unknownProject = WriteUpdateData(SampleUpdate());
    // The project follows magic, version and size, at offset 12. Its hash is written directly
    // because building a TName would intern the text and make the project known.
    SetWord(unknownProject, 12, NameHash("a project nobody named", 22, 0));
    TBytes damaged = PackInda(WriteUpdateData(SampleUpdate()));
    // The middle lies behind the 16-byte INDA header, so the header still reads and only the zlib
    // stream is broken.
    damaged[damaged.size() / 2] ^= 0xFF;
    damaged[damaged.size() / 2 + 1] ^= 0xFF;
    TBytes overAnnounced = PackInda(WriteUpdateData(SampleUpdate()));
    // Offset 4 of the packed bytes is the announced unpacked size: 262 here, while the stream
    // yields 261.
    SetWord(overAnnounced, 4, static_cast<uint32_t>(WriteUpdateData(SampleUpdate()).size() + 1));
    TTestUpdate onePath;
    TTestAction deletion;
    deletion.kind = ActionDelete;
    deletion.path = "abc";
    onePath.actions = {deletion};
    TBytes pathPastTheEnd = WriteUpdateData(onePath);
    // With no variables, the single action record ends at 32 + 28 = 60, where the length of its
    // path stands. 0xFFFF announces 65535 bytes, far more than "abc" and the block behind it.
    pathPastTheEnd[32 + TActionData::Size] = 0xFF;
    pathPastTheEnd[32 + TActionData::Size + 1] = 0xFF;
    TBytes hugeAnnounced = PackInda(WriteUpdateData(SampleUpdate()));
    SetWord(hugeAnnounced, 4, 0x7FFFFFFF);

    // Each case pairs a payload with the end of the log line that tells which check refused it.
    // With one variable too many, the third is read from the first action record: the action's
    // kind passes for the variable's, and the next two bytes, 0xAAAA, announce a name of 43690
    // bytes.
    const struct
    {
        const char* name;
        TBytes payload;
        const char* line;
    } cases[] = {
        {"payload under 16 bytes", TextBytes("INDA short"), "0 bytes of update data"},
        {"payload not INDA", WriteUpdateData(SampleUpdate()), "0 bytes of update data"},
        {"under 32 unpacked bytes", PackInda(TBytes(31, 0)), "31 bytes of update data"},
        {"damaged zlib stream", damaged, "the payload does not unpack"},
        {"fewer bytes than announced", overAnnounced, "the payload does not unpack"},
        {"announced size beyond the stream", hugeAnnounced, "the payload does not unpack"},
        {"magic", with([](TTestUpdate& u) { u.magic = "qudx"; }), "header of version 1002 and size 261 refused"},
        {"version", with([](TTestUpdate& u) { u.version = 1001; }), "header of version 1001 and size 261 refused"},
        {"size", with([](TTestUpdate& u) { u.size = 1000; }), "header of version 1002 and size 1000 refused"},
        {"unknown project", PackInda(unknownProject), "header names an unknown project or version"},
        {"hostile variable count", with([](TTestUpdate& u) { u.variableCount = 0x40000000; }),
         "1073741824 variables and 3 actions cannot fit"},
        {"hostile action count", with([](TTestUpdate& u) { u.actionCount = 0x7FFFFFFF; }),
         "2 variables and 2147483647 actions cannot fit"},
        {"one variable too many", with([](TTestUpdate& u) { u.variableCount = 3; }), "variables end early"},
        {"string past the end", PackInda(pathPastTheEnd), "target path 0 of 1 ends early"},
        {"block size below 8", with([](TTestUpdate& u) { u.actions[1].blockSize = 7; }), "block 1 has the size 7"},
        {"block size past the end", with([](TTestUpdate& u) { u.actions[2].blockSize = 19; }),
         "block 2 has the size 19"},
        {"whole-file count past its block", with([](TTestUpdate& u) { u.actions[0].payload = {20, 0, 0, 0, 'a'}; }),
         "block 0 does not hold its file's bytes"},
        {"whole-file block without a count", with([](TTestUpdate& u) { u.actions[0].payload = {1, 0}; }),
         "block 0 does not hold its file's bytes"},
        {"expansion past the buffer", with([](TTestUpdate& u) {
             // The written path has only 15 characters; expanded, it has 600 + 1 + 600 = 1201, so
             // the limit must hold for the result and not for the input.
             u.variables[0].value = std::string(600, 'v');
             u.actions[1].path = "$(data)/$(data)";
         }),
         "target path 1 is too long"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The listener is shared by all cases, so without this each one would also see the
        // statuses of those before it.
        listener.events.clear();
        TUpdateData data;
        EXPECT_EQ(ReadPayload(test.payload, &data), urInvalidUpdateData);
        // A refusal is reported exactly once, as status 15, the value of urInvalidUpdateData.
        EXPECT_EQ(listener.events, std::vector<std::string>{"status 15"});
        EXPECT_EQ(LastLogLine(), LogLine(90, std::string("__ReadUpdateData(): error: ") + test.line));
    }
}

TEST_F(UpdateDataTest, UnpacksOnlyInda)
{
    DArray<uint8_t, 0> array;
    array.Add(7);
    // At 18 bytes this is longer than an INDA header, so it is the magic that decides and not the
    // length. The array must keep its one element.
    const TBytes raw = TextBytes("not a packed block");
    EXPECT_EQ(__UncompressBuffer(&array, raw.data(), static_cast<int>(raw.size())), UncompressBufferNotCompressed);
    ASSERT_EQ(array.Count(), 1);

    const TBytes packed = PackInda(TextBytes("packed"));
    // The earlier element must be gone afterwards: unpacking replaces the array's contents and
    // does not append to them.
    ASSERT_EQ(__UncompressBuffer(&array, packed.data(), static_cast<int>(packed.size())), UncompressBufferDone);
    EXPECT_EQ(TBytes(array.Data(), array.Data() + array.Count()), TextBytes("packed"));
}

} // namespace

namespace {

// Damaged copies of valid update data are read or refused, never more.
TEST_F(UpdateDataTest, DamagedDataIsReadOrRefused)
{
    const TBytes valid = WriteUpdateData(SampleUpdate());
    uint32_t random = 7;
    auto next = [&random] {
        // A fixed seed makes each run draw the same sequence, so a failing round can be repeated.
        // The low bits of such a generator repeat quickly, hence the shift.
        random = random * 1664525u + 1013904223u;
        return random >> 8;
    };
    for (int round = 0; round < 2000; ++round)
    {
        TBytes damaged = valid;
        for (int flips = 1 + next() % 4; flips > 0; --flips)
            damaged[next() % damaged.size()] = static_cast<uint8_t>(next());
        TUpdateData data;
        // Packing comes after the damage, so the zlib stream is intact and the damage reaches the
        // parser.
        const int result = ReadPayload(PackInda(damaged), &data);
        ASSERT_TRUE(result == urOK || result == urInvalidUpdateData) << round;
        // Checked after a refusal too: blocks listed before the reader gave up must also lie
        // inside the unpacked bytes.
        for (int i = 0; i < data.BlockCount(); ++i)
        {
            ASSERT_GE(data.blocks[i].offset, 0);
            ASSERT_LE(data.blocks[i].offset + data.blocks[i].size, data.bytes.Count());
        }
    }
}

} // namespace
