// The tests' temporary folder (tests/support/TemporaryFolder.h): a death
// test's child, which runs the test again in a process of its own and dies
// there, leaves no folder behind.
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folders beside the given one whose names begin with its name.
std::vector<fs::path> FoldersNamedAfter(const fs::path& folder)
{
    std::vector<fs::path> found;
    const std::string prefix = folder.filename().string() + "-";
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(entry.path());
    return found;
}

TEST(TemporaryFolderTest, TheFoldersOfADeathTestsChildGoWithTheTestsOwn)
{
    fs::path own;
    {
        TemporaryFolder folder;
        own = folder.Path();
        EXPECT_DEATH(
            {
                TemporaryFolder inChild;
                std::ofstream(inChild.Path() / "written.bin") << "child";
                std::abort();
            },
            "");
        EXPECT_FALSE(FoldersNamedAfter(own).empty()) << "the child made no folder of its own";
        EXPECT_TRUE(fs::exists(own));
    }
    EXPECT_FALSE(fs::exists(own));
    EXPECT_TRUE(FoldersNamedAfter(own).empty());
}

// A folder made inside another in the test's own process is no child's: it
// stands apart and goes by itself.
TEST(TemporaryFolderTest, ANestedFolderOfTheSameProcessStandsApart)
{
    TemporaryFolder outer;
    fs::path inner;
    {
        TemporaryFolder folder;
        inner = folder.Path();
        EXPECT_TRUE(FoldersNamedAfter(outer.Path()).empty());
        EXPECT_EQ(fs::current_path(), inner);
    }
    EXPECT_FALSE(fs::exists(inner));
    EXPECT_TRUE(fs::exists(outer.Path()));
    EXPECT_EQ(fs::current_path(), outer.Path());
}

} // namespace
