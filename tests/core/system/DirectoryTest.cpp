/*
 * Creates and deletes folder trees on the real file system and checks the result codes, the disk
 * and the logged messages. Creation works through the path from the left and makes each missing
 * folder up to the last separator; what follows that separator is taken as a file name and is not
 * created. Deletion removes everything below a folder but does not follow links out of it.
 */
#include "core/system/Directory.h"

#include "PlatformFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

using DirectoryTest = PlatformTest;

struct TCreateCase
{
    const char* path;
    std::vector<const char*> folders; // made by the call
    std::vector<const char*> absent;
};

TEST_F(DirectoryTest, CreatesEveryFolderUpToTheLastSeparator)
{
    // "a/b/c.txt" makes a and a/b but not c.txt, while the final slash of "d/e/" makes e a folder
    // too. A backslash separates like a slash, so no folder named "f\g" may appear. The last case
    // needs the first to have run, as it goes through the existing a/b.
    const TCreateCase cases[] = {
        {"a/b/c.txt", {"a", "a/b"}, {"a/b/c.txt"}},
        {"d/e/", {"d", "d/e"}, {}},
        {"f\\g\\h.txt", {"f", "f/g"}, {"f/g/h.txt", "f\\g"}},
        {"plain.txt", {}, {"plain.txt"}},
        {"a/b/again/", {"a/b/again"}, {}},
    };
    for (const TCreateCase& test : cases)
    {
        SCOPED_TRACE(test.path);
        EXPECT_EQ(__DirectoryCreate(test.path), DirectoryCreateDone);
        for (const char* folder : test.folders)
            EXPECT_TRUE(fs::is_directory(folder)) << folder;
        for (const char* missing : test.absent)
            EXPECT_FALSE(fs::exists(missing)) << missing;
    }
    const std::string log = LogText();
    // The parent must come first, since a folder cannot be made inside a missing one.
    EXPECT_THAT(log, HasSubstr("Add( 0 , 0 , \"__DirectoryCreate(): Creating 'a'\" );\n"
                               "Add( 0 , 0 , \"__DirectoryCreate(): Creating 'a/b'\" );\n"));
    EXPECT_THAT(log, HasSubstr("\"__DirectoryCreate(): Creating 'f/g'\""));
}

TEST_F(DirectoryTest, AbsolutePathsKeepOneLeadingSeparator)
{
    // Root() begins with a slash of its own, so the path starts with three; the logged path has
    // one.
    const std::string absolute = "//" + Root().string() + "/x/y/";
    EXPECT_EQ(__DirectoryCreate(absolute.c_str()), DirectoryCreateDone);
    EXPECT_TRUE(fs::is_directory(Root() / "x" / "y"));
    EXPECT_THAT(LogText(), HasSubstr("\"__DirectoryCreate(): Creating '" + (Root() / "x").string() + "'\""));
}

TEST_F(DirectoryTest, WidePathsAreCreatedByTheirUtf8Form)
{
    EXPECT_EQ(__DirectoryCreate(u"\u00e9t\u00e9/hiver/"), DirectoryCreateDone);
    EXPECT_TRUE(fs::is_directory("\u00e9t\u00e9/hiver"));
    EXPECT_THAT(LogText(), HasSubstr("\"__DirectoryCreate(): Creating '\u00e9t\u00e9/hiver'\""));
}

TEST_F(DirectoryTest, AFileInThePathGivesTwo)
{
    std::ofstream("a") << "file";
    EXPECT_EQ(__DirectoryCreate("a/b/c.txt"), DirectoryCreateFailed);
    EXPECT_THAT(LogText(),
                HasSubstr("\"__DirectoryCreate(): error: Part of path exists and is not a directory: 'a'.\""));
}

TEST_F(DirectoryTest, AFolderThatCannotBeMadeGivesTwo)
{
    // The link's target does not exist, so the path looks missing, yet the link already occupies
    // the name and no folder can be made there.
    fs::create_symlink("nowhere", "dangling");
    EXPECT_EQ(__DirectoryCreate(u"dangling/x/"), DirectoryCreateFailed);
    EXPECT_THAT(LogText(), HasSubstr("\"__DirectoryCreate(): error: Unable to create partial path 'dangling'.\""));
}

TEST_F(DirectoryTest, PathsOfTheBufferSizeAreTooLong)
{
    // There is no separator, so nothing is created and the length alone is tested. The buffer also
    // holds the terminator, so DirectoryPathSize - 1 is the longest path accepted.
    const std::string fits(DirectoryPathSize - 1, 'p');
    EXPECT_EQ(__DirectoryCreate(fits.c_str()), DirectoryCreateDone);
    const std::string tooLong(DirectoryPathSize, 'p');
    EXPECT_EQ(__DirectoryCreate(tooLong.c_str()), DirectoryCreatePathTooLong);
    const std::u16string wideTooLong(DirectoryPathSize, u'p');
    EXPECT_EQ(__DirectoryCreate(wideTooLong.c_str()), DirectoryCreatePathTooLong);
    const std::string log = LogText();
    // The narrow form quotes the path in its message and the wide form does not, so two messages
    // are looked for.
    EXPECT_THAT(log, HasSubstr("\"__DirectoryCreate(): error: Destination path 'ppp"));
    EXPECT_THAT(log, HasSubstr("\"__DirectoryCreate(): error: Destination path too long.\""));
}

TEST_F(DirectoryTest, DeletesATreeWithReadOnlyFilesAndFolders)
{
    fs::create_directories("tree/sub/deeper");
    std::ofstream("tree/top.txt") << "1";
    std::ofstream("tree/sub/deeper/locked.txt") << "2";
    fs::permissions("tree/sub/deeper/locked.txt", fs::perms::owner_read);
    // Entries cannot normally be removed from a folder without write permission, so the deletion
    // has to restore it before emptying this one.
    fs::permissions("tree/sub/deeper", fs::perms::owner_read | fs::perms::owner_exec);
    // A link out of the tree is removed, not followed.
    fs::create_directory("outside");
    std::ofstream("outside/kept.txt") << "3";
    // Following this link would delete outside/kept.txt.
    fs::create_directory_symlink(Root() / "outside", "tree/sub/link");

    EXPECT_EQ(__DirectoryDelete(u"tree"), DirectoryDeleteDone);
    EXPECT_FALSE(fs::exists("tree"));
    EXPECT_TRUE(fs::exists("outside/kept.txt"));
}

TEST_F(DirectoryTest, DeletingWhatIsNoFolderGivesTwo)
{
    std::ofstream("file.txt") << "x";
    // A missing path and a plain file share one result code; the log tells them apart.
    EXPECT_EQ(__DirectoryDelete(u"missing"), DirectoryDeleteNotAFolder);
    EXPECT_EQ(__DirectoryDelete("file.txt"), DirectoryDeleteNotAFolder);
    EXPECT_TRUE(fs::exists("file.txt"));
    const std::string log = LogText();
    EXPECT_THAT(log, HasSubstr("\"__DirectoryDelete(): error: 'missing' does not exist.\""));
    EXPECT_THAT(log, HasSubstr("\"__DirectoryDelete(): error: 'file.txt' is not a directory.\""));
}

TEST_F(DirectoryTest, ATrailingSeparatorNamesTheSameFolder)
{
    fs::create_directories("gone/inner");
    EXPECT_EQ(__DirectoryDelete("gone\\"), DirectoryDeleteDone);
    EXPECT_FALSE(fs::exists("gone"));
}

} // namespace
