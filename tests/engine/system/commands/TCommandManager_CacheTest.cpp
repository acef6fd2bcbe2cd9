/*
 * Follows a script from its source in the system folder through compilation into the cache to
 * loading and running. Execute compares the compiled file's time with the source's, compiles when
 * they differ or the file does not load, and then runs the result; the tests tell the two paths
 * apart by the recorded resolve passes and the log. Nested runs, the locked start-up run and the
 * reporting of script errors are covered too. Execute gives 0 for a script that ran, 1 for a
 * missing source and 2 when no usable compiled file can be had.
 */
#include "engine/system/commands/TCommandManager.h"

#include "engine/system/CommandFixture.h"
#include "core/system/CoreStartup.h"
#include "core/system/FileTime.h"

#include "core/system/TNameManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace TestCommands;
namespace fs = std::filesystem;

class TCommandManagerCacheTest : public CommandTest
{
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        // The project name becomes a folder in the cache path, so it must agree with the one
        // spelled out in CacheFile.
        __SetProjectName(TName("timberfall"), TName());
        fs::create_directory("system");
    }

    static void WriteScript(const std::string& name, const std::string& text)
    {
        std::ofstream(name, std::ios::binary) << text;
    }

    // The compiled file of a script name.
    fs::path CacheFile(const char* script) const
    {
        // The file is named after the value of the name as it was handed to Execute, "demo" and
        // not "system/demo.qcom". Eight digits, ".qcom" and the terminator need 14 of the 16
        // characters.
        char name[16];
        snprintf(name, sizeof(name), "%08x.qcom", TName(script, 0).Value());
        return fs::path(TempFolder()) / ".quellarycache/timberfall/.command" / name;
    }

    // Resolve passes run only when a script is compiled.
    static int Compilations()
    {
        // Counts resolved test.record calls, not compiled files: a script with two such lines adds
        // 2 each time it is compiled, and test.echo adds nothing.
        int count = 0;
        for (const TRecordedCall& call : calls)
            count += call.resolve;
        return count;
    }

    // The log lines of the command manager and its programs.
    std::string CommandLog() const
    {
        std::string lines;
        std::istringstream log(LogText());
        for (std::string line; std::getline(log, line);)
        {
            // Other parts of the engine may log as well; keeping only these lines lets the tests
            // compare the text as a whole.
            if (line.find("TCommand") != std::string::npos)
                lines += line + "\n";
        }
        return lines;
    }

    static void Touch(const std::string& file)
    {
        // Two writes in quick succession can get the same time on a coarse file system clock, so
        // the time is moved on by a clear margin.
        fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
    }
};

TEST_F(TCommandManagerCacheTest, AScriptIsCompiledOnceAndThenLoaded)
{
    WriteScript("system/demo.qcom", "test.record 0x1F\ntest.echo \"a b\"");
    EXPECT_EQ(manager->Execute(TName("demo")), 0);
    EXPECT_TRUE(fs::exists(CacheFile("demo")));
    // The compiled file is given its source's time. Equal times are what marks it as up to date on
    // the next run.
    EXPECT_EQ(__GetFileTime(CacheFile("demo").c_str(), 0), __GetFileTime("system/demo.qcom", 0));
    const std::string firstLog = CommandLog();
    EXPECT_EQ(firstLog,
              "Add( 0 , 0 , \"TCommandManager::Execute(): command source file 'system/demo.qcom' changed\" );\n");

    EXPECT_EQ(manager->Execute(TName("demo")), 0);
    // The second run adds no "changed" line, so the compiled file was taken as it stood.
    EXPECT_EQ(CommandLog(), firstLog);
    EXPECT_EQ(Compilations(), 1);
    EXPECT_EQ(Lines(), (std::vector<TOutputLine>{{"echo a b", 0}, {"echo a b", 0}}));
    ASSERT_EQ(calls.size(), 5u); // record resolved and run, echo run; record and echo run
    EXPECT_EQ(calls[3].parameters, std::vector<std::string>{"0x1F"});
    EXPECT_EQ(calls[3].script, "system/demo.qcom");
    // No resolve pass took place in the second run, so this cached value was read from the
    // compiled file.
    EXPECT_EQ(calls[3].cache0, 42);
    EXPECT_EQ(manager->currentScript, TName());
}

