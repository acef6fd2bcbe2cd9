/*
 * Checks a list that gathers the files matching a pattern from the current folder and the folders
 * below it. Names match without regard to case, folders are not entries themselves, and linked
 * folders are not entered. The list is read through a cursor, Current and Next, or by index.
 */
#include "core/system/TFileList.h"

#include "FatalMatcher.h"
#include "PlatformFixture.h"
#include "core/system/FileAttributes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using TFileListTest = PlatformTest;

TEST_F(TFileListTest, CollectsMatchingFilesOfEveryFolderBelow)
{
    fs::create_directories("sub/deeper");
    fs::create_directories("other.data"); // a folder is never an entry
    std::ofstream("a.data") << "123";
    std::ofstream("skip.txt") << "1";
    std::ofstream("sub/b.DATA") << "12";
    std::ofstream("sub/deeper/c.data") << "1";
    fs::permissions("sub/deeper/c.data", fs::perms::owner_read);
    // The link leads from "sub" back to its parent, so following it would find the same files
    // again and again.
    fs::create_directory_symlink("..", "sub/loop"); // not walked

    TFileList list("*.data");
    ASSERT_TRUE(list.Exists());
    std::vector<std::string> paths;
    // Current gives null once the cursor has passed the last entry, which ends the loop.
    for (const TFileListEntry* entry = list.Current(); entry; list.Next(), entry = list.Current())
        paths.push_back(entry->path.Text());
    EXPECT_EQ(paths, (std::vector<std::string>{"a.data", "sub/b.DATA", "sub/deeper/c.data"}));
    EXPECT_EQ(list[0].size, 3u);
    EXPECT_EQ(list[0].attributes, 0u);
    EXPECT_EQ(list[2].attributes, static_cast<uint32_t>(FileAttributeReadOnly));
    EXPECT_EQ(list.Next(), 1);
}

TEST_F(TFileListTest, AnEmptyListHasNoEntry)
{
    fs::create_directory("empty");
    TFileList list("*.data");
    EXPECT_FALSE(list.Exists());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Current(), nullptr);
    EXPECT_EQ(list.Next(), 1);
}

using TFileListDeathTest = TFileListTest;

TEST_F(TFileListDeathTest, PathsBeyondTheirCapacityAreFatal)
{
    // Three names of 100, two slashes and "/x.data" make 309 characters, more than the 260 a path
    // can hold.
    const std::string name(100, 'f');
    fs::create_directories(name + "/" + name + "/" + name);
    std::ofstream(name + "/" + name + "/" + name + "/x.data") << "1";
    EXPECT_FATAL(TFileList("*.data"), "SArray<char,260,0>::SetCount", "count too big");
}

} // namespace
