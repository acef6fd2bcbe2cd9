// The console commands of the input bindings and their completions.
#include "InputFixture.h"
#include "core/system/Clipboard.h"

#include <algorithm>
#include <cstring>

namespace {

// Also records the text that the command manager puts into the console's input line, which
// completion by key press relies on.
class TInputLineRecorder : public TConsoleRecorder
{
public:
    void OnSetInput(const char* text) override { inputs.push_back(text); }
    std::vector<std::string> inputs;
};

// Loads the actions Jump and Fire into the fixture's manager and drives the commands by their text
// lines. The tests read bindings back from the vector, so the manager works on that storage in
// place: growing the vector after SetUp would leave the manager with a stale pointer.
class InputCommandsTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        actions = {MakeAction("Jump"), MakeAction("Fire")};
        manager->SetArray(TInputAction::TypeId, actions.data(), static_cast<int32_t>(actions.size()));
        // The index block maps names to places in the array just set, so both must come from the
        // same vector. Two actions make 8 + 2 * 8 = 24 bytes.
        const std::vector<uint8_t> block = IndexOf(actions);
        ASSERT_EQ(manager->SetBlock(0, block.data(), static_cast<int32_t>(block.size())), 0);
        // Run reads its results from this recorder, so it has to be the listener before a command
        // is executed.
        g_CommandManager->SetListener(&lines);
    }
    void TearDown() override
    {
        // A test may end while an input is still awaited. Capture and array are taken back first,
        // because the base TearDown destroys the driver and the manager.
        manager->SetCapture(nullptr);
        manager->SetArray(TInputAction::TypeId, nullptr, 0);
        InputTest::TearDown();
    }

    // Returns the output of this one command, each line as its kind, a colon and the text.
    // Clearing first keeps earlier output out of the result.
    std::vector<std::string> Run(const char* line)
    {
        lines.lines.clear();
        g_CommandManager->ExecuteString(line);
        return lines.lines;
    }

    TInputAction* Jump() { return &actions[0]; }
    TInputAction* Fire() { return &actions[1]; }

    std::vector<TInputAction> actions;
    TInputLineRecorder lines;
};

TEST_F(InputCommandsTest, RegistersTheFiveCommands)
{
    const struct
    {
        const char* name;
        const char* shortHelp;
        const char* longHelp;
    } commands[] = {
        {"action.bind", "binds action with input", "Binds the action with an input."},
        {"action.record", "record input action", "Record input action."},
        {"action.unbind", "unbinds action", "Unbinds the specified action."},
        {"action.list", "list actions", "List all actions and assigned input."},
        {"input.echo", "echo input", "Echo next input and put it on clipboard."},
    };
    for (const auto& expected : commands)
    {
        // A negative index means the command is unknown, so the assertion stops the test before
        // GetCommand is given one.
        const int index = g_CommandManager->FindCommand(TName(expected.name));
        ASSERT_GE(index, 0) << expected.name;
        EXPECT_STREQ(g_CommandManager->GetCommand(index)->shortHelp, expected.shortHelp);
        EXPECT_STREQ(g_CommandManager->GetCommand(index)->longHelp, expected.longHelp);
    }
}

TEST_F(InputCommandsTest, BindSetsBothInputsAndAgainWithOneClearsTheSecond)
{
    EXPECT_TRUE(Run("action.bind Jump Q Z").empty());
    EXPECT_EQ(Jump()->pPrimary, Q());
    EXPECT_EQ(Jump()->pSecondary, Z());
    // The variable holds the primary input alone; Z does not appear in it.
    EXPECT_EQ(Environment("action:Jump"), "Q");
    // Leaving out the second input sets it to null rather than keeping Z.
    Run("action.bind Jump A");
    EXPECT_EQ(Jump()->pPrimary, A());
    EXPECT_EQ(Jump()->pSecondary, nullptr);
    EXPECT_EQ(Environment("action:Jump"), "A");
}

TEST_F(InputCommandsTest, WrongUsesAreErrorLines)
{
    // The leading 1 is the output kind of errors, where normal output has 0. The parameter count
    // leaves out the command name, so "action.bind Jump" has 1.
    const struct
    {
        const char* line;
        const char* error;
    } cases[] = {
        {"action.bind Jump", "1:^Ierror: command does not take 1 parameters (at least 2 expected)"},
        {"action.bind Jump Nope", "1:^Ierror: 'Nope': undeclared input"},
        {"action.bind Jump Q Nope", "1:^Ierror: 'Nope': undeclared input"},
        {"action.record Jump", "1:^Ierror: command does not take 1 parameters (at least 2 expected)"},
        {"action.record Nope Q", "1:^Ierror: 'Nope': undeclared action"},
        {"action.record Jump Nope", "1:^Ierror: 'Nope': undeclared input"},
        {"action.unbind", "1:^Ierror: command does not take 0 parameter (1 expected)"},
        {"action.unbind Nope", "1:^Ierror: 'Nope': undeclared action"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.line), std::vector<std::string>{c.error}) << c.line;
    // One of the lines above names the valid input Q before an undeclared one. Jump is still
    // unbound, so a bind with any bad name changes nothing.
    EXPECT_EQ(Jump()->pPrimary, nullptr);
}

