// Typing into the console through the whole input path: SDL events become
// the window's messages, the keyboard driver turns them into inputs and
// events, the input manager hands them to the console.
#include "WinInputFixture.h"
#include "engine/system/console/TConsoleManager.h"

namespace {

class ConsoleTypingTest : public WinInputTest
{
protected:
    void SetUp() override
    {
        WinInputTest::SetUp();
        previousConsole = g_ConsoleManager;
        console = TrackedNew<TConsoleManager>();
        g_ConsoleManager = console;
        console->BeginManager();
    }
    void TearDown() override
    {
        g_ConsoleManager = previousConsole;
        TrackedDelete(console);
        WinInputTest::TearDown();
    }

    // One frame of the program: messages, the input manager (drivers and
    // the focus walk), then the console.
    void ConsoleFrame()
    {
        Pump();
        g_InputManager->UpdateManager(0.016f);
        console->UpdateManager(0.016f);
    }

    TConsoleManager* console = nullptr;

private:
    TConsoleManager* previousConsole = nullptr;
};

TEST_F(ConsoleTypingTest, TheToggleKeyOpensTheConsoleAndTypedCommandsRun)
{
    // The toggle tapped within one frame, as a typing tool does it.
    Key(SDL_SCANCODE_GRAVE, true);
    Text("`");
    Key(SDL_SCANCODE_GRAVE, false);
    ConsoleFrame();
    EXPECT_EQ(console->IsShown(), 1);
    ConsoleFrame();
    EXPECT_TRUE(g_InputManager->IsBufferedInputOn());

    for (const char* letter : {"v", "e", "r", "s", "i", "o", "n"})
    {
        Key(SDL_SCANCODE_A, true);
        Text(letter);
        Key(SDL_SCANCODE_A, false);
    }
    ConsoleFrame();
    EXPECT_STREQ(console->GetInputLine(), "version");
    Tap(SDL_SCANCODE_RETURN);
    ConsoleFrame();
    EXPECT_STREQ(console->GetLine(1), "^Gversion");
    EXPECT_STREQ(console->GetLine(0), "version 0.99.15");
    EXPECT_STREQ(console->GetInputLine(), "");

    Key(SDL_SCANCODE_GRAVE, true);
    Text("`");
    Key(SDL_SCANCODE_GRAVE, false);
    ConsoleFrame();
    EXPECT_EQ(console->IsShown(), 0);
    ConsoleFrame();
    EXPECT_FALSE(g_InputManager->IsBufferedInputOn());
}

} // namespace
