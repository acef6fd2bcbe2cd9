// The fuzz inputs' text form: the script that writes it from raw files and
// the fuzz-inputs program that turns it back into the same bytes.
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// How a command ended and its standard error. Standard output stays in out.txt, where a test can
// read it until the next run overwrites it.
struct FuzzInputsOutcome
{
    int status;
    std::string errors;
};

// Serves both the script and the program, so the caller passes the whole command line. The
// redirections are added at the end and would cover only the last command of a list, so pass a
// single command.
FuzzInputsOutcome RunCommand(const std::string& command)
{
    const int status = std::system((command + " > out.txt 2> errors.txt").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWholeFile("errors.txt")};
}

// Binary mode keeps every byte as given, line ends included. Empty bytes still create a file,
// which the empty-input case relies on.
void WriteBytes(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A tree of its own for the script, which writes under <its folder>/../fuzz/corpus.
void CopyScript()
{
    fs::create_directories("tree/scripts");
    // The target folder the script is called with; a test that needs another one creates it by
    // writing a file into it.
    fs::create_directories("tree/fuzz/corpus/texture_levels");
    fs::copy_file(FUZZ_INPUT_SCRIPT, "tree/scripts/fuzz-input-to-text.sh");
}

// Gives 2 * 256 + 4 = 516 bytes, with zero bytes and line ends among them. The text form holds 32
// bytes a line, so the tail leaves a last line of just 4 bytes.
std::string EveryByteValue()
{
    std::string bytes;
    for (int round = 0; round < 2; ++round)
        for (int value = 0; value < 256; ++value)
            bytes.push_back(static_cast<char>(value));
    return bytes + "tail";
}

} // namespace

TEST(FuzzInputsTool, ScriptTextGivesBackTheSameBytes)
{
    TemporaryFolder folder;
    CopyScript();
    const std::string bytes = EveryByteValue();
    // The part of the name before the dash chooses the description in the text's first line:
    // "crash" gives the reproducer line checked below.
    WriteBytes("found/crash-0a1b", bytes);
    WriteBytes("found/seed-empty", "");
    for (const char* name : {"crash-0a1b", "seed-empty"})
    {
        const FuzzInputsOutcome run =
            RunCommand(std::string("bash tree/scripts/fuzz-input-to-text.sh texture_levels found/") + name);
        ASSERT_EQ(run.status, 0) << run.errors;
    }
    const fs::path saved = "tree/fuzz/corpus/texture_levels";
    std::istringstream text(ReadWholeFile(saved / "crash-0a1b.hex"));
    std::string line;
    // Two comment lines come first, the description and the byte count, then the bytes in
    // lower-case hex; the third line holds 00 to 1f.
    std::getline(text, line);
    EXPECT_EQ(line, "# texture_levels: reproducer of a crash, since fixed");
    std::getline(text, line);
    EXPECT_EQ(line, "# 516 bytes");
    std::getline(text, line);
    EXPECT_EQ(line, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

    // Both files go into one run because the program drops files from the output folder that the
    // run did not make; a second run would remove the first result.
    const FuzzInputsOutcome run = RunCommand(std::string(FUZZ_INPUTS_PATH) + " out " + (saved / "crash-0a1b.hex").string()
                                             + " " + (saved / "seed-empty.hex").string());
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(ReadWholeFile("out/crash-0a1b"), bytes);
    EXPECT_TRUE(fs::exists("out/seed-empty"));
    EXPECT_EQ(fs::file_size("out/seed-empty"), 0u);
}

TEST(FuzzInputsTool, ScriptConvertsEveryRawInputInPlace)
{
    TemporaryFolder folder;
    CopyScript();
    // The three inputs cover a "cover" name, a "seed" name in a second target, and a file already
    // in text form, which must be neither converted nor counted.
    WriteBytes("tree/fuzz/corpus/texture_levels/cover-77", std::string("\x01\xff", 2));
    WriteBytes("tree/fuzz/corpus/repository/seed-plain", "abc");
    WriteBytes("tree/fuzz/corpus/repository/kept.hex", "# kept\n00\n");
    const FuzzInputsOutcome run = RunCommand("bash tree/scripts/fuzz-input-to-text.sh --all");
    ASSERT_EQ(run.status, 0) << run.errors;
    // Converting in place means the raw file is gone once its .hex file stands beside it.
    EXPECT_FALSE(fs::exists("tree/fuzz/corpus/texture_levels/cover-77"));
    EXPECT_FALSE(fs::exists("tree/fuzz/corpus/repository/seed-plain"));
    EXPECT_EQ(ReadWholeFile("tree/fuzz/corpus/texture_levels/cover-77.hex"),
              "# texture_levels: kept from a fuzz run: reaches code the seeds do not\n# 2 bytes\n01ff\n");
    // A seed's description ends with the rest of its name, "plain"; the bytes of "abc" are 61 62
    // 63.
    EXPECT_EQ(ReadWholeFile("tree/fuzz/corpus/repository/seed-plain.hex"),
              "# repository: seed from our own writers: plain\n# 3 bytes\n616263\n");
    EXPECT_EQ(ReadWholeFile("tree/fuzz/corpus/repository/kept.hex"), "# kept\n00\n");
    EXPECT_NE(ReadWholeFile("out.txt").find("2 inputs converted"), std::string::npos);
}

TEST(FuzzInputsTool, ScriptRefusesAnUnknownTarget)
{
    TemporaryFolder folder;
    CopyScript();
    WriteBytes("found/crash-1", "x");
    const FuzzInputsOutcome run = RunCommand("bash tree/scripts/fuzz-input-to-text.sh no_such_target found/crash-1");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("no fuzz target named no_such_target"), std::string::npos) << run.errors;
}