TEST_F(TCommandManagerCacheTest, ANewSourceTimeRecompiles)
{
    WriteScript("system/demo.qcom", "test.record one");
    manager->Execute(TName("demo"));
    WriteScript("system/demo.qcom", "test.record two");
    // Comes after the write, which would set the time anew. The two texts have the same length, so
    // the time is what gives the change away.
    Touch("system/demo.qcom");
    manager->Execute(TName("demo"));
    EXPECT_EQ(Compilations(), 2);
    EXPECT_EQ(calls.back().parameters, std::vector<std::string>{"two"});
    const std::string changed =
        "Add( 0 , 0 , \"TCommandManager::Execute(): command source file 'system/demo.qcom' changed\" );\n";
    // The line appears twice because a first run, with no compiled file yet, is logged as a change
    // too.
    EXPECT_EQ(CommandLog(), changed + changed);
}

TEST_F(TCommandManagerCacheTest, ABadCompiledFileIsRecompiledSilently)
{
    WriteScript("system/demo.qcom", "test.record one\ntest.record two");
    manager->Execute(TName("demo"));
    // Taken after the first compilation; the comparison at the end shows that none of the repairs
    // below logged anything.
    const std::string log = LogText();
    ASSERT_NE(log.find("changed"), std::string::npos);
    const uintmax_t size = fs::file_size(CacheFile("demo"));
    const int64_t time = __GetFileTime(CacheFile("demo").c_str(), 0);

    // A description for failure messages and a function that spoils the file, given the size of
    // the intact one. The lambdas capture nothing, so they convert to plain function pointers.
    struct Damage
    {
        const char* what;
        void (*apply)(const fs::path&, uintmax_t);
    };
    const Damage damages[] = {
        {"cut inside the instructions", [](const fs::path& file, uintmax_t size) { fs::resize_file(file, size - 30); }},
        {"cut inside the header", [](const fs::path& file, uintmax_t) { fs::resize_file(file, 12); }},
        {"another build's signature",
         [](const fs::path& file, uintmax_t) {
             // Opened for reading and writing together, because opening for output alone would
             // empty the file. The signature lies in bytes 4 to 7.
             std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
             stream.seekp(4);
             stream.write("\x01\x02\x03\x04", 4);
         }},
        {"a wrong command position",
         [](const fs::path& file, uintmax_t size) {
             std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
             // Counted from the end of the intact file, this is 20 bytes before it, inside the
             // last instruction. The four bytes written make 127 on a little-endian machine.
             stream.seekp(static_cast<std::streamoff>(size - 56 + 36));
             stream.write("\x7f\x00\x00\x00", 4);
         }},
    };
    for (const Damage& damage : damages)
    {
        calls.clear();
        // Each round spoils the file that the round before had compiled again, which is why its
        // size is checked at the end of every round.
        damage.apply(CacheFile("demo"), size);
        // Spoiling the file gives it a new time. Without putting the old one back, the script
        // would be recompiled and logged as changed, and the damage itself would go untested.
        __SetFileTime(CacheFile("demo").lexically_relative(TempFolder()).c_str(), time);
        EXPECT_EQ(manager->Execute(TName("demo")), 0) << damage.what;
        EXPECT_EQ(Compilations(), 2) << damage.what;
        // Two resolve passes and two runs: no instruction of the damaged file was carried out
        // before the fault was noticed.
        EXPECT_EQ(calls.size(), 4u) << damage.what;
        EXPECT_EQ(fs::file_size(CacheFile("demo")), size) << damage.what;
    }
    EXPECT_EQ(LogText(), log);
}

TEST_F(TCommandManagerCacheTest, AFreshFileThatStillFailsIsNotCompiledAgain)
{
    // Another text with the value of "quoted" was interned first, so the
    // compiled file carries a text that does not hash to its value.
    g_NameManager->Add(TName("quoted", 0).Value(), "another text");
    WriteScript("system/demo.qcom", "test.record \"quoted\"");
    // The new file fails to load just like a damaged one would, and Execute gives up with 2
    // instead of compiling over and over.
    EXPECT_EQ(manager->Execute(TName("demo")), 2);
    // Compiled (resolved) once, never run.
    EXPECT_EQ(Compilations(), 1);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_NE(LogText().find("Add( 90 , 0 , \"TCommandManager::Execute(): error: unable to load compiled file "
                             "'.quellarycache/timberfall/.command/"),
              std::string::npos);
}

