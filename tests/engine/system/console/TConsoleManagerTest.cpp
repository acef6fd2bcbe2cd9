// The console: banner, toggle and fade, the output ring, line editing,
// history, completion, echo, the cluster listener and its drawing.
#include "engine/system/ConsoleFixture.h"
#include "engine/system/variables/TVariable.h"

#include <cmath>

namespace {

TEST_F(ConsoleTest, RegistersItsCommandsAndVariable)
{
    const struct
    {
        const char* name;
        const char* shortHelp;
        const char* longHelp;
    } commands[] = {
        {"console.echo", "console input echo", "Displays the next pressed key in console."},
        {"version", "display quellary version", "Display the quellary engine version and build information."},
    };
    for (const auto& expected : commands)
    {
        const int index = g_CommandManager->FindCommand(TName(expected.name));
        ASSERT_GE(index, 0) << expected.name;
        EXPECT_STREQ(g_CommandManager->GetCommand(index)->shortHelp, expected.shortHelp);
        EXPECT_STREQ(g_CommandManager->GetCommand(index)->longHelp, expected.longHelp);
    }
    // The shown state is also a variable, so commands can open and close the console; its flag
    // keeps it from being saved.
    const int index = g_CommandManager->FindVariable(TName("console.show"));
    ASSERT_GE(index, 0);
    const TVariable* variable = g_CommandManager->GetVariable(index);
    EXPECT_EQ(variable->flags & TVariable::FlagNeverSaved, TVariable::FlagNeverSaved);
    EXPECT_STREQ(variable->help.asChar(), "Show console.");
    EXPECT_EQ(variable->value.type, TVariableValue::TypeInt);
}

TEST_F(ConsoleTest, BeginningPrintsTheBannerAndTakesFocusLevelTwo)
{
    console->BeginManager();
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "^Hversion 0.99.15",
                           "quick start:",
                           "   console is toggled by pressing ^H~^. key",
                           "   type ^Gcommand.list^. for the list of all commands",
                           "   type ^Gvariable.list^. for the list of all variables",
                           "   type ^Ghelp command^. for the command help",
                           "   type ^Gresource.open file^. and choose file to load",
                           "   type ^Gset device.size 800 600^. to set window size",
                           "   type ^Gaction.bind action input^. to bind action input",
                       }));
    EXPECT_EQ(g_InputManager->GetFocusCount(2), 1);
    // The cast selects the console's TInputFocus part, since the address of a base can differ from
    // that of the whole object.
    EXPECT_EQ(g_InputManager->GetFocus(2, 0), static_cast<TInputFocus*>(console));
}

TEST_F(ConsoleTest, WithoutTheToggleInputBeginningIsFatal)
{
    // A fresh input manager has no inputs declared, so looking up Tilde fails.
    TInputManager* other = TrackedNew<TInputManager>();
    TInputManager* kept = g_InputManager;
    g_InputManager = other;
    EXPECT_FATAL(console->BeginManager(), "TConsoleManager::BeginManager", "'Tilde': undeclared input");
    // Put back before the other one is deleted, so the global never points to a destroyed manager.
    g_InputManager = kept;
    TrackedDelete(other);
}

TEST_F(ConsoleTest, TheToggleFadesInAndASecondToggleFadesOutFromFull)
{
    console->BeginManager();
    tilde.Set(1.0f);
    console->UpdateManager(0.05f);
    EXPECT_EQ(console->IsShown(), 1);
    EXPECT_FLOAT_EQ(console->GetSlide(), 0.05f);
    EXPECT_EQ(g_CommandManager->GetVariable(g_CommandManager->FindVariable(TName("console.show")))->value.ToInt(), 1);
    // The input is released for one update in between, so that the next 1.0 is a new press and not
    // the old one still held.
    tilde.Set(0.0f);
    console->UpdateManager(0.05f);
    tilde.Set(1.0f);
    console->UpdateManager(0.05f);
    // The console counts as hidden as soon as the second press is handled, while the slide is
    // still above zero and runs out over the following updates.
    EXPECT_EQ(console->IsShown(), 0);
    EXPECT_FLOAT_EQ(console->GetSlide(), 0.15f);
    tilde.Set(0.0f);
    // Ten updates of 0.05 are far more than the remaining 0.15 needs. The exact comparison with
    // zero shows that the slide stops there and does not go negative.
    for (int i = 0; i < 10; ++i)
        console->UpdateManager(0.05f);
    EXPECT_EQ(console->GetSlide(), 0.0f);
}

