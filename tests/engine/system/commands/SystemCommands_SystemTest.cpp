/*
 * Runs the exec, terminate, system and compress commands as console lines and checks what each
 * leaves behind: recorded calls, log text, lock state, files on disk or the way the process ends.
 * The set-up names the project and creates the folder that exec reads its scripts from, relative
 * to the current directory. Cases that end in an exit or a fatal error go through an alias of the
 * same fixture class.
 */
#include "FatalMatcher.h"
#include "engine/system/SystemCommandFixture.h"
#include "core/stream/CompressedFile.h"
#include "core/system/CoreStartup.h"
#include "core/system/TFileSystemLock.h"
#include "core/system/TPlugin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace TestCommands;

class TSystemTestDriver : public TPlugin
{
};

// Registers the empty class under its base, so that system.driver can find it by that pair of
// names.
QUELLARY_PLUGIN(TSystemTestDriver, TPlugin);

class SystemCommandsSystemTest : public SystemCommandTest
{
protected:
    void SetUp() override
    {
        SystemCommandTest::SetUp();
        __SetProjectName(TName("timberfall"), TName());
        // exec turns "hello" into system/hello.qcom, and an ofstream creates no folders, so this
        // one must exist before a script is written.
        fs::create_directory("system");
    }

    static void WriteFile(const std::string& name, const std::string& text)
    {
        // Binary mode keeps "\n" as one byte on every platform; the sizes expected by the
        // completion test depend on it.
        std::ofstream(name, std::ios::binary) << text;
    }
};

using SystemCommandsSystemDeath = SystemCommandsSystemTest;

TEST_F(SystemCommandsSystemTest, ExecRunsAScriptOfTheSystemFolder)
{
    WriteFile("system/hello.qcom", "test.record first\ntest.record second\n");
    EXPECT_TRUE(Run("exec hello").empty());

    ASSERT_EQ(calls.size(), 4u); // two resolve passes, two runs
    // Both lines are resolved before either runs, so indexes 0 and 1 belong to the resolve pass
    // and the runs start at 2.
    EXPECT_EQ(calls[2].parameters, std::vector<std::string>{"first"});
    EXPECT_EQ(calls[3].parameters, std::vector<std::string>{"second"});
    EXPECT_EQ(calls[3].script, "system/hello.qcom");
}

TEST_F(SystemCommandsSystemTest, ExecOfAMissingScriptIsLogged)
{
    Run("exec nothing");
    EXPECT_NE(LogText().find("TCommandManager::Compile(): error: missing resource 'system/nothing.qcom'"),
              std::string::npos);
}

// The scripts by the names exec takes, with their sizes.
TEST_F(SystemCommandsSystemTest, ExecCompletesTheScriptsOfTheSystemFolder)
{
    WriteFile("system/settings.qcom", "set test.int 1\n");
    WriteFile("system/device.qcom", "\n");
    // Has another extension, so it must not show up among the completions.
    WriteFile("system/notes.txt", "not a script");

    TCompletionList completions;
    TCompletionList descriptions;
    manager->GetCompletion("exec ", completions, descriptions);
    ASSERT_EQ(completions.Count(), 2);
    EXPECT_STREQ(completions[0].c_str(), "exec device ");
    // The number is the file size in bytes: the lone newline gives 1b, and "set test.int 1" with
    // its newline gives 15b.
    EXPECT_STREQ(descriptions[0].c_str(), "|100^>1b");
    EXPECT_STREQ(completions[1].c_str(), "exec settings ");
    EXPECT_STREQ(descriptions[1].c_str(), "|100^>15b");
}

// The exit code is 1337; the parent sees its low eight bits. (The log line
// is checked by the program's end-to-end tests.)
TEST_F(SystemCommandsSystemDeath, TerminateEndsTheProcessAtOnce)
{
    // EXPECT_EXIT runs the statement in a child process, so the test program survives. 1337 & 0xFF
    // is 57, and the empty pattern accepts whatever is written to stderr.
    EXPECT_EXIT(manager->ExecuteString("terminate"), ::testing::ExitedWithCode(1337 & 0xFF), "");
}

TEST_F(SystemCommandsSystemTest, SystemDirectoryUnlocksTheFileSystem)
{
    g_FileSystemLock->Lock();
    // The quotes keep the two words together as one parameter, which becomes the root.
    EXPECT_TRUE(Run("system.directory \"game data\"").empty());
    EXPECT_FALSE(g_FileSystemLock->IsLocked());
    EXPECT_EQ(g_FileSystemLock->Root(), TName("game data"));
}

TEST_F(SystemCommandsSystemTest, SystemDriverAcceptsARegisteredPlugin)
{
    EXPECT_TRUE(Run("system.driver TPlugin TSystemTestDriver").empty());
}

TEST_F(SystemCommandsSystemDeath, SystemDriverOfAMissingPluginIsFatal)
{
    // The command takes the base first and the plugin second; the message prints them the other
    // way round.
    EXPECT_FATAL(manager->ExecuteString("system.driver TPlugin TNothing"), "plugin",
                 "plugin 'TNothing'::'TPlugin' not found");
}

TEST_F(SystemCommandsSystemTest, CompressPacksAFile)
{
    WriteFile("plain.txt", "some text to pack, some text to pack");
    EXPECT_TRUE(Run("compress plain.txt packed.inda").empty());

    EXPECT_EQ(ReadWholeFile("packed.inda").substr(0, 4), "INDA");
    DArray<uint8_t, 0> data;
    // The file on disk starts with the INDA mark, yet this reader hands back the unpacked text.
    ASSERT_EQ(__ReadFileOverlapped("packed.inda", &data), ReadDone);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.Data()), data.Count()),
              "some text to pack, some text to pack");
}

TEST_F(SystemCommandsSystemTest, CompressReportsAFailure)
{
    EXPECT_EQ(Run("compress nothing.txt packed.inda"),
              std::vector<std::string>{"^Ierror: unable to compress 'nothing.txt' into 'packed.inda'"});
}

} // namespace