TEST(FuzzInputsTool, ReadsCommentsBlanksAndEitherCaseAndDropsStaleInputs)
{
    TemporaryFolder folder;
    // Mixes what the reader must skip or accept: a blank line, spaces, a tab, a carriage return,
    // an indented comment and digits of both cases. What remains is 00 ff 7a ab.
    WriteBytes("in/a.hex", "# a comment\n\n  00 Ff\t7a\r\n   # another\nAB\n");
    WriteBytes("out/stale", "old");
    const FuzzInputsOutcome run = RunCommand(std::string(FUZZ_INPUTS_PATH) + " out in/a.hex");
    ASSERT_EQ(run.status, 0) << run.errors;
    // The explicit length is needed: the first byte is zero and would otherwise end the string at
    // once.
    EXPECT_EQ(ReadWholeFile("out/a"), std::string("\x00\xff\x7a\xab", 4));
    EXPECT_FALSE(fs::exists("out/stale"));
}

TEST(FuzzInputsTool, ReportsFaultsWithFileAndLine)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"digit.hex", "# x\n00\n0g\n", "in/digit.hex(3): error: not a hex digit: 'g'\n"},
        {"odd.hex", "001\n", "in/odd.hex(1): error: odd number of hex digits\n"},
        {"split.hex", "0\n0\n", "in/split.hex(1): error: odd number of hex digits\n"},
        {"raw", "00\n", "in/raw: error: an input's text form ends in .hex\n"},
    };
    TemporaryFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteBytes(fs::path("in") / c.name, c.text);
        const FuzzInputsOutcome run = RunCommand(std::string(FUZZ_INPUTS_PATH) + " out in/" + c.name);
        EXPECT_EQ(run.status, 1);
        // The whole output is compared, so each fault must be reported once and with nothing
        // around it.
        EXPECT_EQ(run.errors, c.error);
    }
    // A file that cannot be read has no line to name either.
    const FuzzInputsOutcome missing = RunCommand(std::string(FUZZ_INPUTS_PATH) + " out in/none.hex");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.errors, "in/none.hex: error: cannot read the file\n");
}