TEST_F(InputCommandsTest, RecordBindsOneInputAndUnbindClearsBoth)
{
    // Both inputs are set first, so that the recording has a second one to clear.
    Run("action.bind Fire Q Z");
    Run("action.record Fire Space");
    EXPECT_EQ(Fire()->pPrimary, Space());
    EXPECT_EQ(Fire()->pSecondary, nullptr);
    Run("action.unbind Fire");
    EXPECT_EQ(Fire()->pPrimary, nullptr);
    // Unbinding leaves the variable in place with an empty text; a missing one would read
    // "<unset>".
    EXPECT_EQ(Environment("action:Fire"), "");
    EXPECT_TRUE(Run("action.unbind Fire").empty());
}

TEST_F(InputCommandsTest, ListShowsEachActionWithItsInputs)
{
    Run("action.bind Jump Q Z");
    // A second input gets a line of its own with an empty action column. An action without inputs
    // is still listed, with the input and driver columns empty.
    EXPECT_EQ(Run("action.list"), (std::vector<std::string>{
                                       "0:   Jump|180^FQ|320^kTest input driver",
                                       "0:|180^FZ|320^kTest input driver",
                                       "0:   Fire|180^F|320^k",
                                   }));
    // The argument is matched inside the name: "ir" finds Fire but not Jump.
    EXPECT_EQ(Run("action.list ir"), std::vector<std::string>{"0:   Fire|180^F|320^k"});
    EXPECT_TRUE(Run("action.list Crouch").empty());
}

TEST_F(InputCommandsTest, EchoPrintsAndCopiesTheNextPressOnly)
{
    Run("input.echo");
    EXPECT_EQ(driver->GetCaptureMode(), 1);
    // The press does all the work within this call: it prints the line, fills the clipboard and
    // ends the capture.
    manager->OnInputPressed(Space());
    EXPECT_EQ(lines.lines, std::vector<std::string>{"0:Space|200^kTest input driver"});
    EXPECT_STREQ(__GetClipboardText(), "Space");
    EXPECT_EQ(manager->GetCapture(), nullptr);
    EXPECT_EQ(driver->GetCaptureMode(), 0);
    // The capture is gone, so this press adds no second line.
    manager->OnInputPressed(Q());
    EXPECT_EQ(lines.lines.size(), 1u);
}

TEST_F(InputCommandsTest, CompletionListsActionsThenInputs)
{
    TCompletionList completions, descriptions;
    Run("action.bind Jump Q Z");
    Run("action.bind Fire A");
    // An action with one input is described by the input and its driver, one with two by both
    // input names.
    g_CommandManager->GetCompletion("action.bind ", completions, descriptions);
    ASSERT_EQ(completions.Count(), 2);
    EXPECT_STREQ(completions[0].c_str(), "action.bind Fire ");
    EXPECT_STREQ(descriptions[0].c_str(), "A|090^lTest input driver");
    EXPECT_STREQ(completions[1].c_str(), "action.bind Jump ");
    EXPECT_STREQ(descriptions[1].c_str(), "Q|090Z");

    // The lists are reused, and a count of 1 after 2 shows that the call replaces their contents.
    // A completion is the whole line with a trailing space, ready for the next parameter.
    g_CommandManager->GetCompletion("action.bind Jump Sp", completions, descriptions);
    ASSERT_EQ(completions.Count(), 1);
    EXPECT_STREQ(completions[0].c_str(), "action.bind Jump Space ");
    EXPECT_STREQ(descriptions[0].c_str(), "Test input driver");

    g_CommandManager->GetCompletion("action.unbind Ju", completions, descriptions);
    ASSERT_EQ(completions.Count(), 1);
    EXPECT_STREQ(completions[0].c_str(), "action.unbind Jump ");
}

TEST_F(InputCommandsTest, CompletingTheRecordedInputWaitsForAPress)
{
    TCompletionList completions, descriptions;
    // No candidates are offered here; the call starts a capture instead, and the next press
    // supplies the name.
    g_CommandManager->GetCompletion("action.record Jump ", completions, descriptions);
    EXPECT_EQ(completions.Count(), 0);
    EXPECT_EQ(driver->GetCaptureMode(), 1);
    manager->OnInputPressed(A());
    // The name of the pressed input arrives as a complete new input line, not as console output.
    EXPECT_EQ(lines.inputs, std::vector<std::string>{"action.record Jump A "});
    EXPECT_EQ(manager->GetCapture(), nullptr);
}

} // namespace
