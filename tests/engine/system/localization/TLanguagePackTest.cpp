/*
 * Checks the binary language pack format from both sides: a pack built in memory is written, then
 * read by a small Python script and by TLanguagePack itself, and damaged copies of the same bytes
 * must be refused. The layout is a 48-byte header (magic, version, 32-byte name, entry count, text
 * size), then 8-byte entries of id and offset sorted by id, then a block of zero-terminated UTF-16
 * texts. SetUp fills the pack that the tests start from, and the byte positions patched later hold
 * only for that content.
 */
#include "engine/system/localization/TLanguagePack.h"

#include "engine/system/PythonReader.h"
#include "core/stream/TFileStream.h"
#include "core/stream/TMemoryStream.h"
#include "core/system/LogFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class TLanguagePackTest : public LogTest
{
protected:
    // Texts lie in the block in the order they were added, while entries are sorted by id, so the
    // world text has offset 0 whichever id is smaller. Changing a text here changes the sizes 44
    // and 108 expected below.
    void SetUp() override
    {
        LogTest::SetUp();
        Unlock();
        hello = TName("menu.hello");
        world = TName("menu.world");
        pack.SetName("German");
        pack.AddText(world, u"Welt $(version)");
        pack.AddText(hello, u"Hall\u00f6");
    }

    // The written pack's bytes.
    std::string Written()
    {
        TMemoryStream stream;
        EXPECT_EQ(pack.Write(&stream), 0);
        return std::string(reinterpret_cast<const char*>(stream.GetBuffer(0)), stream.GetSize());
    }

    // The bytes are taken by value, so the copy outlives the stream opened on it and the caller's
    // string stays as it was.
    int ReadBytes(std::string bytes, TLanguagePack& target)
    {
        TMemoryStream stream;
        stream.Open(bytes.data(), static_cast<int>(bytes.size()));
        return target.Read(&stream, "test.language");
    }

    // Stores the low byte first, the order the format uses; at + 3 must still lie inside the
    // string.
    static void PutDword(std::string& bytes, size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(value >> (8 * i));
    }

    bool LogHas(const std::string& text) const { return LogText().find(text) != std::string::npos; }

    TName hello;
    TName world;
    TLanguagePack pack;
};

TEST_F(TLanguagePackTest, AWrittenPackReadsBackThroughAnIndependentReader)
{
    TFileStream file;
    ASSERT_EQ(file.Open(TName("german.language"), FileStreamWrite), FileStreamOpened);
    ASSERT_EQ(pack.Write(&file), 0);
    file.Close();

    // The script knows only the layout and uses no engine code. It looks for the end of a text in
    // steps of two bytes, because an ASCII letter in UTF-16 has a zero byte of its own and a
    // bytewise search could stop in the middle of a unit.
    const std::string script = R"(
import struct, sys
data = open(sys.argv[1], 'rb').read()
magic, version, name, count, size = struct.unpack_from('<4sI32sII', data, 0)
print(magic.decode(), version, name.rstrip(b'\0').decode(), count, size, len(data))
block = data[48 + 8 * count:]
for i in range(count):
    ident, offset = struct.unpack_from('<iI', data, 48 + 8 * i)
    end = offset
    while block[end:end + 2] != b'\0\0':
        end += 2
    print('%08x' % (ident & 0xffffffff), offset, block[offset:end].decode('utf-16-le'))
)";
    // Which of the two ids is smaller is not assumed; the expected order is derived with the same
    // comparison of names.
    const uint32_t first = hello < world ? hello.Value() : world.Value();
    const uint32_t second = hello < world ? world.Value() : hello.Value();
    auto line = [&](uint32_t id) {
        char text[80];
        // Offsets in bytes: "Welt $(version)" came first (15 units and a zero).
        snprintf(text, sizeof(text), "%08x %d %s\n", id, id == world.Value() ? 0 : 32,
                 id == world.Value() ? "Welt $(version)" : "Hall\xc3\xb6");
        return std::string(text);
    };
    // The texts take 16 and 6 units with their zeros, so 32 + 12 = 44 bytes; with the header and
    // two entries the file has 48 + 16 + 44 = 108.
    EXPECT_EQ(RunPython(script, "german.language"),
              "qlng 1000 German 2 44 108\n" + line(first) + line(second));

    TFileStream input;
    ASSERT_EQ(input.Open(TName("german.language"), FileStreamRead), FileStreamOpened);
    TLanguagePack read;
    ASSERT_EQ(read.Read(&input, "german.language"), LanguagePackRead);
    EXPECT_STREQ(read.Name(), "German");
    ASSERT_EQ(read.Entries().Count(), 2);
    EXPECT_EQ(read.Entries()[0].id.Value(), first);
    EXPECT_EQ(read.Entries()[1].id.Value(), second);
    const TTextEntry& helloEntry = read.Entries()[first == hello.Value() ? 0 : 1];
    EXPECT_EQ(std::u16string(read.GetText(helloEntry)), u"Hall\u00f6");
}

