/*
 * Tests _MakeRepositoryPatch by building an old repository and a payload in memory, writing the
 * old one to old.data and running the patch into the staged folder. Results are compared with what
 * WriteRepository produces for the new repository, and failures by return code and last log line.
 * The cases cover plain and packed storage, the entry limit, precise damage to single fields and
 * random damage. Several expected numbers follow from the entry sizes in OldRepository and from
 * the writer's layout, so changing either means recomputing them.
 */
#include "updater/RepositoryPatch.h"

#include "RepositoryWriter.h"
#include "UpdateDataWriter.h"
#include "UpdaterFixture.h"
#include "core/stream/CompressedFile.h"
#include "core/stream/TMemoryStream.h"
#include "updater/TRepositoryHeader.h"
#include "updater/TUpdateResult.h"

#include <algorithm>
#include <functional>

namespace {

using RepositoryPatchTest = UpdaterTest;

// Deterministic filler: the low 8 bits of seed + 7i + i / 13, so byte 13 with seed 1 is 1 + 91 + 1
// = 93. Fillers with neighbouring seeds differ at every index, so a mixed-up entry shows in a
// comparison.
TBytes Filled(size_t size, uint8_t seed)
{
    TBytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7 + i / 13);
    return bytes;
}

// The entries lie at 72, 372 and 572, the table at 722 and the tail at 798, which makes 898 bytes
// unpacked. The expected log lines below use these numbers.
TTestRepository OldRepository(bool plain)
{
    TTestRepository old;
    old.entries = {Filled(300, 1), Filled(200, 2), Filled(150, 3)};
    old.tail = Filled(100, 4);
    old.plain = plain;
    return old;
}

void WriteStored(const std::string& path, const TTestRepository& repository)
{
    const TBytes bytes = WriteRepository(repository);
    WriteBytes(path, repository.plain ? bytes : PackInda(bytes));
}

// The stream is opened over the payload's own memory, which outlives the call. Both paths are
// relative to the current folder.
int RunPatch(const TBytes& payload, const char* newPath = "staged/new.data")
{
    TMemoryStream stream;
    stream.Open(const_cast<uint8_t*>(payload.data()), static_cast<int>(payload.size()));
    return _MakeRepositoryPatch(&stream, "old.data", newPath);
}

// A failed read gives an empty result, which can't equal an expected repository, since that has at
// least a header and an entry count.
TBytes Unpacked(const std::string& path)
{
    DArray<uint8_t, 0> bytes;
    if (__ReadFileOverlapped(path.c_str(), &bytes) != ReadDone)
        return {};
    return TBytes(bytes.Data(), bytes.Data() + bytes.Count());
}

