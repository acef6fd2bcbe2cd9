// Key, text and mouse events of the window system as key messages,
// characters, mouse messages and raw-input records.
#include "WindowFixture.h"
#include "platform/window/RawInput.h"
#include "platform/window/VirtualKeys.h"

#include <string>
#include <vector>

namespace {

// One message taken from the queue. The raw record is copied in here because its handle can no
// longer be read after dispatch; hasRecord stays false for other messages and for a failed read.
struct TReceived
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool hasRecord;
    RAWINPUT record;
};

// Gives each test a shown, active window registered for raw mouse and keyboard input. Tests push
// SDL events with the Push methods, then call PumpInput to collect the resulting messages in
// order.
class InputMessagesTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window = Create(WS_OVERLAPPEDWINDOW, 0, 0, 320, 240);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
        SetActiveWindow(window);
        Register(RIDEV_INPUTSINK);
        // Drains what creation and activation left in the queue, so that a test sees only the
        // messages of its own events.
        Pump();
    }

    void Register(DWORD flags)
    {
        // Usage page 1 holds the generic desktop devices: usage 2 is the mouse and usage 6 the
        // keyboard. Registering the same pair again replaces its flags, which the background test
        // relies on.
        const RAWINPUTDEVICE devices[2] = {{1, 2, flags, window}, {1, 6, flags, window}};
        ASSERT_TRUE(RegisterRawInputDevices(devices, 2, sizeof(RAWINPUTDEVICE)));
    }

    // Input messages that arrive, with each WM_INPUT's record read before
    // dispatch as a program reads it.
    std::vector<TReceived> PumpInput()
    {
        std::vector<TReceived> result;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            if (message.message == WM_QUIT)
                break;
            TReceived entry{message.message, message.wParam, message.lParam, false, {}};
            if (message.message == WM_INPUT)
            {
                UINT size = 0;
                const HRAWINPUT handle = reinterpret_cast<HRAWINPUT>(message.lParam);
                // With a null buffer the call returns 0 and only stores the needed size, which the
                // second call then passes as the buffer's capacity.
                EXPECT_EQ(GetRawInputData(handle, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)), 0u);
                EXPECT_EQ(size, sizeof(RAWINPUT));
                entry.hasRecord =
                    GetRawInputData(handle, RID_INPUT, &entry.record, &size, sizeof(RAWINPUTHEADER)) == sizeof(RAWINPUT);
            }
            // WM_CHAR lies between WM_KEYFIRST and WM_KEYLAST, so characters are kept too, and
            // tests that want only key messages must drop them.
            if (message.message == WM_INPUT || (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) ||
                (message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST))
                result.push_back(entry);
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        return result;
    }

    // Queues a key event for the fixture's window. A pushed event does not change SDL's own
    // keyboard state, so the modifiers held at that moment must be given in mod.
    void PushKey(SDL_Scancode scancode, bool down, Uint16 mod = KMOD_NONE)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = SDL_GetWindowID(__GetSDLWindow(window));
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // The text is UTF-8 and may hold several characters; it is cut to the event's fixed buffer if
    // it is longer.
    void PushText(const char* text)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = SDL_GetWindowID(__GetSDLWindow(window));
        snprintf(event.text.text, sizeof(event.text.text), "%s", text);
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // The meaning of a and b depends on the type: for motion they are the relative x and y, for
    // the wheel a is the number of vertical steps, and for a button a is its number. The position
    // is fixed at 10, 20 for motion and 30, 40 for buttons; which is the mouse's id.
    void PushMouse(Uint32 type, Uint32 which, int a = 0, int b = 0)
    {
        SDL_Event event{};
        event.type = type;
        const Uint32 id = SDL_GetWindowID(__GetSDLWindow(window));
        if (type == SDL_MOUSEMOTION)
            event.motion = SDL_MouseMotionEvent{type, 0, id, which, 0, 10, 20, a, b};
        else if (type == SDL_MOUSEWHEEL)
            event.wheel = SDL_MouseWheelEvent{type, 0, id, which, 0, a, SDL_MOUSEWHEEL_NORMAL, 0.0f, static_cast<float>(a), 0, 0};
        else
            event.button = SDL_MouseButtonEvent{type, 0, id, which, static_cast<Uint8>(a),
                                                static_cast<Uint8>(type == SDL_MOUSEBUTTONDOWN), 1, 0, 30, 40};
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    HWND window = nullptr;
};

