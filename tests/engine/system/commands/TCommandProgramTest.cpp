/*
 * Checks how command text becomes instructions and how these run. Parse splits the text into
 * statements with parameters and line numbers, Resolve looks the commands up and calls those it
 * finds with resolve set, and _Execute calls them again with resolve 0, using the stored index and
 * cache. The tests keep to that order and watch the effects through the fixture's calls, Lines()
 * and LogText(). The manager's current instruction and current script are shared state that a run
 * has to hand back as it found them.
 */
#include "engine/system/commands/TCommandProgram.h"

#include "engine/system/CommandFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using TCommandProgramTest = CommandTest;
using namespace TestCommands;

// An instruction as text: "command(param,param)@line".
std::vector<std::string> Statements(const TCommandProgram& program)
{
    std::vector<std::string> statements;
    for (int i = 0; i < program.Instructions().Count(); ++i)
    {
        const TCommandInstruction& instruction = program.Instructions()[i];
        std::string text = std::string(instruction.command.asChar()) + "(";
        // The second bound keeps the loop inside the parameter array even when count is larger
        // than the number of slots.
        for (int p = 0; p < instruction.count && p < TCommandInstruction::MaxParameters; ++p)
            text += std::string(p ? "," : "") + instruction.parameters[p].asChar();
        statements.push_back(text + ")@" + std::to_string(instruction.line));
    }
    return statements;
}

std::vector<std::string> Literals(const TCommandProgram& program)
{
    std::vector<std::string> texts;
    for (int i = 0; i < program.LiteralNames().Count(); ++i)
        texts.push_back(program.LiteralNames()[i].asChar());
    // Sorted by text so that the expectations do not depend on the order in which the program
    // holds its names.
    std::sort(texts.begin(), texts.end());
    return texts;
}

TEST_F(TCommandProgramTest, StatementsAndLineNumbers)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> statements;
    };
    const Case cases[] = {
        {"set a 1;set b 2", {"set(a,1)@1", "set(b,2)@2"}},
        {"// comment\nquit", {"quit()@2"}},
        {"quit//comment", {}},
        {"set a 1//comment\nquit", {"set(a)@1", "quit()@2"}},
        {"set v \"a;b c\"", {"set(v,a;b c)@1"}},
        {"", {}},
        {" \t \r\n  ", {}},
        {"a\r\nb\n\nc", {"a()@1", "b()@2", "c()@4"}},
        {"x \"one\ntwo\"\ny", {"x(one\ntwo)@1", "y()@2"}},
        {"exec system/system", {"exec(system/system)@1"}},
        {"a / b", {"a(/,b)@1"}},
        {"a \"\" b", {"a(,b)@1"}},
        {"say name\"va lue\"tail", {"say(name,va lue,tail)@1"}},
        {"say \"unclosed word", {"say(\"unclosed word)@1"}},
        {"a <__NC__> b", {"a()@1", "b()@2"}},
        {"a;;b", {"a()@1", "b()@3"}},
        {"p 1 2 3 4 5 6", {"p(1,2,3,4,5,6)@1"}},
    };
    for (const Case& c : cases)
    {
        TCommandProgram program;
        // Parsing reports 0 for every case, including empty text and an unclosed quote.
        EXPECT_EQ(program.Parse(c.text), 0);
        EXPECT_EQ(Statements(program), c.statements) << c.text;
    }
}

TEST_F(TCommandProgramTest, LiteralNamesCarryQuotedWordsNumbersAndUndeclaredCommands)
{
    TCommandProgram program;
    // The plain words and the declared commands test.record and test.echo are left out of the
    // literal names; the number spellings are kept exactly as written.
    program.Parse("test.record plain \"quoted word\" 12 -3.5 0x1F 1e-3 .5 +2\nunknown.command x\ntest.echo");
    EXPECT_EQ(Literals(program), (std::vector<std::string>{"+2", "-3.5", ".5", "0x1F", "12", "1e-3",
                                                           "quoted word", "unknown.command"}));
}

