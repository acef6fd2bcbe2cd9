/*
 * Checks the packing of a file into a 16-byte header followed by a zlib stream, and the reading of
 * both packed and raw files. Most tests write a file, run the packer or the reader on it and
 * compare the bytes, with Python's zlib and a direct call to inflate as independent judges of the
 * stream. Others feed in damaged files and streams that give or take too few bytes. The file
 * system lock and the progress hook are globals, so the tests that set them put them back to null
 * at the end.
 */
#include "core/stream/CompressedFile.h"

#include "TemporaryFolder.h"
#include "FatalMatcher.h"
#include "core/system/NameManagerFixture.h"
#include "core/system/TFileSystemLock.h"
#include "core/system/TrackedMemory.h"
#include "core/stream/TMemoryStream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Compressible bytes: runs of a few values, varied by a small generator.
std::vector<uint8_t> SampleData(size_t size)
{
    std::vector<uint8_t> data(size);
    // The fixed start makes the data repeatable: a later call with the same size gives the same
    // bytes, and tests use that to get the expected contents again.
    uint32_t state = 12345;
    for (size_t i = 0; i < size; ++i)
    {
        // The state moves on once every 16 bytes, so the data consists of runs of 16 equal bytes
        // with values from 0 to 15. The multiplication wraps modulo 2^32, as unsigned arithmetic
        // does.
        if (i % 16 == 0)
            state = state * 1664525u + 1013904223u;
        data[i] = static_cast<uint8_t>((state >> 24) & 0x0F);
    }
    return data;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    const std::string text = ReadWholeFile(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> Contents(const DArray<uint8_t, 0>& array)
{
    return array.Count() > 0 ? std::vector<uint8_t>(array.Data(), array.Data() + array.Count())
                             : std::vector<uint8_t>();
}

// Runs a short Python script and returns what it prints.
std::string RunPython(const std::string& script)
{
    std::string output;
    // The shell receives the script between single quotes, so a script must use double quotes
    // only. Error output is merged in, so a Python failure shows up in the text that the test
    // compares.
    FILE* pipe = popen(("python3 -c '" + script + "' 2>&1").c_str(), "r");
    if (!pipe)
        return "python3 did not start";
    char buffer[256];
    // A line longer than 255 characters arrives in several pieces, which are simply joined.
    while (fgets(buffer, sizeof(buffer), pipe))
        output += buffer;
    pclose(pipe);
    return output;
}

// File streams name their files through the name manager.
class CompressedFileTest : public NameManagerTest
{
protected:
    // GoogleTest builds the fixture anew for each test, so no two tests share this object.
    TemporaryFolder folder;
};

TEST_F(CompressedFileTest, PackedFilesReadBackWhateverTheirSize)
{
    // Packing works in chunks of 1000000 bytes: these sizes are nothing, one byte, one byte short
    // of a chunk, exactly one chunk, and two and a half chunks.
    for (size_t size : {size_t(0), size_t(1), size_t(999999), size_t(1000000), size_t(2500000)})
    {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> data = SampleData(size);
        WriteFile("source.bin", data);
        ASSERT_EQ(__CompressFile("source.bin", "packed.inda"), CompressDone);

        const std::vector<uint8_t> packed = ReadFile("packed.inda");
        ASSERT_GE(packed.size(), 16u);
        // The size is stored with its low byte first: 2500000 is 0x2625A0, so bytes 4 to 7 are A0
        // 25 26 00.
        const uint8_t header[16] = {'I', 'N', 'D', 'A', uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16),
                                    uint8_t(size >> 24), 1, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(std::vector<uint8_t>(packed.begin(), packed.begin() + 16), std::vector<uint8_t>(header, header + 16));
        // For the sizes 0 and 1 the header alone is larger than the data, so no saving can be
        // asked of them.
        if (size > 1000)
        {
            EXPECT_LT(packed.size(), size / 2);
        }

        DArray<uint8_t, 0> read;
        float progress = 0.0f;
        ASSERT_EQ(__ReadFileOverlapped("packed.inda", &read, &progress), ReadDone);
        EXPECT_EQ(read.Count(), static_cast<int>(size));
        // The array must have room for exactly the unpacked size, with nothing spare left from
        // growing.
        EXPECT_EQ(read.Capacity(), static_cast<int>(size));
        EXPECT_TRUE(Contents(read) == data);
        EXPECT_EQ(progress, 1.0f);
    }
}

TEST_F(CompressedFileTest, AnEmptyFilePacksIntoTheHeaderAndAnEmptyStream)
{
    WriteFile("empty.bin", {});
    ASSERT_EQ(__CompressFile("empty.bin", "empty.inda"), CompressDone);
    const std::vector<uint8_t> packed = ReadFile("empty.inda");
    std::vector<uint8_t> stream(packed.begin() + 16, packed.end());
    // One byte of room lets a stream that wrongly held data show it through outSize.
    uint8_t out[1];
    uLongf outSize = sizeof(out);
    EXPECT_EQ(uncompress(out, &outSize, stream.data(), stream.size()), Z_OK);
    EXPECT_EQ(outSize, 0u);
}

TEST_F(CompressedFileTest, PythonsZlibReadsThePackedFiles)
{
    // This size takes two chunks, so Python getting all of it back shows that the chunks form one
    // continuous zlib stream.
    const std::vector<uint8_t> data = SampleData(1300000);
    WriteFile("source.bin", data);
    ASSERT_EQ(__CompressFile("source.bin", "packed.inda"), CompressDone);
    const std::string output = RunPython(
        "import zlib\n"
        "d = open(\"packed.inda\", \"rb\").read()\n"
        "size = int.from_bytes(d[4:8], \"little\")\n"
        "u = zlib.decompress(d[16:])\n"
        "print(d[:4].decode(), d[8], size, len(u), u == open(\"source.bin\", \"rb\").read())\n");
    EXPECT_EQ(output, "INDA 1 1300000 1300000 True\n");
}

TEST_F(CompressedFileTest, FilesPackedByPythonReadBack)
{
    const std::string output = RunPython(
        "import zlib\n"
        "u = bytes(range(256)) * 5000\n"
        "h = b\"INDA\" + len(u).to_bytes(4, \"little\") + bytes([1, 0, 0, 0]) + bytes(4)\n"
        "open(\"python.inda\", \"wb\").write(h + zlib.compress(u, 9))\n"
        "print(\"written\")\n");
    ASSERT_EQ(output, "written\n");
    DArray<uint8_t, 0> read;
    ASSERT_EQ(__ReadFileOverlapped("python.inda", &read), ReadDone);
    ASSERT_EQ(read.Count(), 256 * 5000);
    // The step of 997 shares no factor with 256, so the samples fall on changing byte values
    // instead of the same few.
    for (int i = 0; i < read.Count(); i += 997)
        ASSERT_EQ(read[i], i % 256);
}

TEST_F(CompressedFileTest, RawFilesReadUnchanged)
{
    for (size_t size : {size_t(0), size_t(3), size_t(100), size_t(1500000)})
    {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> data = SampleData(size);
        WriteFile("raw.bin", data);
        DArray<uint8_t, 0> read;
        ASSERT_EQ(__ReadFileOverlapped("raw.bin", &read), ReadDone);
        EXPECT_TRUE(Contents(read) == data);
    }
}

TEST_F(CompressedFileTest, DamagedFilesAreInconsistentAndLeaveNothing)
{
    const std::vector<uint8_t> data = SampleData(2200000);
    WriteFile("source.bin", data);
    ASSERT_EQ(__CompressFile("source.bin", "packed.inda"), CompressDone);
    const std::vector<uint8_t> packed = ReadFile("packed.inda");

    struct TCase
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<TCase> cases;
    // The cuts leave the header alone, the header with four bytes of stream, half of the file, and
    // everything but the last byte of the checksum.
    for (size_t size : {size_t(16), size_t(20), packed.size() / 2, packed.size() - 1})
        cases.push_back({"cut short", std::vector<uint8_t>(packed.begin(), packed.begin() + size)});
    cases.push_back({"bytes after the stream", packed});
    cases.back().bytes.push_back(0);
    cases.push_back({"damaged stream", packed});
    cases.back().bytes[packed.size() / 3] ^= 0xFF;
    cases.push_back({"smaller size announced", packed});
    // 2200000 is 0x2191C0, so the low byte C0 can go down or up by one without a carry: the header
    // then announces 2199999 or 2200001 bytes.
    cases.back().bytes[4] -= 1;
    cases.push_back({"larger size announced", packed});
    cases.back().bytes[4] += 1;
    cases.push_back({"absurd size announced", std::vector<uint8_t>(packed.begin(), packed.begin() + 40)});
    // Byte 7 is the highest byte of the size, which now claims over two billion bytes for a file
    // of 40. With 0x7F there it is still positive as a signed 32-bit number.
    cases.back().bytes[7] = 0x7F;

    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteFile("bad.inda", c.bytes);
        DArray<uint8_t, 0> read;
        EXPECT_EQ(__ReadFileOverlapped("bad.inda", &read), ReadInconsistent);
        // Some of this damage shows only near the end of the stream, yet bytes unpacked before
        // that must not remain in the array.
        EXPECT_EQ(read.Count(), 0);
    }
}

TEST_F(CompressedFileTest, MissingFilesAreReported)
{
    DArray<uint8_t, 0> read;
    EXPECT_EQ(__ReadFileOverlapped("missing.inda", &read), ReadNotOpened);
    EXPECT_EQ(__CompressFile("missing.bin", "packed.inda"), CompressSourceNotOpened);
    // With the source in place, the missing folder is the only thing left that can fail.
    WriteFile("source.bin", SampleData(10));
    EXPECT_EQ(__CompressFile("source.bin", "no/such/folder/packed.inda"), CompressDestinationNotOpened);
}

TEST_F(CompressedFileTest, AFailedPackingLeavesTheOldDestinationAsItWas)
{
    WriteFile("source.bin", SampleData(300000));
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    WriteFile("packed.inda", old);
    // The temporary file the packed bytes go through cannot be made.
    ASSERT_EQ(mkdir("packed.inda.tmp", 0755), 0);
    // A folder now occupies the temporary name, so it cannot be opened as a file. The failure must
    // come before the old destination is touched.
    EXPECT_EQ(__CompressFile("source.bin", "packed.inda"), CompressDestinationNotOpened);
    EXPECT_EQ(ReadFile("packed.inda"), old);

    // Once it can, the packing replaces the old file whole.
    ASSERT_EQ(rmdir("packed.inda.tmp"), 0);
    ASSERT_EQ(__CompressFile("source.bin", "packed.inda"), CompressDone);
    DArray<uint8_t, 0> read;
    ASSERT_EQ(__ReadFileOverlapped("packed.inda", &read), ReadDone);
    EXPECT_TRUE(Contents(read) == SampleData(300000));
    // The temporary name must be gone after a successful packing.
    EXPECT_NE(access("packed.inda.tmp", F_OK), 0);
}

TEST_F(CompressedFileTest, PackingWhileTheFileSystemIsLockedIsFatalButReadingIsNot)
{
    WriteFile("source.bin", SampleData(10));
    // While this pointer is set, packing ends in a fatal error when it opens a file, but reading
    // still works.
    g_FileSystemLock = TrackedNew<TFileSystemLock>();
    DArray<uint8_t, 0> read;
    EXPECT_EQ(__ReadFileOverlapped("source.bin", &read), ReadDone);
    EXPECT_FATAL(__CompressFile("source.bin", "packed.inda"), "TFileStream::Open", "file system is locked");
    TrackedDelete(g_FileSystemLock);
    // The pointer is global and would otherwise still point at the deleted lock when later tests
    // run.
    g_FileSystemLock = nullptr;
}

// A destination that stops taking bytes after a limit.
class TLimitedStream : public TMemoryStream
{
public:
    explicit TLimitedStream(int limit) : limit(limit) {}
    int Write(const void* data, int size) override
    {
        // A write that would pass the limit is refused whole and reports 0 bytes; nothing is
        // written in part.
        return GetPosition() + size > limit ? 0 : TMemoryStream::Write(data, size);
    }
    int limit;
};

TEST_F(CompressedFileTest, FailedWritesAndReadsFailThePacking)
{
    std::vector<uint8_t> data = SampleData(300000);
    TMemoryStream source;
    source.Open(data.data(), static_cast<int>(data.size()));
    // Eight bytes cannot hold the 16-byte header, so the very first part fails. The limit of 100
    // further down lets the header through and fails on the compressed data.
    TLimitedStream tooSmallForTheHeader(8);
    EXPECT_EQ(__CompressStream(&source, &tooSmallForTheHeader), CompressFailed);
    // The source goes back to its start, so the second packing does not depend on how far the
    // first one read.
    source.Seek(0, StreamOriginStart);
    TLimitedStream tooSmallForTheData(100);
    EXPECT_EQ(__CompressStream(&source, &tooSmallForTheData), CompressFailed);

    // A source that claims more bytes than it gives.
    class TShortSource : public TMemoryStream
    {
    public:
        // The source claims 1010 bytes but holds 1000, so the packer runs out of input before it
        // reaches the announced size. It must fail then, since the header would promise bytes that
        // the stream lacks.
        int GetSize() override { return TMemoryStream::GetSize() + 10; }
    } shortSource;
    shortSource.Write(data.data(), 1000);
    // Writing left the position at the end, where there would be nothing to read.
    shortSource.Seek(0, StreamOriginStart);
    TMemoryStream destination;
    EXPECT_EQ(__CompressStream(&shortSource, &destination), CompressFailed);
}

TEST_F(CompressedFileTest, OneCallHelpersRoundTrip)
{
    const std::vector<uint8_t> data = SampleData(50000);
    std::vector<uint8_t> packed(60000);
    // The size goes in as the room available and comes back as the number of bytes produced.
    int packedSize = static_cast<int>(packed.size());
    ASSERT_EQ(__Compress(data.data(), static_cast<int>(data.size()), packed.data(), &packedSize), Z_STREAM_END);
    EXPECT_LT(packedSize, 25000);

    std::vector<uint8_t> unpacked(data.size());
    int unpackedSize = static_cast<int>(unpacked.size());
    ASSERT_EQ(__Uncompress(packed.data(), packedSize, unpacked.data(), &unpackedSize), Z_STREAM_END);
    EXPECT_EQ(unpackedSize, static_cast<int>(data.size()));
    EXPECT_TRUE(unpacked == data);

    // Too little room is not complete.
    int smallSize = 100;
    EXPECT_NE(__Uncompress(packed.data(), packedSize, unpacked.data(), &smallSize), Z_STREAM_END);
    // The room is filled to the last byte and reported as such, so only the result code tells that
    // the data is incomplete.
    EXPECT_EQ(smallSize, 100);
}

// zlib's own incremental inflate over the whole input, as the reference.
int ReferenceInflate(const std::vector<uint8_t>& packed, std::vector<uint8_t>* unpacked, int* size)
{
    // Zeroed allocator fields make zlib use its own default allocation.
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
        return Z_MEM_ERROR;
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = unpacked->data();
    stream.avail_out = static_cast<uInt>(*size);
    // Z_FINISH asks for the whole stream in one call. Z_STREAM_END means that it was completed and
    // its checksum matched; running out of input or room gives another code.
    const int result = inflate(&stream, Z_FINISH);
    *size = static_cast<int>(stream.total_out);
    inflateEnd(&stream);
    return result;
}

TEST_F(CompressedFileTest, OneCallInflateAnswersAsZlibForSoundAndDamagedStreams)
{
    const std::vector<uint8_t> data = SampleData(70000);
    std::vector<uint8_t> packed(80000);
    int packedSize = static_cast<int>(packed.size());
    ASSERT_EQ(__Compress(data.data(), static_cast<int>(data.size()), packed.data(), &packedSize), Z_STREAM_END);
    packed.resize(static_cast<size_t>(packedSize));

    // The first three streams are whole, cut in half and missing the last byte. The other three
    // start as full copies and are altered below.
    std::vector<std::vector<uint8_t>> streams = {packed, {packed.begin(), packed.begin() + packedSize / 2},
                                                 {packed.begin(), packed.end() - 1}, packed, packed, packed};
    streams[3].push_back(7);                 // bytes after the stream
    streams[4][packedSize / 3] ^= 0xFF;      // damaged data
    // The last four bytes of a zlib stream are its checksum, so here all the data unpacks and only
    // the final check fails.
    streams[5][packedSize - 2] ^= 0x01;      // damaged checksum
    for (size_t i = 0; i < streams.size(); ++i)
    {
        // With a room of 1000 the output can be full before the damage is reached. The right
        // answer therefore depends on both the stream and the room, and is taken from zlib itself.
        for (int room : {static_cast<int>(data.size()), 1000})
        {
            SCOPED_TRACE(testing::Message() << "stream " << i << ", room " << room);
            std::vector<uint8_t> expected(data.size(), 0xAA);
            std::vector<uint8_t> actual(data.size(), 0xAA);
            int expectedSize = room;
            int actualSize = room;
            const int expectedResult = ReferenceInflate(streams[i], &expected, &expectedSize);
            EXPECT_EQ(__Uncompress(streams[i].data(), static_cast<int>(streams[i].size()), actual.data(), &actualSize),
                      expectedResult);
            // This stops the test on a mismatch, because the size sets the range compared next.
            ASSERT_EQ(actualSize, expectedSize);
            // The bytes produced; the room beyond them holds no result.
            EXPECT_TRUE(std::equal(actual.begin(), actual.begin() + actualSize, expected.begin()));
        }
    }
}

TEST_F(CompressedFileTest, FilesPackedWithASmallWindowReadBack)
{
    const std::string output = RunPython(
        "import zlib\n"
        "u = bytes(range(200)) * 3000 + bytes(i * 7 % 251 for i in range(70000))\n"
        "c = zlib.compressobj(6, zlib.DEFLATED, 9)\n"
        "z = c.compress(u) + c.flush()\n"
        "h = b\"INDA\" + len(u).to_bytes(4, \"little\") + bytes([1, 0, 0, 0]) + bytes(4)\n"
        "open(\"small.inda\", \"wb\").write(h + z)\n"
        "print(z[0] >> 4)\n");
    // The upper half of the first zlib byte is the base-two logarithm of the window size less 8. A
    // window of 2^9 = 512 bytes gives 1, which proves that Python really used the small window.
    ASSERT_EQ(output, "1\n");
    DArray<uint8_t, 0> read;
    ASSERT_EQ(__ReadFileOverlapped("small.inda", &read), ReadDone);
    ASSERT_EQ(read.Count(), 200 * 3000 + 70000);
    for (int i = 0; i < 200 * 3000; i += 997)
        ASSERT_EQ(read[i], i % 200);
    // The second part starts at offset 600000 and follows another pattern, so both the end of the
    // file and the change between patterns are covered.
    for (int i = 0; i < 70000; i += 991)
        ASSERT_EQ(read[200 * 3000 + i], i * 7 % 251);
}


// The hook is set to a plain function, which cannot carry a destination of its own, so the calls
// are collected in a global.
std::vector<std::pair<int, float>> g_ProgressCalls;

void RecordProgress(int phase, float fraction)
{
    g_ProgressCalls.emplace_back(phase, fraction);
}

TEST_F(CompressedFileTest, TheProgressHookSeesEachChunkOfPackingAndReading)
{
    WriteFile("source.bin", SampleData(2500000));
    g_FileProgressHook = RecordProgress;
    g_ProgressCalls.clear();
    ASSERT_EQ(__CompressFile("source.bin", "packed.inda"), CompressDone);
    // Phase 0 opens the packing, phase 1 follows each chunk and phase 2 closes it. Chunks of
    // 1000000 out of 2500000 bytes give 0.4, 0.8 and, for the shorter last one, 1.
    const std::vector<std::pair<int, float>> packing = {{0, 0.0f}, {1, 0.4f}, {1, 0.8f}, {1, 1.0f}, {2, 1.0f}};
    EXPECT_EQ(g_ProgressCalls, packing);

    g_ProgressCalls.clear();
    DArray<uint8_t, 0> read;
    ASSERT_EQ(__ReadFileOverlapped("packed.inda", &read), ReadDone);
    g_FileProgressHook = nullptr;
    // The number of calls while reading is left open; only the first and the last two are fixed.
    // Three entries are needed for those to be separate calls.
    ASSERT_GE(g_ProgressCalls.size(), 3u);
    EXPECT_EQ(g_ProgressCalls.front(), std::make_pair(0, 0.0f));
    EXPECT_EQ(g_ProgressCalls[g_ProgressCalls.size() - 2], std::make_pair(1, 1.0f));
    EXPECT_EQ(g_ProgressCalls.back(), std::make_pair(2, 1.0f));
}

} // namespace
