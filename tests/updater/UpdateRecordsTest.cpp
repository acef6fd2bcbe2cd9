/*
 * Tests that the update's binary records read their fields from the right words and refuse input
 * that ends early. Words and AppendString build the bytes, StreamOf rewinds them, and each
 * record's Read consumes them. The values within a record differ, so swapped or shifted fields
 * show up.
 */
#include "updater/UpdateRecords.h"

#include "UpdateDataWriter.h"
#include "UpdaterFixture.h"
#include "core/stream/TMemoryStream.h"

namespace {

using UpdateRecordsTest = UpdaterTest;

TBytes Words(std::initializer_list<uint32_t> words)
{
    TBytes bytes;
    for (uint32_t word : words)
        AppendWord(bytes, word);
    return bytes;
}

TEST_F(UpdateRecordsTest, ReadsRecordsFieldByField)
{
    TMemoryStream stream;
    TActionData action;
    ASSERT_TRUE(action.Read(StreamOf(stream, Words({2, 0xA, 0xB, 100, 200, 0xC0FFEE, 0xD}))));
    EXPECT_EQ(action.kind, 2);
    EXPECT_EQ(action.acceptedSize1, 100);
    EXPECT_EQ(action.acceptedSize2, 200);
    EXPECT_EQ(action.checksum, 0xC0FFEEu);
    // The position must end exactly behind the record, 7 words or 28 bytes on, because the next
    // record is read from there.
    EXPECT_EQ(stream.GetPosition(), TActionData::Size);

    TMemoryStream pairStream;
    TUpdatePair pair;
    ASSERT_TRUE(pair.Read(StreamOf(pairStream, Words({3, 4096, 1}))));
    EXPECT_EQ(pair.newIndex, 3);
    EXPECT_EQ(pair.oldIndexOrCount, 4096);
    EXPECT_EQ(pair.kind, 1);
    EXPECT_EQ(pairStream.GetPosition(), TUpdatePair::Size);

    TMemoryStream entryStream;
    TResourceUpdateData entry;
    // The offset comes from the third word and the byte size from the fourth.
    ASSERT_TRUE(entry.Read(StreamOf(entryStream, Words({1, 2, 0x48, 777, 5, 6}))));
    EXPECT_EQ(entry.Offset(), 0x48u);
    EXPECT_EQ(entry.ByteSize(), 777u);
    EXPECT_EQ(entryStream.GetPosition(), TResourceUpdateData::Size);

    TMemoryStream versionStream;
    // A version has no fixed size: two words for kind and download size, then the name and the
    // description as length-prefixed strings.
    TBytes versionBytes = Words({2, 123456});
    AppendString(versionBytes, "1.2");
    AppendString(versionBytes, "Better trees");
    TUpdateVersion version;
    ASSERT_TRUE(version.Read(StreamOf(versionStream, versionBytes)));
    EXPECT_EQ(version.name, TName("1.2"));
    EXPECT_EQ(version.kind, 2);
    EXPECT_EQ(version.downloadSize, 123456u);
    EXPECT_STREQ(version.description.Text(), "Better trees");

    TMemoryStream written;
    version.Write(&written);
    // Writing must give back the bytes that were read, so Read and Write have to change together.
    EXPECT_EQ(TBytes(written.GetBuffer(0), written.GetBuffer(0) + written.GetSize()), versionBytes);
}

TEST_F(UpdateRecordsTest, AShortRecordDoesNotRead)
{
    TMemoryStream stream;
    TActionData action;
    // One byte short of the 28 a record takes.
    EXPECT_FALSE(action.Read(StreamOf(stream, TBytes(27, 0))));
    TMemoryStream versionStream;
    TUpdateVersion version;
    // The last word is stored as 03 00 FF 00: a name length of 3 with only two bytes behind it.
    EXPECT_FALSE(version.Read(StreamOf(versionStream, Words({1, 2, 0x00FF0003}))));
}

} // namespace
