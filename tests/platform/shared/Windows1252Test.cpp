/*
 * Checks the conversion between Windows-1252 bytes and Unicode characters both ways: chosen bytes
 * against a table, then a round trip of all 256, then characters that have no byte.
 */
#include "platform/shared/Windows1252.h"

#include <gtest/gtest.h>

namespace {

struct TCodePageCase
{
    unsigned char byte;
    char32_t character;
};

// The ends of each range, and the open bytes among the high ones.
const TCodePageCase CodePageCases[] = {
    {0x00, 0x0000}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F},
    {0x90, 0x0090}, {0x99, 0x2122}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xFF, 0x00FF},
};

} // namespace

TEST(Windows1252, MapsBytesToTheirCharacters)
{
    // Open bytes such as 0x81 map to the control character of the same number, so they convert
    // back as well.
    for (const TCodePageCase& each : CodePageCases)
    {
        EXPECT_EQ(Cp1252ToUnicode(each.byte), each.character) << int(each.byte);
        unsigned char byte = 0;
        EXPECT_TRUE(UnicodeToCp1252(each.character, &byte)) << int(each.byte);
        EXPECT_EQ(byte, each.byte);
    }
}

TEST(Windows1252, EveryByteComesBackFromItsCharacter)
{
    // Counts in an int, because an unsigned char would wrap to 0 after 255 and the loop would not
    // end.
    for (int value = 0; value < 256; ++value)
    {
        unsigned char byte = 0;
        ASSERT_TRUE(UnicodeToCp1252(Cp1252ToUnicode(static_cast<unsigned char>(value)), &byte)) << value;
        EXPECT_EQ(byte, value);
    }
}

TEST(Windows1252, RefusesCharactersOutsideTheCodePage)
{
    // The C1 controls whose bytes carry other characters, and beyond Latin-1.
    for (char32_t character : {U'\u0080', U'\u009F', U'\u0100', U'\u20AD', U'\U0001F600'})
    {
        // A marker value: finding it unchanged shows that a refusal writes nothing.
        unsigned char byte = 0x55;
        EXPECT_FALSE(UnicodeToCp1252(character, &byte)) << unsigned(character);
        EXPECT_EQ(byte, 0x55);
    }
}
