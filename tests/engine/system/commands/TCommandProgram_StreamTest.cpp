/*
 * Checks the binary form of a program: its byte layout, that it runs after loading without a
 * Resolve, and which damaged inputs are refused. Compile parses, resolves and writes a text, Load
 * reads bytes back through a memory stream, and the tests measure or alter the bytes in between.
 * Resolve has to come before writing because the command indices and cache values are part of the
 * records. The signature stored with the program ties it to the set of commands it was resolved
 * against.
 */
#include "engine/system/commands/TCommandProgram.h"

#include "engine/system/CommandFixture.h"
#include "core/stream/TMemoryStream.h"
#include "core/system/TNameManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using TCommandProgramStreamTest = CommandTest;
using namespace TestCommands;

// Copies the content out, so the result stays valid after the stream is gone.
std::vector<uint8_t> Bytes(TMemoryStream& stream)
{
    return std::vector<uint8_t>(stream.GetBuffer(0), stream.GetBuffer(0) + stream.GetSize());
}

uint32_t DwordAt(const std::vector<uint8_t>& bytes, size_t at)
{
    // Low byte first. The top byte is cast before the shift because a byte is promoted to signed
    // int, where a value of 0x80 or more would reach the sign bit.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

void PutDword(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Takes the bytes by value, so the stream reads from a private copy that lives until loading has
// finished.
int Load(TCommandProgram& program, std::vector<uint8_t> bytes)
{
    TMemoryStream stream;
    stream.Open(bytes.data(), static_cast<int>(bytes.size()));
    return program.LoadFromStream(stream);
}

class Compiled : public TCommandProgramStreamTest
{
protected:
    std::vector<uint8_t> Compile(const char* text)
    {
        TCommandProgram program;
        program.Parse(text);
        program.Resolve();
        TMemoryStream stream;
        program.WriteToStream(stream, manager->GetSignature());
        return Bytes(stream);
    }
};

TEST_F(Compiled, TheFileIsTheHeaderTheNameBlockAndTheInstructions)
{
    const std::vector<uint8_t> bytes = Compile("test.record \"hi\" word\n\nnope");
    // Literal names, sorted by value: "hi" and the undeclared "nope".
    const TName hi("hi"), nope("nope");
    // Names are ordered by their value, not by their text, so which of the two comes first is
    // worked out here.
    const TName first = hi < nope ? hi : nope;
    // Each entry has 7 bytes besides its text: 2 for the length, 4 for the value and 1 for the
    // closing zero. That gives 9 + 11 = 20 bytes.
    const uint32_t blockSize = (2 + 7) + (4 + 7);
    // Five header fields of 4 bytes, the name block and two records of 56 bytes: 20 + 20 + 112 =
    // 152.
    ASSERT_EQ(bytes.size(), 20 + blockSize + 2 * 56);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "cp10");
    EXPECT_EQ(DwordAt(bytes, 4), manager->GetSignature());
    EXPECT_EQ(DwordAt(bytes, 8), 2u);
    EXPECT_EQ(DwordAt(bytes, 12), blockSize);
    EXPECT_EQ(DwordAt(bytes, 16), 2u);
    const size_t firstLength = first == hi ? 2 : 4;
    EXPECT_EQ(bytes[20] | bytes[21] << 8, static_cast<int>(firstLength));
    EXPECT_EQ(DwordAt(bytes, 22), first.Value());
    // Building a string from the bare pointer relies on the zero stored after the text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[26])), first.asChar());

    const size_t record = 20 + blockSize;
    EXPECT_EQ(DwordAt(bytes, record), TName("test.record").Value());
    EXPECT_EQ(DwordAt(bytes, record + 4), 2u);
    EXPECT_EQ(DwordAt(bytes, record + 8), hi.Value());
    EXPECT_EQ(DwordAt(bytes, record + 12), TName("word").Value());
    // Slots beyond the parameter count have to be zero; the loader refuses a file in which they
    // are not.
    for (size_t slot = 2; slot < 6; ++slot)
        EXPECT_EQ(DwordAt(bytes, record + 8 + 4 * slot), 0u);
    EXPECT_EQ(DwordAt(bytes, record + 32), 1u); // line 1, reserved 0
    EXPECT_EQ(DwordAt(bytes, record + 36), static_cast<uint32_t>(manager->FindCommand(TName("test.record"))));
    EXPECT_EQ(DwordAt(bytes, record + 40), 42u);
    EXPECT_EQ(DwordAt(bytes, record + 44), 0xFFFFFFFFu);
    // The second record starts 56 bytes later. Its index is -1, stored as all ones, because nope
    // is undeclared.
    EXPECT_EQ(DwordAt(bytes, record + 56 + 32), 3u);
    EXPECT_EQ(DwordAt(bytes, record + 56 + 36), 0xFFFFFFFFu);
}

TEST_F(Compiled, ALoadedProgramRunsWithoutAResolvePass)
{
    const std::vector<uint8_t> bytes = Compile("test.record 0x1F 1e-3\nundeclared.thing");
    // Compiling has already called test.record once in its preparing pass. After this, the single
    // call found below must come from _Execute, and its 42 from the file.
    calls.clear();
    TCommandProgram program;
    ASSERT_EQ(Load(program, bytes), TCommandProgram::LoadOk);
    program._Execute();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].resolve, 0);
    EXPECT_EQ(calls[0].cache0, 42);
    EXPECT_EQ(calls[0].parameters, (std::vector<std::string>{"0x1F", "1e-3"}));
    EXPECT_EQ(Lines(), (std::vector<TOutputLine>{{"^Ierror: 'undeclared.thing': undeclared command", 1}}));
}