TEST_F(TCommandProgramTest, ResolveLooksCommandsUpOnceAndRunUsesThePositions)
{
    TCommandProgram program;
    program.Parse("test.record a\nmissing.command\ntest.record b c");
    // An undeclared command does not make Resolve fail. Its instruction keeps index -1, and the
    // error waits until the program runs.
    EXPECT_EQ(program.Resolve(), 0);
    const auto& instructions = program.Instructions();
    EXPECT_EQ(instructions[0].index, manager->FindCommand(TName("test.record")));
    EXPECT_EQ(instructions[1].index, -1);
    // The command itself stores 42 during the preparing pass; the undeclared one is never called,
    // so its cache stays at -1.
    EXPECT_EQ(instructions[0].cache[0], 42);
    EXPECT_EQ(instructions[1].cache[0], -1);
    EXPECT_EQ(manager->currentInstruction, nullptr);
    // Error output must be on again after Resolve, or later errors would go unseen.
    EXPECT_EQ(manager->errorOutput, 1);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].resolve, 1);

    // Drops the preparing calls so that the counts below cover the run alone.
    calls.clear();
    program._Execute();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].resolve, 0);
    EXPECT_EQ(calls[0].cache0, 42);
    EXPECT_EQ(calls[1].parameters, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(calls[1].line, 3);
    EXPECT_EQ(Lines(), (std::vector<TOutputLine>{{"^Ierror: 'missing.command': undeclared command", 1}}));
}

TEST_F(TCommandProgramTest, ErrorsOfTheResolvePassAreSilent)
{
    TCommandProgram program;
    program.Parse("test.echo x");
    program.Resolve();
    EXPECT_TRUE(Lines().empty());
    program._Execute();
    EXPECT_EQ(Lines(), (std::vector<TOutputLine>{{"echo x", 0}}));
}

TEST_F(TCommandProgramTest, ASeventhParameterIsAnErrorAndNothingRuns)
{
    TCommandProgram program;
    // The first statement has eight parameters and is skipped in both passes, but the second still
    // runs: one preparing call, then one real call at index 1.
    program.Parse("test.record 1 2 3 4 5 6 7 8\ntest.record ok");
    program.Resolve();
    EXPECT_EQ(calls.size(), 1u); // only the second statement prepares
    program._Execute();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].parameters, (std::vector<std::string>{"ok"}));
    EXPECT_EQ(calls[1].line, 2);
    EXPECT_EQ(Lines(), (std::vector<TOutputLine>{{"^Ierror: 'test.record': too many parameters (at most 6)", 1}}));
}

TEST_F(TCommandProgramTest, ALongWordIsCutWithAWarning)
{
    const std::string word(200, 'w');
    TCommandProgram program;
    program.Parse(("test.record " + word).c_str());
    program.Resolve();
    program._Execute();
    ASSERT_EQ(calls.size(), 2u);
    // Index 0 is the preparing call and index 1 the real one. Of 200 characters 127 are kept.
    EXPECT_EQ(calls[1].parameters, std::vector<std::string>{std::string(127, 'w')});
    EXPECT_NE(LogText().find("Add( 50 , 0 , \"TCommandProgram::Parse(): warning: word of 200 characters cut to 127 "
                             "characters\" );"),
              std::string::npos);
}

TEST_F(TCommandProgramTest, ASlowCommandLogsItsTime)
{
    TCommandProgram program;
    program.Parse("test.slow\ntest.record");
    program.Resolve();
    program._Execute();
    // The whole log is compared, so it also shows that test.record and the preparing pass add no
    // timing line.
    EXPECT_EQ(LogText(), "Add( 0 , 0 , \"TCommandProgram::_Execute(): command 'test.slow' time 0.25s\" );\n");
}

TEST_F(TCommandProgramTest, RunningRestoresTheCallersInstruction)
{
    TCommandInstruction outer{};
    // Plays the part of a command that starts another program while its own instruction is still
    // current.
    manager->currentInstruction = &outer;
    TCommandProgram program;
    program.Parse("test.record");
    program.Resolve();
    program._Execute();
    EXPECT_EQ(manager->currentInstruction, &outer);
    // The pointer refers to a local object and would dangle once the test returns.
    manager->currentInstruction = nullptr;
}

TEST_F(TCommandProgramTest, ExecuteStringRunsALineAsTheConsole)
{
    manager->currentScript = TName("system/outer.qcom");
    manager->ExecuteString("test.record one; test.fail two");
    EXPECT_EQ(manager->currentScript, TName("system/outer.qcom"));
    manager->currentScript = TName();
    ASSERT_EQ(calls.size(), 3u);
    // The line runs with an empty script name although a script was current; the caller's name is
    // put back afterwards.
    EXPECT_EQ(calls[1].script, "");
    EXPECT_EQ(Lines(), (std::vector<TOutputLine>{{"^Ierror: failed two", 1}}));
}

} // namespace
