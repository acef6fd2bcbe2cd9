// The keyboard and mouse driver: key changes with their edges, foreground
// and background input, mice, wheels, smoothing, capture and the events of
// keys, characters and buttons.
#include "WinInputFixture.h"
#include "platform/window/VirtualKeys.h"

#include <functional>

namespace {

// Mouse inputs start at 831 in blocks of 13: first the unsuffixed names, then one block for each
// of the suffixes _0 to _3. So MouseForward_2 is 831 + 3 * 13 + 7 = 877, and the last offset of
// the last block, 831 + 4 * 13 + 12, is 895, mbWheelRight_3. A change of the block size or order
// breaks these indices.
TEST_F(WinInputTest, TheTableNamesKeysAndMiceAndRegistersThem)
{
    EXPECT_EQ(driver->GetInput(290)->GetName()->asChar(), std::string("RCtrl"));
    EXPECT_EQ(driver->GetInput(1970)->GetName()->asChar(), std::string("Pause"));
    EXPECT_EQ(driver->GetInput(831)->GetName()->asChar(), std::string("mbLeftButton"));
    EXPECT_EQ(driver->GetInput(895)->GetName()->asChar(), std::string("mbWheelRight_3"));
    EXPECT_EQ(*driver->GetInput(836)->GetFlags(), TWinInput::FlagMotion);
    EXPECT_EQ(Find("Tilde"), driver->GetInput(41));
    EXPECT_EQ(Find("MouseForward_2"), driver->GetInput(831 + 3 * 13 + 7));
    EXPECT_EQ(Find("Tilde")->GetDriverName()->asChar(), std::string("Windows keyboard and mouse input driver"));
}

// The value stays until the next change, but an edge flag lasts for a single UpdateDriver: a Frame
// without new messages clears it.
TEST_F(WinInputTest, KeysSetTheirValueWithOneFrameEdges)
{
    struct TCase
    {
        SDL_Scancode scancode;
        const char* input;
    };
    const TCase cases[] = {{SDL_SCANCODE_RCTRL, "RCtrl"}, {SDL_SCANCODE_LCTRL, "LCtrl"}, {SDL_SCANCODE_HOME, "Home"},
                           {SDL_SCANCODE_KP_ENTER, "NumPadEnter"}, {SDL_SCANCODE_GRAVE, "Tilde"}};
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.input);
        Key(c.scancode, true);
        Frame();
        EXPECT_EQ(Value(c.input), 1.0f);
        EXPECT_EQ(Flags(c.input), TInput::FlagPressed);
        Frame();
        EXPECT_EQ(Flags(c.input), 0u);
        Key(c.scancode, false);
        Frame();
        EXPECT_EQ(Value(c.input), 0.0f);
        EXPECT_EQ(Flags(c.input), TInput::FlagReleased);
    }
}

// Changes that arrive between two frames show one a frame, in the order
// they came, so a quick tap is pressed in one frame and released in the
// next; keys and mouse buttons alike.
TEST_F(WinInputTest, ChangesBetweenTwoFramesShowOneAFrameSoNoTapIsLost)
{
    // What one Frame must show: the value and the two edge bits together.
    struct TStep
    {
        float value;
        uint32_t flags;
    };
    const TStep up{0.0f, 0u}, pressed{1.0f, TInput::FlagPressed}, released{0.0f, TInput::FlagReleased},
        held{1.0f, 0u};
    struct TCase
    {
        const char* name;
        // Pushes the changes (down or up) before the first frame; the key
        // starts held when the first change is a release.
        std::vector<bool> changes;
        std::vector<TStep> frames;
    };
    // The last case shows the limit of the queueing. Down, up, down, up leaves the key where a
    // single tap leaves it, and the frames expected are those of one tap: pressed, released, up,
    // with no second press.
    const TCase cases[] = {
        {"a tap", {true, false}, {pressed, released, up}},
        {"a press", {true}, {pressed, held}},
        {"a release and a new press of a held key", {false, true}, {released, pressed, held}},
        {"two taps", {true, false, true, false}, {pressed, released, up}},
    };
    struct TInputKind
    {
        const char* input;
        std::function<void(bool)> change;
    };
    // One physical mouse feeds two inputs, the unsuffixed one and the one with its own number, so
    // one kind of each is run through the same cases.
    const TInputKind kinds[] = {
        {"Q", [this](bool down) { Key(SDL_SCANCODE_Q, down); }},
        {"mbLeftButton", [this](bool down) { Button(0, SDL_BUTTON_LEFT, down); }},
        {"mbRightButton_0", [this](bool down) { Button(0, SDL_BUTTON_RIGHT, down); }},
    };
    for (const TInputKind& kind : kinds)
        for (const TCase& c : cases)
        {
            SCOPED_TRACE(std::string(kind.input) + ", " + c.name);
            // A case that begins with a release needs a key that is already down. The extra Frame
            // uses up the press, so that the first checked frame shows only the release.
            if (!c.changes.front())
            {
                kind.change(true);
                Frame();
                ASSERT_EQ(Value(kind.input), 1.0f);
            }
            for (const bool down : c.changes)
                kind.change(down);
            for (const TStep& step : c.frames)
            {
                Frame();
                EXPECT_EQ(Value(kind.input), step.value);
                EXPECT_EQ(Flags(kind.input), step.flags);
            }
            // All cases share one driver, so each must leave the input up. The first Frame takes
            // the release and the second clears its flag; with one Frame less, an edge could leak
            // into the next case.
            kind.change(false);
            Frame();
            Frame();
        }
}

