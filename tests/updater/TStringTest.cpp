/*
 * Checks that Count() includes the terminator, so an assigned empty text counts 1 and a cleared
 * string 0.
 */
#include "updater/TString.h"

#include "core/system/NameManagerFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(TString, CountsTheTerminator)
{
    TString text;
    EXPECT_EQ(text.Count(), 0);
    EXPECT_STREQ(text.Text(), "");

    text.Assign(nullptr);
    EXPECT_EQ(text.Count(), 1);
    text.Assign("relay");
    EXPECT_EQ(text.Count(), 6);
    text.Append("up");
    EXPECT_STREQ(text.Text(), "relayup");
    // Appends part of the string to itself, so the source must stay readable if the buffer moves.
    text.Append(text.Text() + 5);
    EXPECT_STREQ(text.Text(), "relayupup");

    text.SetLength(3);
    EXPECT_EQ(text.Count(), 4);
    EXPECT_STREQ(text.Text(), "rel");

    const TString copy(text);
    text.Clear();
    EXPECT_EQ(text.Count(), 0);
    EXPECT_STREQ(copy.Text(), "rel");
}

} // namespace
