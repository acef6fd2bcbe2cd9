/*
 * Tests the name type, which holds the hash of a text and finds the text itself through the global
 * name manager. A name has its value even without a manager, but prints the empty text until that
 * hash has been interned. Order, keeping and the conversions to numbers are checked on top of
 * this.
 */
#include "core/system/TName.h"

#include "NameManagerFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TNameWithoutManager, HashesButPrintsEmpty)
{
    // This test uses no fixture, so no manager exists: hashing works without one and only the text
    // is missing.
    ASSERT_EQ(g_NameManager, nullptr);
    TName name("system/system");
    EXPECT_EQ(name.Value(), 0xA002ED75u);
    EXPECT_STREQ(name.asChar(), "");
}

using TNameTest = NameManagerTest;

TEST_F(TNameTest, InternedNamesPrintTheirText)
{
    TName name("Main system log");
    EXPECT_EQ(name.Value(), NameHash("Main system log"));
    EXPECT_STREQ(name.asChar(), "Main system log");
}

TEST_F(TNameTest, NamesWithoutInterningPrintEmptyAndLogNothing)
{
    TName name("never interned", 0);
    EXPECT_EQ(name.Value(), NameHash("never interned"));
    EXPECT_STREQ(name.asChar(), "");
    EXPECT_STREQ(TName(0x12345678u).asChar(), "");
}

TEST_F(TNameTest, SetRehashesAndInternsOnRequest)
{
    TName name;
    EXPECT_TRUE(name.IsEmpty());
    name.Set("first", 1);
    EXPECT_STREQ(name.asChar(), "first");
    // Setting a new text without interning it replaces the hash, so the earlier text is no longer
    // reached.
    name.Set("second", 0);
    EXPECT_EQ(name.Value(), NameHash("second"));
    EXPECT_STREQ(name.asChar(), "");
}

TEST_F(TNameTest, OrdersAsSignedIntegers)
{
    const TName high(0x80000000u); // the smallest signed value
    const TName low(0x7FFFFFFFu);
    EXPECT_TRUE(high < low);
    EXPECT_FALSE(low < high);
    EXPECT_TRUE(TName(1u) == TName(1u));
}

TEST_F(TNameTest, KeepCopiesTheTextIntoTheKeptStore)
{
    TName name("input_action");
    TName::Keep(name);
    const auto& kept = g_NameManager->KeptStore();
    ASSERT_EQ(kept.Count(), 1);
    EXPECT_EQ(static_cast<uint32_t>(kept[0].key), name.Value());
    EXPECT_STREQ(kept[0].value, "input_action");

    // An unknown name is kept with the empty text.
    TName::Keep(TName("unknown", 0));
    // The variable is a reference to the store, so it shows the new count without being fetched
    // again.
    EXPECT_EQ(kept.Count(), 2);
}

TEST_F(TNameTest, ConvertsItsTextToNumbers)
{
    struct Case
    {
        const char* text;
        int integer;
        float real;
    };
    // The integer conversion stops at the first character that is no decimal digit, so "1e-3"
    // gives 1 while the real one reads 0.001. Hexadecimal is not read: "0x1F" stops after its 0 in
    // both. An integer that is too large is held at 2147483647.
    const Case cases[] = {{"42", 42, 42.0f},   {"-7", -7, -7.0f},    {"2.75", 2, 2.75f},
                          {"1e-3", 1, 0.001f}, {"0x1F", 0, 0.0f},    {"word", 0, 0.0f},
                          {"99999999999", 2147483647, 1e11f}};
    for (const Case& c : cases)
    {
        TName name(c.text);
        EXPECT_EQ(name.ToInt(), c.integer) << c.text;
        EXPECT_FLOAT_EQ(__NameToFloat(name), c.real) << c.text;
    }
    // Only the hash is known here, so both conversions work on the empty text and give 0, not 17.
    TName unknown("17", 0);
    EXPECT_EQ(unknown.ToInt(), 0);
    EXPECT_EQ(__NameToFloat(unknown), 0.0f);
}

} // namespace