// Key events carry the id of the fixture's window even while the other window is active, so both
// changes still reach the driver. The release of W is taken, which keeps a key from sticking after
// a switch of windows, and the press of E is not.
TEST_F(WinInputTest, InTheBackgroundReleasesCountAndPressesDoNot)
{
    Key(SDL_SCANCODE_W, true);
    Frame();
    HWND other = CreateWindowExW(0, u"QuellaryInputTest", u"other", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    SetActiveWindow(other);
    Key(SDL_SCANCODE_W, false);
    Key(SDL_SCANCODE_E, true);
    Frame();
    EXPECT_EQ(Value("W"), 0.0f);
    EXPECT_EQ(Flags("W"), TInput::FlagReleased);
    EXPECT_EQ(Value("E"), 0.0f);
    // TearDown destroys only the fixture's own window, so the second one has to go here.
    DestroyWindow(other);
}

// The loop runs from scancode 4 to 99, which makes 96 presses for a single update. The checks take
// the first key, the last one (NumPadDel) and one from between.
TEST_F(WinInputTest, ManyKeysChangingInOneFrameAreAllKept)
{
    int pushed = 0;
    for (int scancode = SDL_SCANCODE_A; scancode <= SDL_SCANCODE_KP_PERIOD; ++scancode)
    {
        Key(static_cast<SDL_Scancode>(scancode), true);
        ++pushed;
    }
    // Guards the test itself: with a shorter range of scancodes it would no longer put a large
    // batch into one frame.
    ASSERT_GT(pushed, 64);
    Frame();
    EXPECT_EQ(Value("A"), 1.0f);
    EXPECT_EQ(Value("NumPadDel"), 1.0f);
    EXPECT_EQ(Value("Up"), 1.0f);
}

// The records go straight to OnKeyRecord, past SDL and the window. Neither has RI_KEY_BREAK set,
// so both count as presses, one with the E0 prefix and one without. The whole table is then
// searched, because a wrongly computed index would show up as a value on some other input.
TEST_F(WinInputTest, KeyCodesPastTheTableAreIgnored)
{
    RAWKEYBOARD keyboard{};
    keyboard.MakeCode = 205;
    keyboard.Flags = RI_KEY_E0;
    driver->OnKeyRecord(keyboard, true);
    keyboard.MakeCode = 0x7FFF;
    keyboard.Flags = 0;
    driver->OnKeyRecord(keyboard, true);
    driver->UpdateDriver();
    for (int i = 0; i < TWinInputDriver::TableSize; ++i)
        EXPECT_EQ(driver->GetInput(i)->GetValue(), 0.0f) << i;
}

// Key events carry flags, the key's id and a value: the character if there is one, else the
// virtual key with flag 0x20. Ctrl+C gives flag 0x04 and character 3, while pressing Ctrl alone
// gives no event, and neither do releases.
TEST_F(WinInputTest, KeysAndCharactersGiveTheEventsTheConsoleBindsTo)
{
    Tap(SDL_SCANCODE_RETURN);
    Tap(SDL_SCANCODE_UP);
    Key(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL);
    Tap(SDL_SCANCODE_C, KMOD_LCTRL);
    Key(SDL_SCANCODE_LCTRL, false);
    Tap(SDL_SCANCODE_HOME);
    Tap(SDL_SCANCODE_F5);
    Key(SDL_SCANCODE_A, true);
    // The text event holds no scancode, yet the expected id is 30, that of the A key. The key
    // press must therefore be pushed before its text.
    Text("a");
    Frame();
    const std::vector<TInputBind> expected = {
        {0x00, 28, '\r'}, {0x20, 142, VK_UP}, {0x04, 46, 3}, {0x20, 141, VK_HOME}, {0x20, 63, VK_F1 + 4}, {0x00, 30, 'a'},
    };
    EXPECT_EQ(recorder.events, expected);
}

// Of the text "a@" only '@' comes through, with the Alt flag 0x02 and id 56, the key pressed last.
// The modifiers follow the key messages: 2 while Alt is down, 0 after its release.
TEST_F(WinInputTest, WithAltHeldOnlyTheAtSignMakesACharacter)
{
    Key(SDL_SCANCODE_LALT, true, KMOD_LALT);
    Text("a@");
    Frame();
    const std::vector<TInputBind> expected = {{0x02, 56, '@'}};
    EXPECT_EQ(recorder.events, expected);
    EXPECT_EQ(driver->GetModifiers(), 2u);
    Key(SDL_SCANCODE_LALT, false);
    Frame();
    EXPECT_EQ(driver->GetModifiers(), 0u);
}

// A wheel has no release message, so the driver itself takes the value back to 0 in the next frame
// and marks that as a release.
TEST_F(WinInputTest, OneWheelNotchIsOneForAFrame)
{
    Wheel(0, 1);
    Frame();
    EXPECT_EQ(Value("mbWheelUp"), 1.0f);
    EXPECT_EQ(Flags("mbWheelUp"), TInput::FlagPressed);
    EXPECT_EQ(Value("mbWheelUp_0"), 1.0f);
    Frame();
    EXPECT_EQ(Value("mbWheelUp"), 0.0f);
    EXPECT_EQ(Flags("mbWheelUp"), TInput::FlagReleased);
    // One notch sends one event, although two inputs change and each goes up and down again.
    const std::vector<TInputBind> expected = {{0x40, 1003, 0}};
    EXPECT_EQ(recorder.events, expected);
}

// The first frame's presses add nothing to the recorder; the three events come from the releases,
// in the order they were pushed.
TEST_F(WinInputTest, ButtonsSetValuesAndReleasesSendEvents)
{
    Button(0, SDL_BUTTON_LEFT, true);
    Button(0, SDL_BUTTON_RIGHT, true);
    Frame();
    EXPECT_EQ(Value("mbLeftButton"), 1.0f);
    EXPECT_EQ(Flags("mbRightButton"), TInput::FlagPressed);
    Button(0, SDL_BUTTON_LEFT, false);
    Button(0, SDL_BUTTON_RIGHT, false);
    // The middle button was not pressed before, and its release still sends event 1002.
    Button(0, SDL_BUTTON_MIDDLE, false);
    Frame();
    EXPECT_EQ(Flags("mbLeftButton"), TInput::FlagReleased);
    const std::vector<TInputBind> expected = {{0x40, 1000, 0}, {0x40, 1001, 0}, {0x40, 1002, 0}};
    EXPECT_EQ(recorder.events, expected);
}

// The position comes from the absolute coordinates, 100 and 50, and not from the relative step of
// 3 and 4.
TEST_F(WinInputTest, ThePointerPositionReachesTheInputManager)
{
    Motion(0, 3, 4, 100, 50);
    Frame();
    EXPECT_EQ(g_InputManager->GetMousePosition().x, 100.0f);
    EXPECT_EQ(g_InputManager->GetMousePosition().y, 50.0f);
}

TEST_F(WinInputTest, AMouseBeyondTheFirstFourCountsAsMouseZero)
{
    // Motions of zero length let six mouse ids appear without moving an input. They are pumped
    // before OnDeviceCreated, so the mice are known when it runs.
    for (Uint32 mouse = 0; mouse < 6; ++mouse)
        Motion(mouse, 0, 0);
    Pump();
    driver->OnDeviceCreated();
    // Mouse 5 has no block of its own and lands in _0, while mouse 2 keeps to _2 and leaves _0
    // alone.
    Button(5, SDL_BUTTON_LEFT, true);
    Button(2, SDL_BUTTON_RIGHT, true);
    Frame();
    EXPECT_EQ(Value("mbLeftButton"), 1.0f);
    EXPECT_EQ(Value("mbLeftButton_0"), 1.0f);
    EXPECT_EQ(Value("mbRightButton_2"), 1.0f);
    EXPECT_EQ(Value("mbRightButton_0"), 0.0f);
}

TEST_F(WinInputTest, MotionIsTheMeanOfTheLastFourFrames)
{
    // A movement of 40 adds 40 / 10 / 4 = 1 to each of four frames. With movements in frames 0 and
    // 1 the sum is 1, then 2 while both are among the last four, then 1 and 0. Vertically 30 gives
    // 0.75 of that.
    const float expected[] = {1.0f, 2.0f, 2.0f, 2.0f, 1.0f, 0.0f};
    for (int frame = 0; frame < 6; ++frame)
    {
        if (frame < 2)
            Motion(0, -40, 30);
        Frame();
        EXPECT_EQ(Value("MouseLeft"), expected[frame]) << frame;
        EXPECT_EQ(Value("MouseBackward"), expected[frame] * 0.75f) << frame;
        EXPECT_EQ(Value("MouseRight"), 0.0f);
        EXPECT_EQ(Flags("MouseLeft"), 0u);
    }
    Motion(0, 0, -50);
    Frame();
    // The input of a single mouse is not averaged: 50 / 10 = 5, where a mean over four frames
    // would give 1.25.
    EXPECT_EQ(Value("MouseForward_0"), 5.0f);
}

TEST_F(WinInputTest, ACaptureHearsEveryNewPress)
{
    g_InputManager->SetCapture(&recorder);
    EXPECT_EQ(driver->GetCaptureMode(), 1);
    Key(SDL_SCANCODE_Q, true);
    Motion(0, -600, 0);
    Button(0, SDL_BUTTON_LEFT, true);
    Wheel(0, -1);
    Frame();
    // MouseLeft is heard three times for one motion: for the motion itself, then again ahead of
    // the button and of the wheel. Only unsuffixed names are reported.
    EXPECT_EQ(recorder.captured,
              (std::vector<std::string>{"Q", "MouseLeft", "MouseLeft", "mbLeftButton", "MouseLeft", "mbWheelDown"}));
    g_InputManager->SetCapture(nullptr);
    Key(SDL_SCANCODE_W, true);
    Frame();
    EXPECT_EQ(recorder.captured.size(), 6u);
}

TEST_F(WinInputTest, MessagesWaitingWhenBufferedInputStartsAreDropped)
{
    Key(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT);
    Pump();
    EXPECT_EQ(driver->GetModifiers(), 1u);
    Text("x");
    SDL_PumpEvents();
    MSG message;
    // PM_NOREMOVE leaves the character waiting in the queue. A Pump here would deliver it before
    // buffered input starts, and the test would prove nothing.
    PeekMessageA(&message, nullptr, WM_NULL, WM_NULL, PM_NOREMOVE);
    g_InputManager->BufferedInputEnable();
    Pump();
    // Shift was never released, so the zero shows that the modifiers are reset along with the
    // queue.
    EXPECT_EQ(driver->GetModifiers(), 0u);
    EXPECT_TRUE(recorder.events.empty());
    g_InputManager->BufferedInputDisable();
}

// Deactivation clears the modifiers, and a tap pumped while inactive is lost rather than kept:
// after activation one event is recorded, not two.
TEST_F(WinInputTest, NothingIsReadWhileTheWindowIsInactive)
{
    Key(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT);
    Pump();
    driver->OnDeviceDeactivate();
    Tap(SDL_SCANCODE_HOME);
    Frame();
    EXPECT_EQ(driver->GetModifiers(), 0u);
    EXPECT_TRUE(recorder.events.empty());
    driver->OnDeviceActivate();
    Tap(SDL_SCANCODE_HOME);
    Frame();
    EXPECT_EQ(recorder.events.size(), 1u);
}

} // namespace