// Builds the lParam of a key press: repeat count 1 in the low word, the scan code from bit 16 and
// the extended flag in bit 24. Key(0x47, true) is 0x01470001.
constexpr LPARAM Key(int scan, bool extended) { return 1 | (scan << 16) | (extended ? 1 << 24 : 0); }
// Bits 30 and 31, set together on a release: the key was down before, and it is now going up. With
// Key(0x47, true) this gives 0xC1470001.
constexpr LPARAM Released = static_cast<LPARAM>(0xC0000000u);

TEST_F(InputMessagesTest, KeysGiveKeyMessagesAndRecordsWithTheirMakeCodes)
{
    struct TCase
    {
        SDL_Scancode scancode;
        WORD virtualKey;
        int makeCode;
        bool extended;
    };
    // Right and left Ctrl share make code 0x1D and virtual key VK_CONTROL, so only the extended
    // flag tells them apart. VK_F1 + 4 is F5.
    const TCase cases[] = {
        {SDL_SCANCODE_HOME, VK_HOME, 0x47, true},     {SDL_SCANCODE_UP, VK_UP, 0x48, true},
        {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true}, {SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true},
        {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false},  {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false},
        {SDL_SCANCODE_F5, VK_F1 + 4, 0x3F, false},      {SDL_SCANCODE_Q, 'Q', 0x10, false},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
        PushKey(c.scancode, true);
        PushKey(c.scancode, false);
        std::vector<TReceived> got;
        for (const TReceived& r : PumpInput())
            if (r.message != WM_CHAR)
                got.push_back(r);
        // The press and the release each give a raw record followed by a key message, hence four
        // entries in that order.
        ASSERT_EQ(got.size(), 4u);
        const USHORT e0 = c.extended ? RI_KEY_E0 : 0;
        EXPECT_EQ(got[0].message, WM_INPUT);
        EXPECT_EQ(got[0].wParam, RIM_INPUT);
        ASSERT_TRUE(got[0].hasRecord);
        EXPECT_EQ(got[0].record.header.dwType, RIM_TYPEKEYBOARD);
        EXPECT_EQ(got[0].record.data.keyboard.MakeCode, c.makeCode);
        EXPECT_EQ(got[0].record.data.keyboard.Flags, e0);
        EXPECT_EQ(got[1].message, WM_KEYDOWN);
        EXPECT_EQ(got[1].wParam, c.virtualKey);
        EXPECT_EQ(got[1].lParam, Key(c.makeCode, c.extended));
        ASSERT_TRUE(got[2].hasRecord);
        EXPECT_EQ(got[2].record.data.keyboard.Flags, RI_KEY_BREAK | e0);
        EXPECT_EQ(got[3].message, WM_KEYUP);
        EXPECT_EQ(got[3].lParam, Key(c.makeCode, c.extended) | Released);
    }
}

TEST_F(InputMessagesTest, AltMakesSystemKeys)
{
    PushKey(SDL_SCANCODE_LALT, true, KMOD_LALT);
    PushKey(SDL_SCANCODE_X, true, KMOD_LALT);
    PushKey(SDL_SCANCODE_X, false, KMOD_LALT);
    // The release of Alt itself carries no modifier any more, yet it is still expected as
    // WM_SYSKEYUP, the last entry of the list below.
    PushKey(SDL_SCANCODE_LALT, false);
    std::vector<UINT> messages;
    for (const TReceived& r : PumpInput())
        if (r.message != WM_INPUT)
            messages.push_back(r.message);
    EXPECT_EQ(messages, (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSKEYUP}));
}

