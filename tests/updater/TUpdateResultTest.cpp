/*
 * Checks that __UpdateResultName gives the listed result codes their names and answers with an
 * empty string for 24, 25 and -1.
 */
#include "updater/TUpdateResult.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TUpdateResult, NamesTheCodes)
{
    const std::pair<int, std::string> cases[] = {
        {0, "urOK"}, {8, "urUnableToActivateUpdate"}, {15, "urInvalidUpdateData"}, {17, "urInvalidSourceFileCRC"},
        {23, "urUpdateError"}, {24, ""}, {25, ""}, {-1, ""},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(__UpdateResultName(code), name) << code;
}

} // namespace
