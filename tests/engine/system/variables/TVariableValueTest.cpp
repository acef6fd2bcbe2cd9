/*
 * Checks the tagged value behind console variables: its two text forms, its conversions to numbers
 * and its layout in memory. The plain text is for display, while the script text quotes names and
 * shortens the four floats. Types without a script form give an empty string, and conversions that
 * are not supported give -1.
 */
#include "engine/system/variables/TVariableValue.h"

#include "core/system/NameManagerFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using TVariableValueTest = NameManagerTest;

TEST_F(TVariableValueTest, TextAndScriptForms)
{
    struct Case
    {
        TVariableValue value;
        const char* text;
        const char* script;
    };
    // The 64-bit case is 2 to the power of 40, beyond the range of 32 bits. Single floats keep
    // their six decimals in both forms. Trimming applies to the script form of four floats, where
    // 50.000000 becomes 50 and 0.001000 becomes 0.001.
    const Case cases[] = {
        {TVariableValue::Int(-12), "-12", "-12"},
        {TVariableValue::Int64(int64_t{1} << 40), "1099511627776", ""},
        {TVariableValue::Float(1.5f), "1.500000", "1.500000"},
        {TVariableValue::Name(TName("settings")), "settings", "\"settings\""},
        {TVariableValue::Hex(255), "FF", ""},
        {TVariableValue(), "", ""},
        // Four floats: every component, trailing zeros and points trimmed.
        {TVariableValue::Float4(50, 50, 100, 1), "50.000000,50.000000,100.000000,1.000000", "50 50 100 1"},
        {TVariableValue::Float4(1.5f, 0, 0, 1), "1.500000,0.000000,0.000000,1.000000", "1.5 0 0 1"},
        {TVariableValue::Float4(1.25f, 2, 0, 1), "1.250000,2.000000,0.000000,1.000000", "1.25 2 0 1"},
        {TVariableValue::Float4(0.5f, 0, 0, 0), "0.500000,0.000000,0.000000,0.000000", "0.5 0 0 0"},
        {TVariableValue::Float4(-0.125f, 10, 0.001f, 2), "-0.125000,10.000000,0.001000,2.000000",
         "-0.125 10 0.001 2"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(c.value.ToString(), c.text);
        EXPECT_STREQ(c.value.ToScriptText(), c.script) << c.text;
    }
}

TEST_F(TVariableValueTest, Conversions)
{
    EXPECT_EQ(TVariableValue::Int(7).ToInt(), 7);
    EXPECT_EQ(TVariableValue::Hex(0x1F).ToInt(), 31);
    // The fraction is cut off towards zero, so -2.75 gives -2, where rounding down would give -3.
    EXPECT_EQ(TVariableValue::Float(-2.75f).ToInt(), -2);
    EXPECT_EQ(TVariableValue::Name(TName("abc")).ToInt(), 0x356598D0);
    // Integers of 64 bits are refused even when they would fit. The result -1 looks the same as a
    // stored -1, so callers have to check the type to tell them apart.
    EXPECT_EQ(TVariableValue::Int64(5).ToInt(), -1);
    EXPECT_EQ(TVariableValue::Float4(1, 2, 3, 4).ToInt(), -1);
    EXPECT_EQ(TVariableValue().ToInt(), -1);

    EXPECT_EQ(TVariableValue::Int(7).ToFloat(), 7.0f);
    // 2 to the power of 33 is exact as a float, so comparing for equality is sound.
    EXPECT_EQ(TVariableValue::Int64(int64_t{1} << 33).ToFloat(), 8589934592.0f);
    EXPECT_EQ(TVariableValue::Float(0.25f).ToFloat(), 0.25f);
    EXPECT_EQ(TVariableValue::Hex(3).ToFloat(), -1.0f);
    EXPECT_EQ(TVariableValue::Name(TName("abc")).ToFloat(), -1.0f);
}

TEST_F(TVariableValueTest, A64BitIntegerSharesTheWordsOfXAndY)
{
    const TVariableValue value = TVariableValue::Int64(0x0000000200000001);
    uint32_t words[2];
    // The copy starts at x and runs on into y. The low half, 1, comes first and the high half, 2,
    // second, so writing x or y would change the integer, while z stays untouched.
    memcpy(words, &value.x, sizeof(words));
    EXPECT_EQ(words[0], 1u);
    EXPECT_EQ(words[1], 2u);
    EXPECT_EQ(value.z, 0.0f);
}

} // namespace