TEST_F(InputMessagesTest, CharactersComeFromTextInputAndFromControlKeys)
{
    PushKey(SDL_SCANCODE_A, true);
    // One event with two characters, "a" and the euro sign. They arrive as two WM_CHAR messages in
    // Windows-1252, the euro as 0x80, and both carry the scan code of the A key pressed just
    // before.
    PushText("a\xE2\x82\xAC");
    PushKey(SDL_SCANCODE_RETURN, true);
    PushKey(SDL_SCANCODE_BACKSPACE, true);
    PushKey(SDL_SCANCODE_TAB, true);
    PushKey(SDL_SCANCODE_ESCAPE, true);
    PushKey(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL);
    // Ctrl with a letter gives the letter's place in the alphabet, so C becomes character 3. The
    // press of Ctrl alone gives no character.
    PushKey(SDL_SCANCODE_C, true, KMOD_LCTRL);
    std::vector<std::pair<WPARAM, LPARAM>> characters;
    for (const TReceived& r : PumpInput())
        if (r.message == WM_CHAR)
            characters.emplace_back(r.wParam, r.lParam);
    const std::vector<std::pair<WPARAM, LPARAM>> expected = {
        {'a', Key(0x1E, false)}, {0x80, Key(0x1E, false)}, {'\r', Key(0x1C, false)}, {'\b', Key(0x0E, false)},
        {'\t', Key(0x0F, false)}, {0x1B, Key(0x01, false)}, {3, Key(0x2E, false)},
    };
    EXPECT_EQ(characters, expected);
}

TEST_F(InputMessagesTest, BackgroundRecordsNeedTheSinkFlag)
{
    // The new window takes the activation, which leaves the registered window in the background.
    SetActiveWindow(Create(WS_OVERLAPPEDWINDOW, 0, 0, 100, 100));
    Pump();
    PushKey(SDL_SCANCODE_Q, true);
    std::vector<TReceived> got = PumpInput();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].message, WM_INPUT);
    EXPECT_EQ(got[0].wParam, RIM_INPUTSINK);

    // Without the sink flag the same devices report only to a window in the foreground, so the
    // release below must leave no record.
    Register(0);
    PushKey(SDL_SCANCODE_Q, false);
    for (const TReceived& r : PumpInput())
        EXPECT_NE(r.message, WM_INPUT);
}

TEST_F(InputMessagesTest, KeysHeldWhenTheFocusGoesAreReleasedInTheBackground)
{
    PushKey(SDL_SCANCODE_W, true);
    // Takes the press out of the queue, so that the records collected below come from the loss of
    // focus alone.
    PumpInput();
    PushWindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
    std::vector<TReceived> records;
    for (const TReceived& r : PumpInput())
        if (r.message == WM_INPUT)
            records.push_back(r);
    // No release was pushed: the window system must make one up for the held key, or a program
    // that follows raw input would think W is still down.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].wParam, RIM_INPUTSINK);
    EXPECT_EQ(records[0].record.data.keyboard.MakeCode, 0x11);
    EXPECT_EQ(records[0].record.data.keyboard.Flags, RI_KEY_BREAK);
}

TEST_F(InputMessagesTest, MouseEventsGiveRecordsAndMessages)
{
    PushMouse(SDL_MOUSEMOTION, 0, 5, -3);
    PushMouse(SDL_MOUSEWHEEL, 0, 1);
    PushMouse(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_LEFT);
    PushMouse(SDL_MOUSEBUTTONUP, 0, SDL_BUTTON_RIGHT);
    const std::vector<TReceived> got = PumpInput();
    // Each of the four events gives a record and then a message, so records sit at even indexes
    // and messages at odd ones.
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[0].record.header.dwType, RIM_TYPEMOUSE);
    EXPECT_EQ(got[0].record.data.mouse.usFlags, MOUSE_MOVE_RELATIVE);
    EXPECT_EQ(got[0].record.data.mouse.lLastX, 5);
    EXPECT_EQ(got[0].record.data.mouse.lLastY, -3);
    EXPECT_EQ(got[1].message, WM_MOUSEMOVE);
    // The message carries the position in the window, while the record before it carries the
    // relative movement 5, -3.
    EXPECT_EQ(got[1].lParam, MAKELPARAM(10, 20));
    EXPECT_EQ(got[2].record.data.mouse.usButtonFlags, RI_MOUSE_WHEEL);
    // One wheel step counts as 120. The field is unsigned, so the cast restores the sign that a
    // step backwards would need.
    EXPECT_EQ(static_cast<int16_t>(got[2].record.data.mouse.usButtonData), 120);
    EXPECT_EQ(got[3].message, WM_MOUSEWHEEL);
    EXPECT_EQ(got[4].record.data.mouse.usButtonFlags, RI_MOUSE_LEFT_BUTTON_DOWN);
    EXPECT_EQ(got[5].message, WM_LBUTTONDOWN);
    EXPECT_EQ(got[6].record.data.mouse.usButtonFlags, RI_MOUSE_RIGHT_BUTTON_UP);
    EXPECT_EQ(got[7].message, WM_RBUTTONUP);
    EXPECT_EQ(got[7].lParam, MAKELPARAM(30, 40));
}

