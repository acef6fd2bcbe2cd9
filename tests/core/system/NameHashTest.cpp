/*
 * Pins a case-sensitive 32-bit name hash to fixed values and to a slow reference that works bit by
 * bit. The running value is shifted as a signed number, so its top bit spreads to the right. Any
 * change to the shift, the start value or the byte order would change hashes that are written here
 * as constants.
 */
#include "core/system/NameHash.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct HashCase
{
    const char* text;
    uint32_t hash;
};

// GoogleTest calls this to print a parameter, so a failing case is shown by its text.
void PrintTo(const HashCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class NameHashValues : public ::testing::TestWithParam<HashCase>
{
};

TEST_P(NameHashValues, MatchTheArithmeticShiftVariant)
{
    const HashCase& c = GetParam();
    EXPECT_EQ(NameHash(c.text, static_cast<int>(strlen(c.text)), 0), c.hash) << c.text;
    EXPECT_EQ(NameHash(c.text), c.hash) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Texts, NameHashValues,
                         ::testing::Values(HashCase{"", 0x00000000u}, HashCase{"a", 0x3AB551CEu},
                                           HashCase{"abc", 0x356598D0u}, HashCase{"system/system", 0xA002ED75u}));

// An independent bitwise form: the same shift register fed one bit at a time
// cannot reproduce the table's arithmetic shift, so compute that by hand.
uint32_t ReferenceHash(const char* text)
{
    int32_t value = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    {
        // Works out in eight steps the entry a lookup table would hold for the low byte of the
        // value mixed with the character.
        uint32_t entry = (static_cast<uint32_t>(value) ^ *p) & 0xFF;
        for (int bit = 0; bit < 8; ++bit)
            entry = (entry & 1) ? (entry >> 1) ^ 0xEDB88320u : entry >> 1;
        // When the value is negative the shift fills with ones, which flips the top byte: "abc"
        // ends in 0x35 there and not in 0xCA.
        value = (value >> 8) ^ static_cast<int32_t>(entry); // arithmetic shift of a signed value
    }
    return static_cast<uint32_t>(value);
}

TEST(NameHash, AgreesWithABitwiseReferenceOnManyTexts)
{
    const char* texts[] = {"System",        "Main system log", "system.log.js", "manager_initialize",
                           "command.list",  "\xff\xfe\x80",    "<invalid plugin>", "a fairly long name/with/parts"};
    for (const char* text : texts)
        EXPECT_EQ(NameHash(text), ReferenceHash(text)) << text;
}

TEST(NameHash, DiffersFromTheLogicalShiftWhenTheTopBitIsSet)
{
    // A logical shift would give 0xCA6598D0 for "abc".
    EXPECT_NE(NameHash("abc"), 0xCA6598D0u);
}

TEST(NameHash, UsesTheStartValueAndIsCaseSensitive)
{
    // A hash can be carried on: the hash of "a" as the start value for "bc" gives that of "abc".
    EXPECT_EQ(NameHash("bc", 2, NameHash("a", 1, 0)), NameHash("abc"));
    EXPECT_NE(NameHash("ABC"), NameHash("abc"));
    EXPECT_NE(NameHash(" abc"), NameHash("abc"));
}

TEST(NameHash, IsAConstantExpression)
{
    // Checked while compiling, so a hash that cannot run at compile time breaks the build.
    static_assert(NameHash("system/system") == 0xA002ED75u);
}

} // namespace