bool HasStage(const std::vector<std::string>& events, int stage)
{
    // The closing space keeps stage 1 from matching a stage such as 10.
    const std::string prefix = "progress " + std::to_string(stage) + " ";
    return std::any_of(events.begin(), events.end(), [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
}

TEST_F(RepositoryPatchTest, RebuildsTheNewRepositoryFromPlainOrPackedOldOnes)
{
    // The flags choose how the old file is stored, how the new one is to be stored, and whether
    // the new one has a tail block.
    const struct
    {
        bool oldPlain;
        bool newPlain;
        bool newTail;
    } cases[] = {{true, true, true}, {true, false, true}, {false, true, true}, {false, false, false}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(testing::Message() << test.oldPlain << test.newPlain << test.newTail);
        // Events must come from this case alone, because the checks below also require that some
        // stages are absent.
        listener.events.clear();
        const TTestRepository old = OldRepository(test.oldPlain);
        WriteStored("old.data", old);
        TTestRepository next;
        TBytes patched = old.entries[0];
        patched[10] ^= 0x55;
        patched.insert(patched.end(), {1, 2, 3});
        // Covers each way of making an entry: a copy of old entry 1, 64 new bytes, a patch of old
        // entry 0 with one changed and three added bytes, and an empty new entry.
        next.entries = {old.entries[1], Filled(64, 9), patched, {}};
        if (test.newTail)
            next.tail = Filled(120, 5);
        next.plain = test.newPlain;
        const TBytes payload = WriteRepositoryPatch(old, next, {{0, 1}, {1, 0}, {2, 0}, {1, 0}});

        ASSERT_EQ(RunPatch(payload), 0);
        EXPECT_EQ(Unpacked("staged/new.data"), WriteRepository(next));
        const TBytes stored = ReadBytes("staged/new.data");
        EXPECT_EQ(std::string(stored.begin(), stored.begin() + 4), test.newPlain ? "quel" : "INDA");
        // A packed result leaves its unpacked work file beside it; a plain one does not.
        EXPECT_EQ(std::filesystem::exists("staged/new.data.decomp"), !test.newPlain);
        EXPECT_FALSE(std::filesystem::exists("staged/new.data.part"));

        // Offsets add up from the 72-byte header: 72 + 200 = 272, + 64 = 336, + 303 = 639. The
        // empty last entry starts where the patched one ends.
        EXPECT_TRUE(LogHas(0, "_MakeRepositoryPatch(): 1/4 (1) offset 272 size 64"));
        EXPECT_TRUE(LogHas(0, "_MakeRepositoryPatch(): 2/4 (2) offset 336 size -"));
        EXPECT_TRUE(LogHas(0, "_MakeRepositoryPatch(): 3/4 (1) offset 639 size 0"));
        // Stage 2 reports progress per entry, here 0 to 3 of 4, in percent. Stages 1 and 3 appear
        // just when the old file has to be unpacked or the new one packed.
        for (const char* percent : {"progress 2 0", "progress 2 25", "progress 2 50", "progress 2 75"})
            EXPECT_NE(std::find(listener.events.begin(), listener.events.end(), percent), listener.events.end());
        EXPECT_EQ(HasStage(listener.events, 1), !test.oldPlain);
        EXPECT_EQ(HasStage(listener.events, 3), !test.newPlain);
        // The work file left by a packed case would otherwise fail the check of the plain case
        // that follows it.
        std::filesystem::remove_all("staged");
    }
}

// A payload of n entries whose pairs are all of a kind that does nothing.
TBytes ManyEntries(uint32_t n)
{
    TBytes payload(8);
    // Flag 8 marks the result as plain. The table offset is 72, directly after the header, because
    // the entries have no data.
    const TBytes header = RepositoryHeader(8, 72, 0, 0);
    payload.insert(payload.end(), header.begin(), header.end());
    AppendWord(payload, n);
    // Room for the 24-byte records, zero-filled by resize; the 12-byte pairs follow them.
    payload.resize(payload.size() + size_t(n) * 24);
    for (uint32_t i = 0; i < n; ++i)
    {
        AppendWord(payload, i);
        AppendWord(payload, 0);
        AppendWord(payload, 9);
    }
    return payload;
}

TEST_F(RepositoryPatchTest, TakesAtMost65535Entries)
{
    WriteStored("old.data", OldRepository(true));
    g_UpdateListener = nullptr;
    ASSERT_EQ(RunPatch(ManyEntries(65535)), 0);
    // Header, entry count and 65535 records, with no entry data and no tail.
    EXPECT_EQ(std::filesystem::file_size("staged/new.data"), 72u + 4u + 24u * 65535u);
    EXPECT_EQ(RunPatch(ManyEntries(65536)), urInvalidUpdateData);
    EXPECT_EQ(LastLogLine(), LogLine(90, "_MakeRepositoryPatch(): error: 65536 entries, at most 65535"));
}

// Overwrites four bytes in place, low byte first. It neither grows the vector nor checks the
// range, so at + 4 must not exceed the size.
void SetWord(TBytes& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST_F(RepositoryPatchTest, RefusesWhatLiesOutsideItsTablesAndData)
{
    const TTestRepository old = OldRepository(true);
    const TBytes oldBytes = WriteRepository(old);
    TTestRepository next;
    // The third entry is 310 bytes, patched from the 300 bytes of old entry 0, so its patch also
    // reaches past the end of the old entry.
    next.entries = {old.entries[1], Filled(64, 9), Filled(310, 3)};
    next.tail = Filled(120, 5);
    const TBytes payload = WriteRepositoryPatch(old, next, {{0, 1}, {1, 0}, {2, 0}});
    // Where pair i's words and the old table's records lie.
    const size_t pairs = 8 + 72 + 4 + 24 * 3;
    // The header and the 300 + 200 + 150 data bytes come first, so the table is at 722. Word k of
    // old record j is at oldTable + 4 + 24j + 4k; word k of pair i is at pairs + 12i + 4k, with
    // pairs = 156.
    const size_t oldTable = 72 + 650;

    // One damage to a valid pair of files, and the log line that must name it. The line is
    // compared whole, so it also fixes which check refuses the input.
    struct TCase
    {
        const char* name;
        std::function<void(TBytes& oldFile, TBytes& patch)> change;
        const char* line;
    };
    // Some values sit right at a limit: a table at 896 of 898 bytes leaves two bytes for a
    // four-byte count, and a size of 0x7FFFFFFF overflows int once the offset 72 is added. For the
    // corrupt entry patch, pair 2's item covers bytes 256 to 605 of the payload, and the cut at
    // 496 falls inside it.
    const TCase cases[] = {
        {"old index past the table", [&](TBytes&, TBytes& p) { SetWord(p, pairs + 4, 3); },
         "_MakeRepositoryPatch(): error: pair 0 names old entry 3 of 3"},
        {"negative old index", [&](TBytes&, TBytes& p) { SetWord(p, pairs + 24 + 4, 0xFFFFFFFF); },
         "_MakeRepositoryPatch(): error: pair 2 names old entry -1 of 3"},
        {"new index past the table", [&](TBytes&, TBytes& p) { SetWord(p, pairs, 3); },
         "_MakeRepositoryPatch(): error: pair 0 names new entry 3 of 3"},
        {"old entry outside the old data", [&](TBytes& o, TBytes&) { SetWord(o, oldTable + 4 + 24 + 8, 99999); },
         "_MakeRepositoryPatch(): error: pair 0 copies 200 bytes at 99999 of 898"},
        {"patched entry outside the old data", [&](TBytes& o, TBytes&) { SetWord(o, oldTable + 4 + 12, 0x7FFFFFFF); },
         "_MakeRepositoryPatch(): error: pair 2 patches 2147483647 bytes at 72 of 898"},
        {"new bytes past the payload", [&](TBytes&, TBytes& p) { SetWord(p, pairs + 12 + 4, 1000000); },
         "_MakeRepositoryPatch(): error: pair 1 takes 1000000 new bytes past the payload's end"},
        {"negative new bytes", [&](TBytes&, TBytes& p) { SetWord(p, pairs + 12 + 4, 0xFFFFFFFB); },
         "_MakeRepositoryPatch(): error: pair 1 takes -5 new bytes past the payload's end"},
        {"corrupt entry patch", [&](TBytes&, TBytes& p) { p.resize(pairs + 36 + 200 + 64 + 40); },
         "_MakeRepositoryPatch(): error: corrupt binary patch of an entry"},
        {"corrupt tail patch", [&](TBytes&, TBytes& p) { p.resize(p.size() - 1); },
         "_MakeRepositoryPatch(): error: corrupt binary patch of the tail block"},
        {"old tail outside the old data", [&](TBytes& o, TBytes&) { SetWord(o, 28, 898); },
         "_MakeRepositoryPatch(): error: the old tail block (100 bytes at 898) lies outside the old repository"},
        {"old table outside the old data", [&](TBytes& o, TBytes&) { SetWord(o, 20, 896); },
         "_MakeRepositoryPatch(): error: 'old.data': the resource table lies outside the old repository"},
        {"hostile old entry count", [&](TBytes& o, TBytes&) { SetWord(o, oldTable, 0x7FFFFFFF); },
         "_MakeRepositoryPatch(): error: 'old.data': the resource table lies outside the old repository"},
        {"old signature", [&](TBytes& o, TBytes&) { o[7] = 'x'; },
         "TRepositoryHeader::isValid(): error: 'old.data' header error: incorrect signiture"},
        {"old version", [&](TBytes& o, TBytes&) { SetWord(o, 8, 1001); },
         "TRepositoryHeader::isValid(): error: 'old.data' header error: incorrect version (version 1002 expected)"},
        {"old file too short", [&](TBytes& o, TBytes&) { o.resize(40); },
         "_MakeRepositoryPatch(): error: 'old.data': 40 bytes hold no repository header"},
        {"damaged packed old file", [&](TBytes& o, TBytes&) { o = PackInda(o); o.resize(o.size() - 9); },
         "_MakeRepositoryPatch(): error: 'old.data': unable to unpack the old repository"},
        {"new signature", [&](TBytes&, TBytes& p) { p[8] = 'Q'; },
         "_MakeRepositoryPatch(): error: the new header is not a repository header"},
        {"payload without a header", [&](TBytes&, TBytes& p) { p.resize(50); },
         "_MakeRepositoryPatch(): error: the payload ends before the new header"},
        {"more entries than the payload holds", [&](TBytes&, TBytes& p) { SetWord(p, 80, 1000); },
         "_MakeRepositoryPatch(): error: 1000 entries do not fit the payload"},
    };
    for (const TCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Fresh copies keep one case's damage out of the next, so each log line has a single
        // cause.
        TBytes oldFile = oldBytes;
        TBytes patch = payload;
        test.change(oldFile, patch);
        WriteBytes("old.data", oldFile);
        EXPECT_EQ(RunPatch(patch), urInvalidUpdateData);
        EXPECT_EQ(LastLogLine(), LogLine(90, test.line));
        // A refused patch must not leave a file under the final name.
        EXPECT_FALSE(std::filesystem::exists("staged/new.data"));
    }

    // Puts the undamaged old file back, so the output path is the only thing wrong. The work file
    // can't be created because its parent is a regular file; the message shows that a plain result
    // goes through a work file too.
    WriteBytes("old.data", oldBytes);
    WriteBytes("file", TextBytes("a file where a folder should be"));
    EXPECT_EQ(RunPatch(payload, "file/new.data"), urInvalidUpdateData);
    EXPECT_EQ(LastLogLine(), LogLine(90, "_MakeRepositoryPatch(): error: 'file/new.data.decomp': unable to create "
                                         "the work file"));
    std::filesystem::remove("old.data");
    EXPECT_EQ(RunPatch(payload), urInvalidUpdateData);
    EXPECT_EQ(LastLogLine(), LogLine(90, "_MakeRepositoryPatch(): error: 'old.data': old repository file not found"));
}

// Damaged copies of a valid patch and old repository are applied or
// refused, never read outside their bytes.
TEST_F(RepositoryPatchTest, DamagedPatchesAreAppliedOrRefused)
{
    const TTestRepository old = OldRepository(true);
    TTestRepository next;
    next.entries = {old.entries[2], Filled(40, 9), Filled(310, 3)};
    next.tail = Filled(120, 5);
    const TBytes payload = WriteRepositoryPatch(old, next, {{0, 2}, {1, 0}, {2, 0}});
    const TBytes oldBytes = WriteRepository(old);
    g_UpdateListener = nullptr;
    // A fixed seed gives the same damage on every run, so a failing round can be repeated.
    uint32_t random = 11;
    auto nextRandom = [&random] {
        random = random * 1664525u + 1013904223u;
        // Drops the low 8 bits, which repeat after short periods in a generator that works modulo
        // a power of two.
        return random >> 8;
    };
    for (int round = 0; round < 300; ++round)
    {
        TBytes patch = payload;
        TBytes oldFile = oldBytes;
        // Odd rounds damage the payload, even rounds the old file, 150 of each.
        TBytes& damaged = round % 2 ? patch : oldFile;
        // Writes one to three random bytes. A write may hit the same place twice or store the
        // value already there, so some rounds may stay valid.
        for (int flips = 1 + nextRandom() % 3; flips > 0; --flips)
            damaged[nextRandom() % damaged.size()] = static_cast<uint8_t>(nextRandom());
        WriteBytes("old.data", oldFile);
        const int result = RunPatch(patch);
        // Either outcome is accepted, since damage to plain data bytes can go unnoticed; the
        // content of the new file is not compared.
        ASSERT_TRUE(result == 0 || result == urInvalidUpdateData) << round;
    }
}

// A fresh header is not yet valid: isValid gives 0 for the signature "quebuild" and 1 once
// "quellary" takes its place, with the version left as constructed.
TEST_F(RepositoryPatchTest, FreshHeadersCarryTheBuildSignature)
{
    TRepositoryHeader header;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.bytes), 8), "quebuild");
    EXPECT_EQ(header.Version(), 1002);
    EXPECT_EQ(TRepositoryHeader::isValid(&header, nullptr), 0);
    memcpy(header.bytes, "quellary", 8);
    EXPECT_EQ(TRepositoryHeader::isValid(&header, nullptr), 1);
}

} // namespace
