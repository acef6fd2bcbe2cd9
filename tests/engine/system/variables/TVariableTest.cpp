/*
 * Checks the setters, flags and default values of console variables, using the variables of the
 * command fixture. A setter replaces the value, sets the modified flag and calls the change
 * handler, and it does so even when the value is the same.
 */
#include "engine/system/variables/TVariable.h"

#include "engine/system/CommandFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using TVariableTest = CommandTest;
using namespace TestCommands;

TEST_F(TVariableTest, SettersStoreTheValueMarkItModifiedAndCallTheHandler)
{
    struct Case
    {
        void (*set)(TVariable&);
        TVariableValue expected;
    };
    const Case cases[] = {
        {[](TVariable& v) { v.SetInt(12); }, TVariableValue::Int(12)},
        {[](TVariable& v) { v.SetFloat(0.75f); }, TVariableValue::Float(0.75f)},
        {[](TVariable& v) { v.SetFloat4(1, 2, 3, 4); }, TVariableValue::Float4(1, 2, 3, 4)},
        {[](TVariable& v) { v.SetName(TName("actions")); }, TVariableValue::Name(TName("actions"))},
    };
    int changes = 0;
    for (const Case& c : cases)
    {
        // The flag is cleared for each case, otherwise the first setter would hide a later one
        // that forgets to set it.
        handledVariable.flags = 0;
        c.set(handledVariable);
        // The whole value is compared, not just its type and number. After the four floats, the
        // name case would fail on a component left over from them.
        EXPECT_EQ(memcmp(&handledVariable.value, &c.expected, sizeof(TVariableValue)), 0);
        EXPECT_EQ(handledVariable.flags, TVariable::FlagModified);
        EXPECT_EQ(handledChanges, ++changes);
    }
    // The handler runs also when the value stays the same.
    handledVariable.SetName(TName("actions"));
    EXPECT_EQ(handledChanges, changes + 1);
}

TEST_F(TVariableTest, ClearingTheModifiedFlagKeepsTheValueAndOtherFlags)
{
    hexVariable.SetInt(3);
    // The flag is added to those already set, so a variable that is never saved remains so after a
    // change.
    EXPECT_EQ(hexVariable.flags, TVariable::FlagNeverSaved | TVariable::FlagModified);
    hexVariable.ClearModified();
    EXPECT_EQ(hexVariable.flags, TVariable::FlagNeverSaved);
    EXPECT_EQ(hexVariable.value.ToInt(), 3);
}

TEST_F(TVariableTest, DefaultsAreWrittenByTheInitialisers)
{
    EXPECT_STREQ(intVariable.value.ToString(), "5");
    EXPECT_STREQ(floatVariable.value.ToScriptText(), "0.500000");
    EXPECT_STREQ(vectorVariable.value.ToScriptText(), "1 2 3 1");
    EXPECT_STREQ(nameVariable.value.ToScriptText(), "\"settings\"");
    // ToString is used here because a hexadecimal value has an empty script text.
    EXPECT_STREQ(hexVariable.value.ToString(), "FF");
    EXPECT_EQ(intVariable.flags, 0);
}

} // namespace
