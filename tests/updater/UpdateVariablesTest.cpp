/*
 * Checks how stored update variables are read from a stream and how "$(name)" references in a text
 * are replaced by their values. ReadVariables builds the stored bytes from a plain list and runs
 * them through the real reader, so the expansion tests depend on the reading as well. The cases
 * fix the order of replacement, the size limit of the result and the answer to data that breaks
 * off.
 */
#include "updater/UpdateVariables.h"

#include "UpdateDataWriter.h"
#include "UpdaterFixture.h"
#include "core/stream/TMemoryStream.h"
#include "updater/TUpdateResult.h"

#include <string>

namespace {

using UpdateVariablesTest = UpdaterTest;

// Reads the variables from their stored form.
void ReadVariables(const std::vector<TTestVariable>& list, DArray<TUpdateVariable, 0>* variables)
{
    // Stored form of one variable: the kind as a word, then name and value as strings that carry
    // their length in front.
    TBytes bytes;
    for (const TTestVariable& variable : list)
    {
        AppendWord(bytes, static_cast<uint32_t>(variable.kind));
        AppendString(bytes, variable.name);
        AppendString(bytes, variable.value);
    }
    TMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int>(bytes.size()));
    // Writing leaves the position at the end, so the reader would find nothing without the rewind.
    stream.Seek(0, StreamOriginStart);
    ASSERT_EQ(__ReadUpdateVariables(static_cast<int>(list.size()), &stream, variables), 0);
}

TEST_F(UpdateVariablesTest, ExpandsReferences)
{
    // Variables are applied one after another in list order. With a = "$(b)/z" before b = "y",
    // "$(a)" becomes "$(b)/z" and then "y/z"; with b first, its turn is over when a inserts
    // "$(b)", which stays.
    const struct
    {
        const char* name;
        std::vector<TTestVariable> variables;
        std::string text;
        std::string expanded;
    } cases[] = {
        {"each reference", {{0, "a", "x"}}, "$(a)/$(a)", "x/x"},
        {"a later variable acts on inserted text", {{1, "a", "$(b)/z"}, {2, "b", "y"}}, "$(a)", "y/z"},
        {"an earlier one does not", {{0, "b", "y"}, {0, "a", "$(b)"}}, "$(a)", "$(b)"},
        {"no resumed search inside a value", {{0, "a", "$(a)"}}, "$(a)$(a)", "$(a)$(a)"},
        {"other kinds resolve to nothing", {{7, "a", "x"}}, "[$(a)]", "[]"},
        {"exact case", {{0, "a", "x"}}, "$(A)", "$(A)"},
        {"no '$'", {{0, "a", "x"}}, "data/(a)", "data/(a)"},
        {"empty", {{0, "a", "x"}}, "", ""},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        DArray<TUpdateVariable, 0> variables;
        ReadVariables(test.variables, &variables);
        const char* expanded = __ExpandVariables(test.text.c_str(), variables);
        ASSERT_NE(expanded, nullptr);
        EXPECT_EQ(expanded, test.expanded);
    }

    const std::string plain = "no/reference";
    DArray<TUpdateVariable, 0> none;
    // Compares pointers, not characters: with no variables the input itself comes back.
    EXPECT_EQ(__ExpandVariables(plain.c_str(), none), plain.c_str());
}

TEST_F(UpdateVariablesTest, NeverGrowsPastItsBuffer)
{
    DArray<TUpdateVariable, 0> variables;
    ReadVariables({{0, "a", std::string(500, 'v')}}, &variables);
    // The longest text that fits is one short of the buffer, leaving room for the terminator; one
    // more '$' gives null.
    const std::string longest(ExpansionBufferSize - 1, '$');
    EXPECT_NE(__ExpandVariables(longest.c_str(), variables), nullptr);
    EXPECT_EQ(__ExpandVariables((longest + "$").c_str(), variables), nullptr);
    // Two values and the slash make 500 + 1 + 500 = 1001 characters and fit in 1023. A third value
    // would make 1502, so the result is null and an error is logged.
    EXPECT_NE(__ExpandVariables("$(a)/$(a)", variables), nullptr);
    EXPECT_EQ(__ExpandVariables("$(a)/$(a)/$(a)", variables), nullptr);
    EXPECT_TRUE(LogHas(90, "__ExpandVariables(): error: expanding '$(a)/$(a)/$(a)...' grows past 1023 characters"));
}

TEST_F(UpdateVariablesTest, VariablesThatEndEarlyAreInvalid)
{
    TMemoryStream stream;
    // Kind 0, the name "a" with length 1, then a value that announces 5 bytes where the stream
    // ends.
    stream.Write("\0\0\0\0\1\0a\5\0", 9);
    stream.Seek(0, StreamOriginStart);
    DArray<TUpdateVariable, 0> variables;
    EXPECT_EQ(__ReadUpdateVariables(1, &stream, &variables), urInvalidUpdateData);
}

} // namespace