TEST_F(ConsoleTest, TheRingKeepsTheNewest255LinesAndSplitsLongOutput)
{
    for (int i = 0; i < 300; ++i)
        g_CommandManager->Print("line %d", i);
    EXPECT_EQ(console->GetLineCount(), 255);
    EXPECT_STREQ(console->GetLine(0), "line 299");
    EXPECT_STREQ(console->GetLine(254), "line 45");

    // 300 characters are split into pieces of 127, 127 and 46. They are added in reading order, so
    // the first piece ends up at the highest index.
    const std::string help(300, 'h');
    g_CommandManager->Print("%s", help.c_str());
    EXPECT_EQ(std::string(console->GetLine(2)), std::string(127, 'h'));
    EXPECT_EQ(std::string(console->GetLine(1)), std::string(127, 'h'));
    EXPECT_EQ(std::string(console->GetLine(0)), std::string(46, 'h'));
}

TEST_F(ConsoleTest, ScrollingStopsAtTheLineCountMinusNine)
{
    Open();
    for (int i = 0; i < 300; ++i)
        g_CommandManager->Print("line %d", i);
    // Scrolls back more often than there are lines, so the limit is certain to be reached: 255 - 9
    // = 246.
    for (int i = 0; i < 300; ++i)
    {
        Event(TInputBind::FlagShift | TInputBind::FlagKey, 142, 38);
        Frame();
    }
    EXPECT_EQ(console->GetScroll(), 255 - 9);
    // One step towards the newest line takes effect at once, so the presses beyond the limit were
    // not stored up. With Ctrl the same key goes straight to the newest line.
    Event(TInputBind::FlagShift | TInputBind::FlagKey, 150, 40);
    Frame();
    EXPECT_EQ(console->GetScroll(), 255 - 10);
    Event(TInputBind::FlagCtrl | TInputBind::FlagKey, 150, 40);
    Frame();
    EXPECT_EQ(console->GetScroll(), 0);
}

TEST_F(ConsoleTest, TypingRefusesPercentAndAltLeavesTheRestForTheNextFrame)
{
    Open();
    // A refused character ends the input handling of its frame, and what follows waits. The first
    // frame stops at the percent sign after "a", the second takes "b" and stops at the Alt event,
    // and the third takes "c".
    Type("a%b");
    Event(TInputBind::FlagAlt, 30, 'x');
    Type("c");
    for (const char* line : {"a", "ab", "abc"})
    {
        Frame();
        EXPECT_STREQ(console->GetInputLine(), line);
    }
    // A key event without a character to type leaves the line as it is.
    Event(TInputBind::FlagKey, 63, 116);
    Frame();
    EXPECT_STREQ(console->GetInputLine(), "abc");
    // Backspace removes the last character; the Escape event after it clears the whole line.
    Event(0, 14, 8);
    Frame();
    EXPECT_STREQ(console->GetInputLine(), "ab");
    Event(0, 1, 27);
    Frame();
    EXPECT_STREQ(console->GetInputLine(), "");
}

