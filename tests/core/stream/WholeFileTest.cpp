/*
 * Checks that a whole file is replaced in one go: the new bytes go to a temporary file beside the
 * target, which then takes the target's place. A failure returns an errno value and leaves the old
 * file untouched.
 */
#include "core/stream/WholeFile.h"

#include "core/system/PlatformFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

using WholeFileTest = PlatformTest;

void WriteOldFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

TEST_F(WholeFileTest, TheFileHoldsTheNewBytesAndNoTemporaryFileStays)
{
    // Longer than the new text, so a tail left over from writing in place would show.
    WriteOldFile("state.sav", "the old file, longer than the new one");
    ASSERT_EQ(__WriteWholeFile("state.sav", "new", 3), 0);
    EXPECT_EQ(ReadWholeFile("state.sav"), "new");
    EXPECT_FALSE(fs::exists("state.sav.tmp"));

    // U+00E9 is C3 A9 in UTF-8, and zero bytes still make a file.
    ASSERT_EQ(__WriteWholeFileW(u"w\u00e9.sav", "", 0), 0);
    EXPECT_EQ(ReadWholeFile("w\xc3\xa9.sav"), "");
}

TEST_F(WholeFileTest, FoldersAreCreatedOnlyWhenAsked)
{
    EXPECT_EQ(__WriteWholeFile("a/b/c.sav", "x", 1), ENOENT);
    EXPECT_FALSE(fs::exists("a"));
    ASSERT_EQ(__WriteWholeFile("a\\b/c.sav", "x", 1, WholeFileCreateFolders), 0);
    EXPECT_EQ(ReadWholeFile("a/b/c.sav"), "x");
}

// Each failure leaves the old file as it was and names its reason.
TEST_F(WholeFileTest, AFailedWriteKeepsTheOldFileAndSaysWhy)
{
    WriteOldFile("state.sav", "old");
    // The temporary file cannot be made where a folder stands.
    fs::create_directory("state.sav.tmp");
    const int blocked = __WriteWholeFile("state.sav", "new", 3);
    EXPECT_EQ(blocked, EISDIR);
    EXPECT_STREQ(__WholeFileReason(blocked), "Is a directory");
    EXPECT_EQ(ReadWholeFile("state.sav"), "old");
    fs::remove("state.sav.tmp");

    // The new file cannot replace a folder.
    fs::create_directory("folder.sav");
    // The temporary file can be written here, but it cannot take a folder's place, so it must be
    // removed again.
    EXPECT_EQ(__WriteWholeFile("folder.sav", "new", 3), EISDIR);
    EXPECT_TRUE(fs::is_directory("folder.sav"));
    EXPECT_FALSE(fs::exists("folder.sav.tmp"));

    EXPECT_EQ(__WriteWholeFile("", "new", 3), ENOENT);
    // The flag does not help: state.sav is a file and cannot serve as a folder.
    EXPECT_EQ(__WriteWholeFile("state.sav/x", "new", 3, WholeFileCreateFolders), ENOTDIR);
    EXPECT_EQ(ReadWholeFile("state.sav"), "old");
}

} // namespace
