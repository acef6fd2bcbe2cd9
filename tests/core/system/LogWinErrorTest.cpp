/*
 * Checks that a pending errno is logged with its number, the caller's text and the system message
 * and stays set, while zero logs nothing.
 */
#include "core/system/LogWinError.h"

#include "LogFixture.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using LogWinErrorTest = LogTest;

TEST_F(LogWinErrorTest, ReportsTheErrorNumberWithTheCallersTextAndTheSystemMessage)
{
    Unlock();
    errno = ENOENT;
    LogWinError("CreateFile");
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    LogWinError("nothing to report");
    EXPECT_EQ(LogText(), "Add( 90 , 0 , \"LogWinError(): error: 2: CreateFile: No such file or directory\" );\n");
}

} // namespace
