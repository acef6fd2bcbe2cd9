/*
 * Exercises attribute lookup and setting on real files and folders, through both the narrow and
 * the UTF-16 forms. A lookup builds its bits from the kind of entry, a leading dot in its name and
 * its write permissions, and gives -1 when nothing is there. The existence check has to agree with
 * that -1. Setting works the other way round, through the permissions, and gives 0 on success.
 */
#include "core/system/FileAttributes.h"

#include "PlatformFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

using FileAttributesTest = PlatformTest;

struct TAttributeCase
{
    const char* path;
    int expected;
};

TEST_F(FileAttributesTest, AttributesComeFromTheKindTheNameAndTheWriteBits)
{
    std::ofstream("plain.txt") << "x";
    std::ofstream("locked.txt") << "x";
    fs::permissions("locked.txt", fs::perms::owner_read | fs::perms::group_read);
    std::ofstream(".hidden") << "x";
    fs::create_directory("folder");
    fs::create_directory(".config");
    fs::create_directory("sealed");
    fs::permissions("sealed", fs::perms::owner_read | fs::perms::owner_exec);

    // The bits add up, so ".config" is both hidden and a folder. "." and ".." begin with a dot but
    // are not hidden, and a backslash separates folders just as a slash does.
    const TAttributeCase cases[] = {
        {"missing", -1},
        {"plain.txt", 0},
        {"locked.txt", FileAttributeReadOnly},
        {".hidden", FileAttributeHidden},
        {"folder", FileAttributeFolder},
        {"folder/", FileAttributeFolder},
        {".config", FileAttributeHidden | FileAttributeFolder},
        {"sealed", FileAttributeReadOnly | FileAttributeFolder},
        {".", FileAttributeFolder},
        {"folder\\..", FileAttributeFolder},
    };
    for (const TAttributeCase& test : cases)
    {
        EXPECT_EQ(__GetFileAttributes(test.path), test.expected) << test.path;
        // Widening char by char is enough because the paths in the table are plain ASCII.
        const std::u16string wide(test.path, test.path + strlen(test.path));
        EXPECT_EQ(__GetFileAttributes(wide.c_str()), test.expected) << test.path;
        EXPECT_EQ(__FileExists(test.path), test.expected != -1) << test.path;
    }
}

TEST_F(FileAttributesTest, TheReadOnlyBitClearsAndRestoresWriting)
{
    std::ofstream("file.txt") << "x";
    // The archive bit is accepted but not kept: the read-back gives the read-only bit alone.
    EXPECT_EQ(__SetFileAttributes(FileAttributeReadOnly | FileAttributeArchive, u"file.txt"), 0);
    EXPECT_EQ(__GetFileAttributes("file.txt"), FileAttributeReadOnly);
    EXPECT_EQ(fs::status("file.txt").permissions() & (fs::perms::owner_write | fs::perms::group_write |
                                                      fs::perms::others_write),
              fs::perms::none);
    EXPECT_EQ(__SetFileAttributes(0, "file.txt"), 0);
    EXPECT_EQ(__GetFileAttributes("file.txt"), 0);
    EXPECT_NE(fs::status("file.txt").permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(FileAttributesTest, SettingFailsForNegativeValuesAndMissingPaths)
{
    std::ofstream("file.txt") << "x";
    // -1 is also what a lookup gives for a missing path, so a failed result passed on is refused.
    EXPECT_NE(__SetFileAttributes(-1, "file.txt"), 0);
    EXPECT_NE(__SetFileAttributes(0, u"missing"), 0);
    EXPECT_FALSE(__FileExists(u"missing"));
    EXPECT_TRUE(__FileExists(u"file.txt"));
}

} // namespace
