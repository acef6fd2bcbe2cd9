/*
 * Checks how the temporary, documents and data folders are worked out from the environment. The
 * temporary path is read once and kept until __ForgetTempPath, while the other two follow the
 * environment on each call. A test that changes $TMPDIR therefore has to forget the kept path
 * before it asks again.
 */
#include "core/system/SystemFolders.h"

#include "PlatformFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using SystemFoldersTest = PlatformTest;

TEST_F(SystemFoldersTest, TheTemporaryFolderIsTheUsersOwnSubfolderEndingInASlash)
{
    const std::string expected = (Root() / "tmp").string() + "/quellary-" + std::to_string(getuid()) + "/";
    EXPECT_EQ(std::string(__GetTempPath()), expected);
    EXPECT_EQ(std::u16string(__GetTempPathW()), std::u16string(expected.begin(), expected.end()));
    struct stat status;
    ASSERT_EQ(stat(expected.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // The folder is made on first use, and only its owner may read, write or enter it.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(SystemFoldersTest, TheTemporaryFolderIsReadOnce)
{
    const std::string first = __GetTempPath();
    EnvironmentOverride other("TMPDIR", (Root() / "other").string());
    EXPECT_EQ(std::string(__GetTempPath()), first);
    // Until this call the new $TMPDIR has no effect. The folder it names is made before the path
    // is read again.
    __ForgetTempPath();
    std::filesystem::create_directory(Root() / "other");
    EXPECT_NE(std::string(__GetTempPath()), first);
}

TEST_F(SystemFoldersTest, AFolderOfAnotherKindIsNotUsed)
{
    // A link planted where the user's folder belongs.
    std::filesystem::create_directory(Root() / "target");
    EnvironmentOverride other("TMPDIR", (Root() / "other").string());
    std::filesystem::create_directory(Root() / "other");
    // The link leads to a real folder, so a check that followed links would accept it.
    std::filesystem::create_directory_symlink(Root() / "target",
                                              Root() / "other" / ("quellary-" + std::to_string(getuid())));
    __ForgetTempPath();
    // The fallback is $TMPDIR itself, still with its closing slash, and the log says why.
    EXPECT_EQ(std::string(__GetTempPath()), (Root() / "other").string() + "/");
    EXPECT_NE(LogText().find("is not a folder of this user"), std::string::npos);
}

struct TDocumentsCase
{
    const char* documents; // null: unset
    const char* home;
    bool makeDocumentsFolder;
    std::string expected; // relative to the test folder, or absolute when it starts with '/'
};

TEST_F(SystemFoldersTest, TheDocumentsFolderFallsBackFromXdgToDocumentsToHome)
{
    // From the top: the variable wins and loses its trailing slash, then "Documents" below the
    // home folder, then the home folder itself when "Documents" is missing, then an empty path.
    // The first row is taken although "docs" is never created.
    const TDocumentsCase cases[] = {
        {"docs/", "home", true, "docs"},
        {nullptr, "home", true, "home/Documents"},
        {nullptr, "home", false, "home"},
        {nullptr, nullptr, false, ""},
    };
    for (const TDocumentsCase& test : cases)
    {
        SCOPED_TRACE(test.expected);
        // Starting afresh matters for the third case, which would otherwise find the "Documents"
        // folder left by the second.
        std::filesystem::remove_all(Root() / "home");
        std::filesystem::create_directories(Root() / "home");
        if (test.makeDocumentsFolder)
            std::filesystem::create_directory(Root() / "home" / "Documents");
        EnvironmentOverride documents("XDG_DOCUMENTS_DIR", test.documents ? test.documents : "");
        EnvironmentOverride home("HOME", test.home ? test.home : "");
        EXPECT_EQ(std::string(__GetDocumentsPath()), test.expected);
        EXPECT_EQ(std::u16string(__GetDocumentsPathW()), std::u16string(test.expected.begin(), test.expected.end()));
    }
}

// The user's data folder: XDG_DATA_HOME when it is absolute (a relative one
// is ignored), else HOME's ".local/share"; none without either.
TEST_F(SystemFoldersTest, TheDataFolderIsXdgDataHomeElseTheHomesLocalShare)
{
    struct TCase
    {
        const char* data; // empty: as if unset
        const char* home;
        std::string expected;
    };
    // The paths are only put together: the test creates none of these folders and still expects
    // their names. As with the documents folder, a trailing slash is dropped.
    const TCase cases[] = {
        {"/users/ann/data/", "/users/ann", "/users/ann/data"},
        {"data", "/users/ann", "/users/ann/.local/share"},
        {"", "/users/ann", "/users/ann/.local/share"},
        {"", "", ""},
    };
    for (const TCase& test : cases)
    {
        SCOPED_TRACE(test.expected);
        EnvironmentOverride data("XDG_DATA_HOME", test.data);
        EnvironmentOverride home("HOME", test.home);
        EXPECT_EQ(std::string(__GetDataPath()), test.expected);
    }
}

} // namespace
