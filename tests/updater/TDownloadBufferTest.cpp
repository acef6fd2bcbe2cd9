/*
 * Checks the file that holds a partly downloaded update: a 36-byte header and then the payload, so
 * payload offset n lies at file offset 36 + n. Open() either takes up the header it finds or
 * writes a fresh one, WriteAt() stores a chunk and updates the header both in memory and on disk,
 * and CopyTo() hands out the payload. The tests compare whole files byte by byte, and the header's
 * state decides whether a download counts as complete. A test asks Buffer() for a new object each
 * time it opens the file.
 */
#include "updater/TDownloadBuffer.h"

#include "UpdateDataWriter.h"
#include "UpdaterFixture.h"
#include "core/stream/TMemoryStream.h"
#include "core/system/NameHash.h"
#include "updater/TUpdateResult.h"

#include <cstring>

namespace {

class TDownloadBufferTest : public UpdaterTest
{
protected:
    void TearDown() override
    {
        // The buffer may still hold its file open, so it goes before the base class undoes the
        // test's surroundings.
        buffer.reset();
        UpdaterTest::TearDown();
    }

    TDownloadBuffer& Buffer()
    {
        // Replaces the previous buffer, which is destroyed here. A reference from an earlier call
        // must not be used after this.
        buffer = std::make_unique<TDownloadBuffer>();
        return *buffer;
    }