TEST_F(ConsoleTest, TheLineHoldsSixtyThreeCharactersAndRefusesLongerOnes)
{
    Open();
    // 25 + 25 + 13 fills the line to exactly 63 characters, and the last single character finds no
    // room.
    for (int length : {25, 25, 13, 1})
    {
        Type(std::string(length, 'x'));
        Frame();
    }
    EXPECT_EQ(std::string(console->GetInputLine()), std::string(63, 'x'));
    // A text that is too long is refused as a whole, not cut, and the old line stays.
    console->OnSetInput(std::string(64, 'y').c_str());
    EXPECT_EQ(std::string(console->GetInputLine()), std::string(63, 'x'));
    console->OnSetInput("ab");
    // Two characters plus 62 would make 64, so nothing is appended. The paste below fails on the
    // same sum.
    console->OnAppendInput(std::string(62, 'z').c_str());
    EXPECT_STREQ(console->GetInputLine(), "ab");
    __SetClipboardText(std::string(62, 'p').c_str());
    Event(TInputBind::FlagCtrl | TInputBind::FlagKey, 47, 'V');
    Frame();
    EXPECT_STREQ(console->GetInputLine(), "ab");
    __SetClipboardText("cd");
    // 22 and 3 are the control characters of Ctrl+V and Ctrl+C. Both are handled in one frame and
    // in order, so the copy already contains the pasted text.
    Event(TInputBind::FlagCtrl, 47, 22);
    Event(TInputBind::FlagCtrl, 46, 3);
    Frame();
    EXPECT_STREQ(console->GetInputLine(), "abcd");
    EXPECT_STREQ(__GetClipboardText(), "abcd");
}

TEST_F(ConsoleTest, EnterPrintsRunsAndRemembersTheLine)
{
    Open();
    // Opening has already printed the banner, so only the growth is checked: a rule, the entered
    // line in colour and the command's own output.
    const int before = console->GetLineCount();
    Type("version");
    Enter();
    Frame();
    EXPECT_EQ(console->GetLineCount(), before + 3);
    EXPECT_STREQ(console->GetLine(2), "^r___________________________________________________________");
    EXPECT_STREQ(console->GetLine(1), "^Gversion");
    EXPECT_STREQ(console->GetLine(0), "version 0.99.15");
    EXPECT_STREQ(console->GetInputLine(), "");
    EXPECT_EQ(console->GetHistoryCount(), 1);
    EXPECT_STREQ(console->GetHistory(0), "version");
}

TEST_F(ConsoleTest, UpAndDownBrowseTheHistoryAndWrap)
{
    Open();
    // With an empty history the key changes neither the line nor the browse index, where -1 means
    // that nothing is being browsed.
    Event(0, 142, 38);
    Frame();
    EXPECT_STREQ(console->GetInputLine(), "");
    EXPECT_EQ(console->GetBrowseIndex(), -1);
    for (const char* line : {"version", "version 1", "version 2"})
    {
        Type(line);
        Enter();
    }
    // One frame works through all three typed lines, since Enter does not end the frame's input
    // handling.
    Frame();
    const struct
    {
        int id;
        const char* line;
        // The history counts from the newest entry: "version 2" is 0, "version 1" is 1 and
        // "version" is 2. Moving down from 0 wraps around to the oldest entry.
        int index;
    } steps[] = {{142, "version 2", 0}, {142, "version 1", 1}, {150, "version 2", 0}, {150, "version", 2}};
    for (const auto& step : steps)
    {
        Event(TInputBind::FlagKey, step.id, 0);
        Frame();
        EXPECT_STREQ(console->GetInputLine(), step.line);
        EXPECT_EQ(console->GetBrowseIndex(), step.index);
    }
}

TEST_F(ConsoleTest, TabTakesTheSelectedCompletionAndDoesNothingWithoutOne)
{
    Open();
    Type("zzz");
    // Without a completion Tab neither changes the line nor types its own character.
    Event(0, 15, 9);
    Frame();
    EXPECT_STREQ(console->GetInputLine(), "zzz");
    EXPECT_EQ(console->GetCompletions().Count(), 0);

    // Escape clears the leftover "zzz", which would otherwise stand in front of the new word and
    // prevent a match.
    Event(0, 1, 27);
    Type("versio");
    Frame();
    // The completions are renewed by the frame that handled the typing, so a frame has to pass
    // before Tab can take one.
    ASSERT_EQ(console->GetCompletions().Count(), 1);
    EXPECT_STREQ(console->GetCompletions()[0].c_str(), "version ");
    EXPECT_STREQ(console->GetDescriptions()[0].c_str(), "display quellary version");
    Event(0, 15, 9);
    Frame();
    EXPECT_STREQ(console->GetInputLine(), "version ");
}

