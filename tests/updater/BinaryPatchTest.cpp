/*
 * Feeds patch items to BinaryPatch and checks the rebuilt bytes, the checksum and how far the item
 * was read. An item is a 16-byte header, then control triples, a difference block and an extra
 * block, with both block offsets counted from the header's end. A triple x, y, z adds x difference
 * bytes to old bytes, copies y extra bytes, then moves the old position by z. RunPatch makes the
 * call for the tests, whose items are raw bytes, come from WritePatchItem, or are built by Item
 * when they must be wrong.
 */
#include "updater/BinaryPatch.h"

#include "PatchWriter.h"
#include "UpdateDataWriter.h"
#include "UpdaterFixture.h"
#include "core/stream/TMemoryStream.h"
#include "core/system/NameHash.h"

#include <climits>

namespace {

using BinaryPatchTest = UpdaterTest;

struct TPatchRun
{
    int result;
    TBytes output;
    uint32_t checksum = 0;
    int positionAfter;
};

TPatchRun RunPatch(const TBytes& item, const TBytes& oldData)
{
    TMemoryStream patch;
    patch.Write(item.data(), static_cast<int>(item.size()));
    // Writing left the position at the end. Reading must begin at the item's start, and
    // positionAfter counts from there.
    patch.Seek(0, StreamOriginStart);
    TMemoryStream output;
    TPatchRun run;
    run.result = BinaryPatch(&patch, oldData.data(), static_cast<int>(oldData.size()), &output, &run.checksum);
    // GetBuffer asserts that its offset lies inside the stream's memory, so an output that
    // received nothing stays an empty byte list.
    if (output.GetSize() > 0)
        run.output.assign(output.GetBuffer(0), output.GetBuffer(0) + output.GetSize());
    run.positionAfter = patch.GetPosition();
    return run;
}

uint32_t Checksum(const TBytes& bytes)
{
    return NameHash(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0);
}

// An item spelled out byte by byte, so the reader is checked against the
// format and not only against the test writer.
TEST_F(BinaryPatchTest, RebuildsAnItemSpelledOutByteByByte)
{
    const TBytes oldData = {0x10, 0x20, 0x30, 0x40, 0xF0};
    // The first triple gives 0x11, 0x22 and 0x99 and leaves the old position at 2 + 1 = 3. The
    // second adds to 0x40 and 0xF0, where 0xF0 + 0x20 = 0x110 keeps only its low byte, 0x10.
    const TBytes item = {
        0xDE, 0xAD, 0xBE, 0xEF, // not used
        48, 0, 0, 0,            // difference block after two triples
        52, 0, 0, 0,            // extra block after four difference bytes
        5, 0, 0, 0,             // new size
        // x 2, y 1, z 1: two old bytes changed, one extra byte, skip one old byte
        2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
        // x 2, y 0, z -5 (magnitude 5, sign in byte 7, junk in bytes 4 to 6)
        2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0x5A, 0x5A, 0x5A, 0x80,
        0x01, 0x02, 0x01, 0x20, // differences: 0x10+1, 0x20+2, 0x40+1, 0xF0+0x20
        0x99,                   // the extra byte
        0xEE, 0xEE,             // whatever follows the item
    };
    const TPatchRun run = RunPatch(item, oldData);
    ASSERT_EQ(run.result, BinaryPatchDone);
    EXPECT_EQ(run.output, (TBytes{0x11, 0x22, 0x99, 0x41, 0x10}));
    EXPECT_EQ(run.checksum, Checksum(run.output));
    // The reader stops behind the extra byte, at 16 + 52 + 1 = 69 of 71 bytes.
    EXPECT_EQ(run.positionAfter, static_cast<int>(item.size()) - 2);
}

TEST_F(BinaryPatchTest, TriplesMoveTheOldPositionAnywhere)
{
    const TBytes oldData = TextBytes("abcdefgh");
    struct TCase
    {
        const char* name;
        TBytes newData;
        std::vector<TPatchTriple> triples;
    };
    // The old position may leave the old data without making the item corrupt. In the second case
    // it goes from 2 to 2 - 6 = -4, so the next three bytes have no old byte under them; in the
    // third it goes to 1 + 20 = 21, past the 8 old bytes.
    const TCase cases[] = {
        {"backward move", TextBytes("ABCabcd"), {{3, 0, -3}, {4, 0, 0}}},
        {"before the old data", TextBytes("xyzwv"), {{2, 0, -6}, {3, 0, 0}}},
        {"past the old data", TextBytes("hello"), {{1, 0, 20}, {4, 0, 0}}},
        {"extra bytes only", TextBytes("new"), {{0, 3, 0}}},
    };
    for (const TCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        const TPatchRun run = RunPatch(WritePatchItem(oldData, test.newData, test.triples), oldData);
        ASSERT_EQ(run.result, BinaryPatchDone);
        EXPECT_EQ(run.output, test.newData);
    }
}

TEST_F(BinaryPatchTest, RebuildsAnEditList)
{
    TBytes oldData(4000);
    // i * 7 alone would repeat every 256 bytes; i / 256 shifts each block, so a read from a wrong
    // block shows.
    for (size_t i = 0; i < oldData.size(); ++i)
        oldData[i] = static_cast<uint8_t>(i * 7 + i / 256);
    const std::vector<TEdit> edits = {
        {TEdit::Keep, 500},    {TEdit::Change, 40, 3}, {TEdit::Keep, 300},  {TEdit::Insert, 25, 0x40},
        {TEdit::Move, 120},    {TEdit::Keep, 800},     {TEdit::Change, 9, 0xF1}, {TEdit::Move, -1500},
        {TEdit::Keep, 1000},   {TEdit::Insert, 3, 0x80}, {TEdit::Keep, 200},
    };
    const TEditResult edited = ApplyEdits(oldData, edits);
    const TBytes item = WritePatchItem(oldData, edited.newData, edited.triples);
    const TPatchRun run = RunPatch(item, oldData);
    ASSERT_EQ(run.result, BinaryPatchDone);
    EXPECT_EQ(run.output, edited.newData);
    EXPECT_EQ(run.positionAfter, static_cast<int>(item.size()));
}

TEST_F(BinaryPatchTest, NewSizeZeroRunsNoTriple)
{
    // Both block offsets point far outside the 19 bytes, yet the item is valid: with nothing to
    // rebuild, reading ends right behind the header, at 16.
    TBytes item = {0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    item.insert(item.end(), {1, 2, 3});
    const TPatchRun run = RunPatch(item, TextBytes("old"));
    EXPECT_EQ(run.result, BinaryPatchDone);
    EXPECT_TRUE(run.output.empty());
    EXPECT_EQ(run.checksum, 0u);
    EXPECT_EQ(run.positionAfter, 16);
}

TBytes Header(uint32_t difference, uint32_t extra, uint32_t newSize)
{
    TBytes bytes;
    for (uint32_t word : {0u, difference, extra, newSize})
        AppendWord(bytes, word);
    return bytes;
}

// The tail of 0x01 bytes serves as both the difference and the extra block. Its length is free, so
// that a test can cut a block short.
TBytes Item(uint32_t difference, uint32_t extra, uint32_t newSize, const std::vector<TPatchTriple>& triples,
            size_t tail)
{
    TBytes item = Header(difference, extra, newSize);
    for (const TPatchTriple& triple : triples)
    {
        AppendPatchInteger(item, triple.x);
        AppendPatchInteger(item, triple.y);
        AppendPatchInteger(item, triple.z);
    }
    item.resize(item.size() + tail, 0x01);
    return item;
}

TEST_F(BinaryPatchTest, ACorruptItemFailsAndWritesNothing)
{
    struct TCase
    {
        const char* name;
        TBytes item;
    };
    // One triple takes 24 bytes, hence the offsets of 24, and a tail of 20 cannot hold one. The
    // negative x is paired with y 5 because their sum, 4, equals the new size and would pass a
    // check of the sum alone. 0x7FFFFFF8 plus the 16 header bytes exceeds INT_MAX, as does the old
    // position 1 + INT_MAX.
    const TCase cases[] = {
        {"short header", TBytes(10, 0)},
        {"control integer cut short", Item(24, 24, 4, {}, 20)},
        {"difference run past the new size", Item(24, 24, 4, {{5, 0, 0}}, 8)},
        {"extra run past the new size", Item(24, 26, 4, {{2, 3, 0}}, 8)},
        {"difference read short", Item(24, 24, 4, {{4, 0, 0}}, 2)},
        {"extra read short", Item(24, 26, 4, {{2, 2, 0}}, 3)},
        {"negative x", Item(24, 24, 4, {{-1, 5, 0}}, 8)},
        {"negative y", Item(24, 24, 4, {{2, -1, 0}}, 8)},
        {"negative new size", Item(24, 24, 0x80000000u, {{2, 2, 0}}, 8)},
        {"new size beyond any allocation", Item(24, 24, 0x7FFFFFF0u, {{2, 2, 0}}, 8)},
        {"difference position past 32 bits", Item(0x7FFFFFF8u, 24, 4, {{4, 0, 0}}, 8)},
        {"old position past 32 bits", Item(48, 50, 4, {{1, 0, INT_MAX}, {1, 0, 0}}, 8)},
    };
    for (const TCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        const TPatchRun run = RunPatch(test.item, TextBytes("abcd"));
        EXPECT_EQ(run.result, BinaryPatchCorrupt);
        EXPECT_TRUE(run.output.empty());
    }
    const std::string log = LogText();
    const std::string line = LogLine(90, "BinaryPatch(): error: Corrupt patch");
    // Each case must log the error exactly once, so the lines found have to equal the number of
    // cases.
    size_t count = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        ++count;
    EXPECT_EQ(count, std::size(cases));
}

// Kept outside the test because the progress callback captures nothing.
std::vector<std::pair<int, float>> g_Phases;

TEST_F(BinaryPatchTest, ReportsItsPhases)
{
    g_Phases.clear();
    BinaryPatchProgress = [](int phase, float fraction) { g_Phases.emplace_back(phase, fraction); };
    const TBytes oldData = TextBytes("abcd");
    const TPatchRun run = RunPatch(WritePatchItem(oldData, TextBytes("wxyz"), {{1, 0, 0}, {1, 2, 0}}), oldData);
    ASSERT_EQ(run.result, BinaryPatchDone);
    // Phase 1 reports after each triple: 1 of 4 bytes is 0.25, then 1 + 1 + 2 = 4 of 4 is 1.
    EXPECT_EQ(g_Phases, (std::vector<std::pair<int, float>>{{0, 0.0f}, {1, 0.25f}, {1, 1.0f}, {2, 1.0f}}));
}

} // namespace

namespace {

// Damaged copies of a valid item rebuild something or fail, never more.
TEST_F(BinaryPatchTest, DamagedItemsApplyOrFail)
{
    const TBytes oldData = TextBytes("the old bytes of a small file");
    const TEditResult edited = ApplyEdits(
        oldData, {{TEdit::Keep, 5}, {TEdit::Change, 4, 9}, {TEdit::Insert, 6, 0x30}, {TEdit::Move, -3},
                  {TEdit::Keep, 10}});
    const TBytes valid = WritePatchItem(oldData, edited.newData, edited.triples);
    // The fixed seed makes a failing round repeat on each run. The state carries over between
    // rounds, so reaching one round means running those before it.
    uint32_t random = 11;
    auto next = [&random] {
        random = random * 1664525u + 1013904223u;
        return random >> 8;
    };
    for (int round = 0; round < 3000; ++round)
    {
        TBytes damaged = valid;
        for (int flips = 1 + next() % 3; flips > 0; --flips)
            damaged[next() % damaged.size()] = static_cast<uint8_t>(next());
        const TPatchRun run = RunPatch(damaged, oldData);
        // A damaged item may still apply, with other bytes than the valid one, so the output is
        // checked only when the run fails.
        ASSERT_TRUE(run.result == BinaryPatchDone || run.output.empty()) << round;
    }
}

} // namespace