TEST_F(Compiled, LoadingMakesTheLiteralTextsKnownAndKeepsThem)
{
    const std::vector<uint8_t> bytes = Compile("test.record \"a quoted text\" 2.5");
    // Another process: a name manager that has never seen the texts.
    TrackedDelete(g_NameManager);
    // Replaced only after compiling, so the texts can reach the new manager through the loaded
    // file alone.
    g_NameManager = TrackedNew<TNameManager>();
    TCommandProgram program;
    ASSERT_EQ(Load(program, bytes), TCommandProgram::LoadOk);
    for (const char* text : {"a quoted text", "2.5"})
    {
        EXPECT_STREQ(TName(text, 0).asChar(), text);
        EXPECT_GE(g_NameManager->KeptStore().Find(static_cast<int32_t>(TName(text, 0).Value())), 0);
    }
}

TEST_F(Compiled, ANameBlockAbove2048BytesLoads)
{
    std::string text = "test.record";
    // The number keeps the words distinct once the letters repeat after 26. Ten entries of 68
    // bytes and thirty of 69 make 2750 bytes. Each round also opens a new statement, which gives
    // 41 in all.
    for (int i = 0; i < 40; ++i)
        text += " \"" + std::string(60, static_cast<char>('a' + i % 26)) + std::to_string(i) + "\"\ntest.record";
    const std::vector<uint8_t> bytes = Compile(text.c_str());
    EXPECT_GT(DwordAt(bytes, 12), 2048u);
    TCommandProgram program;
    EXPECT_EQ(Load(program, bytes), TCommandProgram::LoadOk);
    EXPECT_EQ(program.Instructions().Count(), 41);
}

TEST_F(Compiled, BadFilesAreRefusedWithTheirReason)
{
    const std::vector<uint8_t> good = Compile("test.record \"x\" 1\ntest.echo");
    // Offset of the first instruction record, after the header and the name block.
    const size_t block = 20 + DwordAt(good, 12);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int result;
    };
    std::vector<Case> cases;
    // Builds one case by overwriting four bytes of a copy of the good file, so each case differs
    // from it in one place.
    auto changed = [&](const char* what, size_t at, uint32_t value, int result) {
        std::vector<uint8_t> bytes = good;
        PutDword(bytes, at, value);
        cases.push_back({what, bytes, result});
    };
    cases.push_back({"empty", {}, TCommandProgram::LoadHeaderShort});
    cases.push_back({"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 19), 1});
    // Written low byte first this reads "cp11", one character away from the expected "cp10".
    changed("magic", 0, 0x31317063, TCommandProgram::LoadWrongMagic);
    changed("other build", 4, manager->GetSignature() + 1, TCommandProgram::LoadSignatureDiffers);
    // A cut in the records has its own result, while a cut in the name block counts as invalid.
    cases.push_back({"inside the instructions", std::vector<uint8_t>(good.begin(), good.end() - 1),
                     TCommandProgram::LoadInstructionsShort});
    cases.push_back({"inside the names", std::vector<uint8_t>(good.begin(), good.begin() + block - 2),
                     TCommandProgram::LoadInvalid});
    changed("name count", 8, 3, TCommandProgram::LoadInvalid);
    changed("negative name count", 8, 0xFFFFFFFF, TCommandProgram::LoadInvalid);
    changed("name block size", 12, 0x7FFFFFFF, TCommandProgram::LoadInvalid);
    // With 56 bytes per record this count exceeds 32 bits when multiplied out, and must still be
    // recognised as more than the file holds.
    changed("instruction count", 16, 0x7FFFFFFF, TCommandProgram::LoadInstructionsShort);
    changed("negative instruction count", 16, 0x80000000, TCommandProgram::LoadInvalid);
    // One record fewer than stored leaves 56 bytes over, which is refused just like the single
    // trailing byte below.
    changed("instruction count too small", 16, 1, TCommandProgram::LoadInvalid);
    changed("name length", 20, 0xFFFF, TCommandProgram::LoadInvalid);
    changed("name value", 22, 12345, TCommandProgram::LoadInvalid);
    changed("parameter count", block + 4, 8, TCommandProgram::LoadInvalid);
    // Offset 20 is the fourth slot, while the statement has two parameters.
    changed("slot past the count", block + 20, 5, TCommandProgram::LoadInvalid);
    changed("reserved", block + 32, 0x00010001, TCommandProgram::LoadInvalid);
    // The index is in range but belongs to another command than the record names. The "other
    // command" case is the reverse: the name changes and the index stays.
    changed("command index", block + 36, static_cast<uint32_t>(manager->FindCommand(TName("test.echo"))),
            TCommandProgram::LoadInvalid);
    changed("index out of range", block + 36, 1000, TCommandProgram::LoadInvalid);
    changed("other command", block, TName("test.echo").Value(), TCommandProgram::LoadInvalid);
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    cases.push_back({"trailing byte", longer, TCommandProgram::LoadInvalid});

    for (const Case& c : cases)
    {
        TCommandProgram program;
        // Gives the program one statement of its own. The good file has two, so a count of 1
        // afterwards shows that nothing was taken over.
        program.Parse("test.record kept");
        EXPECT_EQ(Load(program, c.bytes), c.result) << c.what;
        // A refused file leaves the program as it was.
        EXPECT_EQ(program.Instructions().Count(), 1) << c.what;
    }
}

} // namespace