TEST_F(ConsoleTest, EchoShowsAndCopiesTheNextEvent)
{
    Open();
    g_CommandManager->ExecuteString("console.echo");
    Event(TInputBind::FlagKey, 63, 116);
    Frame();
    EXPECT_STREQ(console->GetLine(0), "   'F5' (copied into clipboard)");
    // The clipboard gets the input's name with a blank after it, unlike the printed line, which
    // puts the name in quotes.
    EXPECT_STREQ(__GetClipboardText(), "F5 ");
    Event(TInputBind::FlagKey, 63, 116);
    Frame();
    EXPECT_STREQ(console->GetLine(0), "   'F5' (copied into clipboard)");
    // Nine banner lines and one echo. The second press of the same key printed nothing, so the
    // command covers a single event.
    EXPECT_EQ(console->GetLineCount(), 10);
}

TEST_F(ConsoleTest, TheToggleCharacterTypesNothing)
{
    Open();
    Type("a");
    // The toggle character ends the frame's input handling as well, so "b" does not appear in this
    // frame either.
    Event(0, 41, '`');
    Type("b");
    Frame();
    EXPECT_STREQ(console->GetInputLine(), "a");
}

TEST_F(ConsoleTest, ClosingTheConsoleGivesUpTheFocusAndBufferedInput)
{
    Open();
    EXPECT_TRUE(g_InputManager->IsBufferedInputOn());
    // Goes through the variable instead of the toggle input; the console notices the new value in
    // its next update.
    g_CommandManager->ExecuteString("set console.show 0");
    Frame();
    EXPECT_FALSE(g_InputManager->IsBufferedInputOn());
    EXPECT_EQ(console->IsShown(), 0);
}

TEST_F(ConsoleTest, AClusterWithoutViewportsOpensTheConsole)
{
    console->BeginManager();
    // A cluster with a viewport leaves the console closed; the second call, with none, opens it.
    viewports.count = 1;
    console->OnClusterLoad();
    EXPECT_EQ(console->IsShown(), 0);
    viewports.count = 0;
    console->OnClusterLoad();
    EXPECT_EQ(console->IsShown(), 1);
    // The slide starts below zero, which delays the fade-in: at 0.05 per update it needs four
    // updates to get to 0.
    EXPECT_FLOAT_EQ(console->GetSlide(), -0.2f);
    EXPECT_EQ(g_CommandManager->GetVariable(g_CommandManager->FindVariable(TName("console.show")))->value.ToInt(), 1);
}

TEST_F(ConsoleTest, WithoutACanvasNothingIsDrawnAndOneLineIsLogged)
{
    Open();
    // Drawn twice on purpose. The search from the front and the one from the back must find the
    // same place, so the second call logged nothing more.
    console->RenderManager();
    console->RenderManager();
    const std::string log = LogText();
    const std::string line = "no canvas, the console is not drawn";
    ASSERT_NE(log.find(line), std::string::npos);
    EXPECT_EQ(log.find(line), log.rfind(line));
}