    std::unique_ptr<TDownloadBuffer> buffer;
};

TBytes HeaderBytes(const TDownloadHeader& header)
{
    TBytes bytes(TDownloadHeader::Size);
    header.ToBytes(bytes.data());
    return bytes;
}

constexpr const char* Path = ".autoupdate/download/timberfall-1.0-1.1.qpatch";

TEST_F(TDownloadBufferTest, FormatsItsPath)
{
    char path[512];
    TDownloadBuffer::FormatPath(path, "timberfall", "1.0", "1.1");
    EXPECT_STREQ(path, Path);
}

TEST_F(TDownloadBufferTest, AFreshHeaderIsWrittenByteExact)
{
    TDownloadBuffer& download = Buffer();
    ASSERT_EQ(download.Open(Path, TName("1.1")), 0);
    // Four bytes of magic and eight words make the 36 bytes. In a fresh header only the fourth
    // word, the target version's hash, is set.
    TBytes expected = TextBytes("QPCH");
    for (uint32_t word : {0u, 0u, 0u, TName("1.1").Value(), 0u, 0u, 0u, 0u})
        AppendWord(expected, word);
    EXPECT_EQ(ReadBytes(Path), expected);
    EXPECT_TRUE(download.IsFileOpen());
}

TEST_F(TDownloadBufferTest, AResumedDownloadKeepsItsHeader)
{
    // The stored header wins over the arguments of Open(): version 2.0 is asked for below, but 1.1
    // stays. The file has to hold the 10 payload bytes that receivedEnd speaks of.
    TDownloadHeader stored;
    stored.state = DownloadStateReceiving;
    stored.project = TName("timberfall");
    stored.targetVersion = TName("1.1");
    stored.total = 100;
    stored.receivedEnd = 10;
    stored.checksum = 0x12345678;
    TBytes file = HeaderBytes(stored);
    file.resize(file.size() + 10, 0x55);
    WriteBytes(Path, file);

    TDownloadBuffer& download = Buffer();
    ASSERT_EQ(download.Open(Path, TName("2.0")), 0);
    EXPECT_EQ(download.header.receivedEnd, 10u);
    EXPECT_EQ(download.header.checksum, 0x12345678u);
    EXPECT_EQ(download.header.targetVersion, TName("1.1"));
    EXPECT_EQ(ReadBytes(Path), file);
}

TEST_F(TDownloadBufferTest, AShortOrForeignFileStartsAfresh)
{
    // 20 bytes are too few for a header, while 40 are enough but do not start with the magic. In
    // both cases nothing of the old content may stay behind the new header.
    for (const TBytes& found : {TBytes(20, 'Q'), TBytes(40, 'x')})
    {
        WriteBytes(Path, found);
        TDownloadBuffer& download = Buffer();
        ASSERT_EQ(download.Open(Path, TName("1.1")), 0);
        EXPECT_EQ(download.header.state, DownloadStateMade);
        TDownloadHeader fresh;
        fresh.targetVersion = TName("1.1");
        EXPECT_EQ(ReadBytes(Path), HeaderBytes(fresh));
    }
}

TEST_F(TDownloadBufferTest, ATooLongPathIsRefused)
{
    // The folder part has 21 characters, so 235 more make 256. The refusal must come before any
    // folder is created, as the last check shows.
    const std::string path = ".autoupdate/download/" + std::string(235, 'p');
    ASSERT_EQ(path.size(), 256u);
    EXPECT_EQ(Buffer().Open(path.c_str(), TName("1.1")), urUpdateToCreateFile);
    EXPECT_TRUE(LogHas(90, "TDownloadBuffer::Open(): error: download path too long '" + path + "'"));
    EXPECT_FALSE(std::filesystem::exists(".autoupdate"));
}

TEST_F(TDownloadBufferTest, CompletionSetsTheState)
{
    struct TCase
    {
        const char* name;
        int32_t state;
        const char* target;
        int chunk;
        int32_t expected;
    };
    // The total is 8 in each case. Only a download that was receiving, has a target version and
    // ends exactly at the total becomes DownloadStateComplete. Any other way of reaching the total
    // gives DownloadStateCompleteOther, and 7 of 8 bytes change nothing.
    const TCase cases[] = {
        {"exactly at the total", DownloadStateReceiving, "1.1", 8, DownloadStateComplete},
        {"past the total", DownloadStateReceiving, "1.1", 10, DownloadStateCompleteOther},
        {"not receiving", DownloadStateMade, "1.1", 8, DownloadStateCompleteOther},
        {"no target version", DownloadStateReceiving, "", 8, DownloadStateCompleteOther},
        {"not yet complete", DownloadStateReceiving, "1.1", 7, DownloadStateReceiving},
    };
    for (const TCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Without this, Open() would resume the file of the case before and keep its header.
        std::filesystem::remove(Path);
        TDownloadBuffer& download = Buffer();
        ASSERT_EQ(download.Open(Path, TName(test.target)), 0);
        // Set after Open(), which starts a new file in DownloadStateMade and with no total.
        download.header.state = test.state;
        download.header.total = 8;
        const TBytes chunk(test.chunk, 0x42);
        EXPECT_EQ(download.WriteAt(0, chunk.data(), test.chunk), test.chunk);
        EXPECT_EQ(download.header.state, test.expected);
        // The file stays open only while more data is expected. Either kind of completion closes
        // it.
        EXPECT_EQ(download.IsFileOpen(), test.expected == DownloadStateReceiving);
        TDownloadHeader written;
        // Reads the header back from disk, to show that the new state was saved before the file
        // was closed. The temporary bytes live until the call returns.
        written.FromBytes(ReadBytes(Path).data());
        EXPECT_EQ(written.state, test.expected);
        EXPECT_EQ(written.receivedEnd, static_cast<uint32_t>(test.chunk));
    }
}

TEST_F(TDownloadBufferTest, ChunksAreStoredAndCopied)
{
    TDownloadBuffer& download = Buffer();
    ASSERT_EQ(download.Open(Path, TName("1.1")), 0);
    download.header.state = DownloadStateReceiving;
    download.header.total = 12;
    download.WriteAt(0, "abcd", 4);
    // A gap: the file grows to the chunk's offset first.
    download.WriteAt(8, "ijkl", 4);
    const TBytes file = ReadBytes(Path);
    ASSERT_EQ(file.size(), 36u + 12u);
    EXPECT_EQ(TBytes(file.begin() + 36, file.begin() + 40), TextBytes("abcd"));
    EXPECT_EQ(TBytes(file.begin() + 44, file.end()), TextBytes("ijkl"));
    // The checksum runs over the chunks in the order they were written. The gap's four filler
    // bytes are not part of it, so the hash covers 8 characters, not 12.
    EXPECT_EQ(download.header.checksum, NameHash("abcdijkl", 8, 0));
    // The second chunk ends at 8 + 4 = 12, which equals the total.
    EXPECT_EQ(download.header.state, DownloadStateComplete);

    TMemoryStream payload;
    // Completion has closed the file, so copying must work without it being open.
    ASSERT_EQ(download.CopyTo(&payload), 0);
    ASSERT_EQ(payload.GetSize(), 12);
    EXPECT_EQ(memcmp(payload.GetBuffer(0), "abcd", 4), 0);
    EXPECT_EQ(memcmp(payload.GetBuffer(8), "ijkl", 4), 0);
}

TEST_F(TDownloadBufferTest, CopyingRefusesAFileShorterThanItsTotal)
{
    // The header is valid and is therefore kept by Open(). It promises 50 bytes where only 10
    // follow, and copying must refuse before it writes anything to the stream.
    TDownloadHeader header;
    header.total = 50;
    TBytes file = HeaderBytes(header);
    file.resize(file.size() + 10);
    WriteBytes(Path, file);
    TDownloadBuffer& download = Buffer();
    ASSERT_EQ(download.Open(Path, TName("1.1")), 0);
    TMemoryStream payload;
    EXPECT_EQ(download.CopyTo(&payload), urInvalidUpdateData);
    EXPECT_EQ(payload.GetSize(), 0);
    EXPECT_TRUE(LogHas(90, std::string("TDownloadBuffer::CopyTo(): error: '") + Path + "' holds 10 of 50 bytes"));
}

} // namespace