TEST_F(TLanguagePackTest, RefusedPacks)
{
    const std::string good = Written();
    // The positions patched below depend on this size, so a changed layout stops the test here.
    ASSERT_EQ(good.size(), 108u);
    struct TCase
    {
        const char* what;
        std::string bytes;
        int result;
        const char* logged;
    };
    // Patches a fresh copy, so each case has a single defect.
    auto with = [&](size_t at, uint32_t value) {
        std::string bytes = good;
        PutDword(bytes, at, value);
        return bytes;
    };
    std::string unterminatedName = good;
    // Fills the whole name field, bytes 8 to 39, leaving no zero in it.
    memset(unterminatedName.data() + 8, 'x', 32);
    std::string unnamed = good;
    memset(unnamed.data() + 8, 0, 32);
    std::string unsorted = good;
    // Exchanges the two 8-byte entries whole, so both offsets stay valid and only the order of the
    // ids is wrong.
    std::swap_ranges(unsorted.begin() + 48, unsorted.begin() + 56, unsorted.begin() + 56);
    std::string unterminatedText = good;
    // Bytes 106 and 107 are the zero that ends the last text; one nonzero byte there lets the text
    // run to the end of the block.
    unterminatedText[106] = 'x';
    // Byte 40 holds the count, 44 the text size and 52 the offset of entry 0. Three entries would
    // need 48 + 24 + 44 = 116 bytes, and a text size of 46 would need 48 + 16 + 46 = 110.
    const TCase cases[] = {
        {"another magic", with(0, 0x786e6c71), LanguagePackRefused, "'test.language': not a language pack"},
        {"cut in the header", good.substr(0, 47), LanguagePackRefused, "'test.language': not a language pack"},
        {"version 999", with(4, 999), LanguagePackBadVersion, "'test.language': version 999, expected 1000"},
        {"unterminated name", unterminatedName, LanguagePackRefused, "the language name is not terminated"},
        {"no name", unnamed, LanguagePackRefused, "the language has no name"},
        {"more entries than bytes", with(40, 3), LanguagePackRefused,
         "'test.language': 3 entries and 44 text bytes need 116 bytes, the file holds 108"},
        {"negative count", with(40, 0xffffffff), LanguagePackRefused, "-1 entries and 44 text bytes cannot be"},
        {"odd text size", with(44, 43), LanguagePackRefused, "2 entries and 43 text bytes cannot be"},
        {"text block past the end", with(44, 46), LanguagePackRefused, "need 110 bytes, the file holds 108"},
        {"odd offset", with(52, 1), LanguagePackRefused, "the text of entry 0 (offset 1) does not end inside"},
        {"offset past the block", with(52, 44), LanguagePackRefused,
         "the text of entry 0 (offset 44) does not end inside the 44-byte block"},
        {"unsorted entries", unsorted, LanguagePackRefused, "entry 1 is not sorted by id"},
        {"unterminated last text", unterminatedText, LanguagePackRefused, "does not end inside the 44-byte block"},
    };
    for (const TCase& c : cases)
    {
        TLanguagePack read;
        EXPECT_EQ(ReadBytes(c.bytes, read), c.result) << c.what;
        // A refused read must leave neither entries nor a name behind, even where the defect is
        // found only in the last text.
        EXPECT_EQ(read.Entries().Count(), 0) << c.what;
        EXPECT_STREQ(read.Name(), "") << c.what;
        EXPECT_TRUE(LogHas(c.logged)) << c.what;
    }
    // The unpatched bytes are accepted, which ties the refusals above to the patches.
    TLanguagePack read;
    EXPECT_EQ(ReadBytes(good, read), LanguagePackRead);
}

TEST_F(TLanguagePackTest, TheWriterRefusesWhatNoReaderWouldTake)
{
    TMemoryStream stream;
    // The id is in the pack already, and a duplicate makes Write fail.
    pack.AddText(hello, u"twice");
    EXPECT_EQ(pack.Write(&stream), 1);
    TLanguagePack unnamed;
    EXPECT_EQ(unnamed.Write(&stream), 1);
    TLanguagePack longName;
    // The name has exactly 32 characters, so the 32-byte field has no room for its terminating
    // zero; 31 is the longest that fits.
    longName.SetName("a-language-name-of-32-characters");
    EXPECT_EQ(longName.Write(&stream), 1);
    // None of the three failed writes may leave even a header in the stream.
    EXPECT_EQ(stream.GetSize(), 0);
}

} // namespace