TEST_F(TCommandManagerCacheTest, AMissingSourceIsNotRun)
{
    EXPECT_EQ(manager->Execute(TName("none")), 1);
    EXPECT_NE(LogText().find("Add( 90 , 0 , \"TCommandManager::Compile(): error: missing resource "
                             "'system/none.qcom'\" );\n"),
              std::string::npos);

    // A compiled file whose source is gone is not run either.
    WriteScript("system/gone.qcom", "test.record");
    manager->Execute(TName("gone"));
    fs::remove("system/gone.qcom");
    // Drops the calls of the good run, so that the check below sees only the second attempt.
    calls.clear();
    EXPECT_EQ(manager->Execute(TName("gone")), 1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(TCommandManagerCacheTest, ACacheThatCannotBeWrittenFailsWithTwo)
{
    WriteScript("system/demo.qcom", "test.record");
    // A plain file under the cache folder's name keeps the folders below it from being created, so
    // the compiled file cannot be opened.
    std::ofstream(fs::path(TempFolder()) / ".quellarycache") << "a file where the folder belongs";
    EXPECT_EQ(manager->Execute(TName("demo")), 2);
    // Not even a resolve pass is recorded, so the failure to open the output comes before the
    // commands are resolved.
    EXPECT_TRUE(calls.empty());
    char expected[128];
    snprintf(expected, sizeof(expected),
             "TCommandManager::Compile(): error: unable to open file '.quellarycache/timberfall/.command/%08x.qcom'",
             TName("demo", 0).Value());
    EXPECT_NE(LogText().find(expected), std::string::npos);
}

TEST_F(TCommandManagerCacheTest, PurgeDeletesEveryCompiledScript)
{
    WriteScript("system/one.qcom", "test.record");
    WriteScript("system/two.qcom", "test.record");
    manager->Execute(TName("one"));
    manager->Execute(TName("two"));
    // Lies in the same folder under another extension and has to survive the purge.
    const fs::path keep = CacheFile("one").parent_path() / "notes.txt";
    std::ofstream(keep) << "not a script";
    manager->PurgeCache();
    EXPECT_FALSE(fs::exists(CacheFile("one")));
    EXPECT_FALSE(fs::exists(CacheFile("two")));
    EXPECT_TRUE(fs::exists(keep));
    calls.clear();
    manager->Execute(TName("one"));
    // With its compiled file gone the unchanged source is compiled again; its single line makes
    // one resolve pass.
    EXPECT_EQ(Compilations(), 1);
}

TEST_F(TCommandManagerCacheTest, AScriptRunsAnotherAndGetsItsPlaceBack)
{
    WriteScript("system/outer.qcom", "test.record\ntest.exec \"inner\"\ntest.fail after\ntest.exec \"inner\"");
    WriteScript("system/inner.qcom", "test.fail inner\ntest.record");
    EXPECT_EQ(manager->Execute(TName("outer")), 0);
    EXPECT_EQ(execResults, (std::vector<int>{0, 0}));
    EXPECT_EQ(Lines(), (std::vector<TOutputLine>{{"^Isystem/inner.qcom(1): error: failed inner", 1},
                                                 {"^Isystem/outer.qcom(3): error: failed after", 1},
                                                 {"^Isystem/inner.qcom(1): error: failed inner", 1}}));
    EXPECT_EQ(manager->currentScript, TName());
    // Both the script name and the instruction are put back at the outermost level, so later
    // console errors carry no stale place.
    EXPECT_EQ(manager->currentInstruction, nullptr);
}

TEST_F(TCommandManagerCacheTest, TheStartUpScriptOpensTheFileSystemOnlyWhileItCompilesAndLoads)
{
    WriteScript("system/boot.qcom", "test.lockstate\ntest.fail boot");
    g_FileSystemLock->Lock();
    // Takes the path with its folder, "system/boot", where Execute would put "system/" in front
    // itself. It is called with the file system locked and has to open it to read the source and
    // write the compiled file.
    EXPECT_EQ(manager->__SystemExecute(TName("system/boot")), 0);
    // The state was recorded by the script's own command, so the lock was back on before the first
    // instruction ran.
    EXPECT_EQ(lockStates, std::vector<bool>{true});
    EXPECT_TRUE(IsFileSystemLocked());
    EXPECT_EQ(g_FileSystemLock->Root(), TName("."));
    EXPECT_EQ(Lines(), (std::vector<TOutputLine>{{"^Isystem/boot.qcom(2): error: failed boot", 1}}));
    EXPECT_TRUE(fs::exists(CacheFile("system/boot")));

    // A missing start-up script leaves the file system locked as well.
    EXPECT_EQ(manager->__SystemExecute(TName("system/missing")), 1);
    EXPECT_TRUE(IsFileSystemLocked());
    Unlock();
    const std::string log = LogText();
    const std::string prefix = "TCommandManager::__SystemExecute(): ";
    for (const std::string& line : {prefix + "'system/boot'", prefix + "command source file 'system/boot.qcom' changed",
                                    prefix + "execute", prefix + "'system/missing'",
                                    std::string("TCommandManager::Compile(): error: missing resource "
                                                "'system/missing.qcom'")})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // First and last occurrence are the same, so the line was logged once: for the script that
    // ran, not for the missing one.
    EXPECT_EQ(log.find(prefix + "execute"), log.rfind(prefix + "execute"));
}

} // namespace

namespace {

// A script that runs itself, and two that run each other, stop at the depth
// limit with one error line naming the script; every level then goes on
// with its next instruction.
TEST_F(TCommandManagerCacheTest, ScriptsThatRunThemselvesStopAtTheDepthLimit)
{
    struct TCase
    {
        const char* first;
        std::vector<std::pair<std::string, std::string>> scripts;
        const char* error;
    } cases[] = {
        {"self", {{"self", "test.exec \"self\"\ntest.record"}},
         "^Isystem/self.qcom(1): error: 'self': scripts nest deeper than 16 runs"},
        {"ping",
         {{"ping", "test.exec \"pong\"\ntest.record"}, {"pong", "test.record\ntest.exec \"ping\"\ntest.record"}},
         "^Isystem/pong.qcom(2): error: 'ping': scripts nest deeper than 16 runs"},
    };
    for (const TCase& c : cases)
    {
        for (const auto& [name, text] : c.scripts)
            WriteScript("system/" + name + ".qcom", text);
        calls.clear();
        execResults.clear();
        Lines().clear();

        EXPECT_EQ(manager->Execute(TName(c.first)), 0) << c.first;
        EXPECT_EQ(Lines(), (std::vector<TOutputLine>{{c.error, 1}})) << c.first;
        // The innermost exec is refused, the 15 around it ran.
        ASSERT_EQ(execResults.size(), 16u) << c.first;
        // An exec records its result when it returns, so the innermost one, the refused one, comes
        // first.
        EXPECT_EQ(execResults.front(), TCommandManager::RunTooDeep) << c.first;
        // The refusal does not spread outwards: each enclosing run still ends with 0.
        EXPECT_EQ(std::count(execResults.begin(), execResults.end(), 0), 15) << c.first;
        EXPECT_EQ(manager->currentScript, TName()) << c.first;
        EXPECT_NE(LogText().find(std::string("\"TCommandManager::Execute(): error: '") + c.first +
                                 "': scripts nest deeper than 16 runs\""),
                  std::string::npos);
    }
}

} // namespace

namespace {

// A settings script runs before anyone can see the console: each of its
// errors reaches the log too, with the script's name and line.
TEST_F(TCommandManagerCacheTest, AScriptsErrorsReachTheLogWithItsNameAndLine)
{
    struct TGarbage
    {
        const char* script;
        const char* text;
        const char* error;
    };
    const TGarbage cases[] = {
        {"settings", "test.record 1\nno.such.command 2\n", "system/settings.qcom(2): 'no.such.command': undeclared command"},
        {"badargument", "test.record 1\n\ntest.fail bad\n", "system/badargument.qcom(3): failed bad"},
        {"openquote", "test.record 1\ntest.echo \"open\ntest.record 2\n", "system/openquote.qcom(2): unterminated quote"},
        {"control", "test.record 1;test.record \x01\n", "system/control.qcom(2): unexpected control character 0x01"},
    };
    for (const TGarbage& garbage : cases)
    {
        SCOPED_TRACE(garbage.script);
        WriteScript(std::string("system/") + garbage.script + ".qcom", garbage.text);
        Lines().clear();
        // Errors inside a script do not change the result: a script that was loaded and run gives
        // 0.
        EXPECT_EQ(manager->Execute(TName(garbage.script)), 0);
        EXPECT_EQ(LogLinesAt(90, std::string("TCommandManager::PrintError(): error: ") + garbage.error).size(), 1u);
        // The console puts "error: " after the place, while the log has it in front. Inserting it
        // behind the first ": " turns "system/settings.qcom(2): 'no" into
        // "system/settings.qcom(2): error: 'no".
        const std::string console = std::string(garbage.error).insert(std::string(garbage.error).find(": ") + 2,
                                                                      "error: ");
        bool shown = false;
        // Searches all lines instead of comparing the list, since a script may print other output
        // around its error.
        for (const TOutputLine& line : Lines())
            shown = shown || line.text == "^I" + console;
        EXPECT_TRUE(shown) << console;
    }
}

TEST_F(TCommandManagerCacheTest, AConsoleLinesErrorReachesTheLogWithoutAScript)
{
    manager->ExecuteString("no.such.command");
    // Outside a script there is no name or line to give, so the message follows the prefix
    // directly.
    EXPECT_EQ(LogLinesAt(90, "TCommandManager::PrintError(): error: 'no.such.command': undeclared command").size(), 1u);
}

} // namespace
