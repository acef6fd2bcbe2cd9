/*
 * Checks a variable handle that is created from a name and searches for its variable on first use.
 * The state moves from unresolved to found or missing, and later calls go by that result. Reads
 * and writes then reach the real variable, including its modified flag and change handler.
 */
#include "engine/system/variables/TDeferredVariable.h"

#include "engine/system/CommandFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using TDeferredVariableTest = CommandTest;
using namespace TestCommands;

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // The search goes on one character after each match, so overlapping matches count too.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(TDeferredVariableTest, FindsTheVariableOnFirstUse)
{
    TDeferredVariable deferred("test_handled");
    EXPECT_EQ(deferred.state, TDeferredVariable::StateUnresolved);
    EXPECT_EQ(deferred.GetValue().ToInt(), 0);
    EXPECT_EQ(deferred.state, TDeferredVariable::StateFound);
    EXPECT_EQ(deferred.variable, &handledVariable);
    deferred.SetInt(9);
    EXPECT_EQ(handledVariable.value.ToInt(), 9);
    EXPECT_EQ(handledVariable.flags, TVariable::FlagModified);
    EXPECT_EQ(handledChanges, 1);
}

TEST_F(TDeferredVariableTest, AMissingVariableIsLoggedOnceAndReadsEmpty)
{
    TDeferredVariable deferred("no_such_variable");
    EXPECT_EQ(deferred.GetValue().type, TVariableValue::TypeNone);
    deferred.SetInt(3);
    EXPECT_EQ(deferred.GetValue().type, TVariableValue::TypeNone);
    EXPECT_EQ(deferred.state, TDeferredVariable::StateMissing);
    // Three uses give a single log line, because the missing state is remembered. The message
    // shows the name with dots in place of underscores.
    EXPECT_EQ(Count(LogText(), "Add( 90 , 0 , \"TDeferredVariable::_Initialize(): error: unable to find variable "
                               "'no.such.variable'\" );\n"),
              1u);
}

} // namespace