TEST_F(InputMessagesTest, EveryMouseSeenIsListedAfterTheKeyboard)
{
    PushMouse(SDL_MOUSEMOTION, 3, 1, 1);
    PushMouse(SDL_MOUSEMOTION, 7, 1, 1);
    PushMouse(SDL_MOUSEMOTION, 3, 1, 1);
    const std::vector<TReceived> got = PumpInput();
    ASSERT_EQ(got.size(), 6u);
    // Records are at 0, 2 and 4: mice 3 and 7 must have different handles, and mouse 3 must keep
    // its handle when it moves again.
    EXPECT_NE(got[0].record.header.hDevice, got[2].record.header.hDevice);
    EXPECT_EQ(got[0].record.header.hDevice, got[4].record.header.hDevice);

    UINT count = 0;
    EXPECT_EQ(GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)), 0u);
    // One keyboard and the two mice; the second event of mouse 3 adds no entry.
    EXPECT_EQ(count, 3u);
    RAWINPUTDEVICELIST list[3];
    UINT tooFew = 2;
    // A list that is too short makes the call fail with -1 and stores the needed number of entries
    // in the count.
    EXPECT_EQ(GetRawInputDeviceList(list, &tooFew, sizeof(RAWINPUTDEVICELIST)), static_cast<UINT>(-1));
    EXPECT_EQ(tooFew, 3u);
    ASSERT_EQ(GetRawInputDeviceList(list, &count, sizeof(RAWINPUTDEVICELIST)), 3u);
    EXPECT_EQ(list[0].dwType, RIM_TYPEKEYBOARD);
    EXPECT_EQ(list[1].dwType, RIM_TYPEMOUSE);
    EXPECT_EQ(list[1].hDevice, got[0].record.header.hDevice);
    EXPECT_EQ(list[2].hDevice, got[2].record.header.hDevice);
}

TEST_F(InputMessagesTest, RecordsAreReadOnlyWhole)
{
    PushKey(SDL_SCANCODE_Q, true);
    MSG message;
    // The body runs only when no record is waiting, and its assertion then ends the test instead
    // of looping.
    while (PeekMessageA(&message, nullptr, WM_INPUT, WM_INPUT, PM_REMOVE) == FALSE)
        ASSERT_TRUE(false) << "no record";
    const HRAWINPUT handle = reinterpret_cast<HRAWINPUT>(message.lParam);
    RAWINPUT record;
    UINT size = sizeof(RAWINPUT) - 1;
    // A buffer one byte short is refused rather than filled in part.
    EXPECT_EQ(GetRawInputData(handle, RID_INPUT, &record, &size, sizeof(RAWINPUTHEADER)), static_cast<UINT>(-1));
    size = sizeof(RAWINPUT);
    // The header size must equal sizeof(RAWINPUTHEADER); another value is refused even though the
    // buffer is large enough.
    EXPECT_EQ(GetRawInputData(handle, RID_INPUT, &record, &size, 16), static_cast<UINT>(-1));
    EXPECT_EQ(GetRawInputData(handle, RID_HEADER, &record, &size, sizeof(RAWINPUTHEADER)), sizeof(RAWINPUTHEADER));
    PRAWINPUT read = &record;
    EXPECT_EQ(DefRawInputProc(&read, 1, sizeof(RAWINPUTHEADER)), 0);
    DispatchMessageA(&message);
    // Dispatching the message ends the life of its record, so the same handle now fails.
    EXPECT_EQ(GetRawInputData(handle, RID_INPUT, &record, &size, sizeof(RAWINPUTHEADER)), static_cast<UINT>(-1));
    // A background registration needs a window to deliver to, so a null target is refused.
    const RAWINPUTDEVICE withoutWindow{1, 6, RIDEV_INPUTSINK, nullptr};
    EXPECT_FALSE(RegisterRawInputDevices(&withoutWindow, 1, sizeof(RAWINPUTDEVICE)));
}

} // namespace