TEST_F(ConsoleTest, DrawingGoesThroughTheCanvas)
{
    g_CanvasManager = &canvas;
    // The canvas is present but the console is still closed, so no call at all may reach it.
    console->RenderManager();
    EXPECT_TRUE(journal.calls.empty());

    Open();
    g_CommandManager->Print("first");
    g_CommandManager->Print("second");
    // Twenty updates of 0.05 make one second, enough for the fade to finish; the colours checked
    // below are then fully opaque.
    for (int i = 0; i < 20; ++i)
        console->UpdateManager(0.05f);
    Type("ver");
    Frame();
    // Removes the calls of earlier frames, so the positions below count from the start of this one
    // drawing.
    journal.Clear();
    console->RenderManager();
    const std::vector<std::string> calls = journal.calls;
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], "Canvas.SetFont(Myriad Pro,18)");
    EXPECT_EQ(calls[1], "Canvas.GetTextureShader(Texture_console,1)");
    EXPECT_EQ(calls[2], "Canvas.DrawImageRect(0 120 600 720,Texture_console,ffffffff)");
    // The palette at full opacity.
    EXPECT_EQ(fonts.GetUserColorCount(), 9);
    // The first two digits are the opacity, here ff; the rest is the colour.
    EXPECT_EQ(canvas.Color(fonts.GetUserColor(1)), "ff2050e0");
    EXPECT_EQ(canvas.Color(fonts.GetUserColor(8)), "ffe09040");
    // The newest line lowest, 20 pixels apart, above the input line; each
    // is measured first, and fits the panel.
    EXPECT_EQ(calls[3], "Canvas.GetMarkupTextWidth(second,-1)");
    EXPECT_EQ(calls[4], "Canvas.DrawTextInRect(22 524 580 548,ffe0e0ef,second,0)");
    EXPECT_EQ(calls[5], "Canvas.GetMarkupTextWidth(first,-1)");
    EXPECT_EQ(calls[6], "Canvas.DrawTextInRect(22 504 580 528,ffe0e0ef,first,0)");
    // The number of output rows drawn in between depends on the banner, so the input line, cursor
    // and completion are counted from the end.
    const std::vector<std::string> tail(calls.end() - 8, calls.end());
    EXPECT_EQ(tail[0], "Canvas.DrawTextInRect(22 561 580 585,ff2050e0,ver,0)");
    EXPECT_EQ(tail[1], "Canvas.GetMarkupTextWidth(ver,-1)");
    EXPECT_EQ(tail[2], "Canvas.GetTextureShader(Texture_cursor,1)");
    // The cursor stands right after the text: 22 + 3 characters of 7 pixels = 43. Only the start
    // of the call is compared, which leaves the cursor's colour open.
    EXPECT_EQ(tail[3].rfind("Canvas.DrawImageRect(43 562 53 582,Texture_cursor,", 0), 0u) << tail[3];
    EXPECT_EQ(tail[4], "Canvas.SetFont(Myriad Pro,16)");
    // The completion and its description share one row in a smaller font, with the description
    // starting at 400.
    EXPECT_EQ(tail[5], "Canvas.DrawTextInRect(30 597 400 619,ffe0e0ef,version ,0)");
    EXPECT_EQ(tail[6], "Canvas.DrawTextInRect(400 597 580 619,ffa0e040,display quellary version,0)");
    EXPECT_EQ(tail[7], "Canvas.SetDefaultFont");
    // The canvas belongs to the fixture, so the global is cleared before the fixture goes away.
    g_CanvasManager = nullptr;
}

// A line wider than the panel (558 pixels, 79 of the canvas's 7-pixel
// characters) goes on in the rows below its first, broken after its last
// blank that fits; the rows stand in order, the line's last lowest.
TEST_F(ConsoleTest, ALongLineWrapsAtTheLastBlankThatFits)
{
    g_CanvasManager = &canvas;
    Open();
    for (int i = 0; i < 20; ++i)
        console->UpdateManager(0.05f);
    std::string words;
    // The first ten words take 9 characters with their blank and the last two take 10. With "end"
    // that is 113 characters, or 791 pixels, so one break is enough.
    for (int i = 0; i < 12; ++i)
        words += "word" + std::to_string(i) + "abc ";
    words += "end";
    ASSERT_GT(words.size() * 7, 558u);
    g_CommandManager->Print("%s", words.c_str());
    Frame();
    journal.Clear();
    console->RenderManager();
    std::vector<std::string> drawn;
    // Keeps only the output rows: the input line starts at the same 22 but has another colour, and
    // the completion starts elsewhere.
    for (const std::string& call : journal.calls)
        if (call.rfind("Canvas.DrawTextInRect(22 ", 0) == 0 && call.find(",ffe0e0ef,") != std::string::npos)
            drawn.push_back(call);
    ASSERT_GE(drawn.size(), 2u);
    // Eight words of 9 characters and their blanks fit, the ninth does not.
    const std::string first = words.substr(0, 8 * 9);
    // The first eight words take 72 characters. The ninth would reach 80, which is 560 pixels
    // against the 558 available, so the remaining 41 characters form the second row.
    const std::string second = words.substr(8 * 9);
    // Rows are drawn from the bottom up, so the end of the line comes first in the journal.
    EXPECT_EQ(drawn[0], "Canvas.DrawTextInRect(22 524 580 548,ffe0e0ef," + second + ",0)");
    EXPECT_EQ(drawn[1], "Canvas.DrawTextInRect(22 504 580 528,ffe0e0ef," + first + ",0)");
    g_CanvasManager = nullptr;
}

// The rows of a long line: a row ends after its last blank that fits, or
// where the width ends when it has none; the next row starts with the colour
// mark in force there; marks are never cut and cost no width.
TEST(ConsoleWrap, RowsEndAtBlanksOrTheEdgeAndKeepTheColour)
{
    // Counts one unit per visible character, which makes a width of 10 mean ten characters. A
    // negative length measures the whole text.
    const TConsoleManager::TMeasure measure = [](const char* text, int length) {
        std::string shown;
        const std::string all = text;
        const size_t end = length < 0 ? all.size() : static_cast<size_t>(length);
        for (size_t i = 0; i < end; ++i)
        {
            // A caret and the character after it form a colour mark and add no width; a caret that
            // ends the measured part counts as text.
            if (all[i] == '^' && i + 1 < end)
                ++i;
            else
                shown += all[i];
        }
        return static_cast<int>(shown.size());
    };
    EXPECT_EQ(TConsoleManager::WrapLine("short", 10, measure), (std::vector<std::string>{"short"}));
    // The blank at the break stays at the end of the row and counts towards its width, here
    // exactly 10.
    EXPECT_EQ(TConsoleManager::WrapLine("aaaa bbbb cccc", 10, measure),
              (std::vector<std::string>{"aaaa bbbb ", "cccc"}));
    // Without a blank the row is cut at the width: 25 letters become 10, 10 and 5.
    EXPECT_EQ(TConsoleManager::WrapLine("abcdefghijklmnopqrstuvwxy", 10, measure),
              (std::vector<std::string>{"abcdefghij", "klmnopqrst", "uvwxy"}));
    // The break falls before ^k, so the colour in force there is still ^G. It is repeated first,
    // and ^k then follows as part of the text.
    EXPECT_EQ(TConsoleManager::WrapLine("^Gaaaa bbbb ^kcccc dddd", 10, measure),
              (std::vector<std::string>{"^Gaaaa bbbb ", "^G^kcccc dddd"}));
    // After ^. no colour is in force any more, so the next row starts without a mark.
    EXPECT_EQ(TConsoleManager::WrapLine("^Gaaaa ^.bb cccccc", 10, measure),
              (std::vector<std::string>{"^Gaaaa ^.bb ", "cccccc"}));
    EXPECT_EQ(TConsoleManager::WrapLine("^Gabcdefghijklm", 10, measure),
              (std::vector<std::string>{"^Gabcdefghij", "^Gklm"}));
    // An empty line still yields one empty row, so it keeps its place among the others.
    EXPECT_TRUE(TConsoleManager::WrapLine("", 10, measure) == std::vector<std::string>{""});
}

} // namespace
