/*
 * Drives the input driver from pushed events to recorded results. Key, Text, Motion, Button and
 * Wheel only queue an SDL event; nothing reaches the driver until Pump dispatches the messages to
 * Procedure, which offers them through g_DeviceManager. Frame adds UpdateDriver, after which Value
 * and Flags show the new state, while the recorder collects events and captured inputs. The
 * cluster, input manager and device manager are globals, set in SetUp and put back or cleared in
 * TearDown.
 */
#pragma once
// The keyboard and mouse driver in a fresh input manager, fed through a real
// window of the window stand-in on the headless driver: SDL events pushed by
// the test become the window's messages, which the window procedure offers
// to the device manager's listeners as the program's device does.
#include "EngineCoreFixture.h"
#include "core/cluster/TCluster.h"
#include "directx/input/TWinInputDriver.h"
#include "engine/input/TInputManager.h"
#include "engine/input/TInputMethods.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Hands the driver a window it does not own. The reported size is fixed at 800 x 600 and is
// independent of the 320 x 240 window made in SetUp.
class TWindowDeviceManager : public TDeviceManager
{
public:
    HWND GetWindowHandle() override { return window; }
    int GetWidth() override { return 800; }
    int GetHeight() override { return 600; }
    HWND window = nullptr;
};

// Every event the driver reports, and every input it hands to the capture.
class TInputRecorder : public TInputMethods
{
public:
    int OnCapture(TInput* input) override
    {
        captured.push_back(input->GetName()->asChar());
        return 0;
    }
    void OnInputEvent(const TInputBind& event) override { events.push_back(event); }
    std::vector<TInputBind> events;
    std::vector<std::string> captured;
};

// Lets EXPECT_EQ compare whole vectors of events, so order and count are checked too.
inline bool operator==(const TInputBind& a, const TInputBind& b)
{
    return a.flags == b.flags && a.id == b.id && a.value == b.value;
}

// GoogleTest finds this by the argument's type when a comparison fails. The switch back to
// std::dec keeps the id, the value and later output on the stream decimal.
inline void PrintTo(const TInputBind& bind, std::ostream* out)
{
    *out << "{0x" << std::hex << bind.flags << std::dec << ", " << bind.id << ", " << bind.value << "}";
}

class WinInputTest : public EngineCoreTest
{
protected:
    // A window class takes a plain function pointer, so this is static and finds the device
    // through the global. An answer other than NotHandled ends the message; the rest goes to the
    // default procedure.
    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (g_DeviceManager)
        {
            const int answer = g_DeviceManager->__OfferDeviceMessage(static_cast<int32_t>(message),
                                                                     static_cast<int32_t>(wParam),
                                                                     static_cast<int32_t>(lParam));
            if (answer != TDeviceMethods::NotHandled)
                return answer;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    void SetUp() override
    {
        // Goes to the platform level directly, because the cluster and the engine core are set up
        // here by hand; TearDown mirrors this.
        PlatformTest::SetUp();
        // SDL reads the variable when its video part starts, so it must be set before
        // __WindowSystemStart.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        g_Cluster = TrackedNew<TCluster>();
        InstallEngineCore(nullptr, {"Input"});
        previousInput = g_InputManager;
        g_InputManager = TrackedNew<TInputManager>();
        g_Cluster->__BuildTypeTable();
        previousDevice = g_DeviceManager;
        g_DeviceManager = &device;

        ASSERT_TRUE(__WindowSystemStart());
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = Procedure;
        windowClass.lpszClassName = u"QuellaryInputTest";
        RegisterClassExW(&windowClass);
        window = CreateWindowExW(0, u"QuellaryInputTest", u"input", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
        // Presses count only in the foreground, so without an active window most tests would see
        // no keys.
        SetActiveWindow(window);
        device.window = window;

        driver = std::make_unique<TWinInputDriver>();
        ASSERT_EQ(driver->InitializeDriver(), 0);
        g_InputManager->AddListener(&recorder);
        // Takes the messages left from showing and activating the window, so that a test finds
        // only its own events in the recorder.
        Pump();
        recorder.events.clear();
    }

    void TearDown() override
    {
        // The window goes first, while the driver and the device manager can still take its last
        // messages. The driver is then removed from the device's listeners before it is deleted,
        // or the device would keep a dangling pointer.
        if (IsWindow(window))
            DestroyWindow(window);
        device.RemoveMethod(driver.get());
        driver.reset();
        UnregisterClassW(u"QuellaryInputTest", nullptr);
        __WindowSystemStop();
        g_DeviceManager = previousDevice;
        TrackedDelete(g_InputManager);
        g_InputManager = previousInput;
        RemoveEngineCore();
        TrackedDelete(g_Cluster);
        g_Cluster = nullptr;
        PlatformTest::TearDown();
    }

    static void Pump()
    {
        MSG message;
        // Ends when the queue is empty or at WM_QUIT, which is removed but not dispatched.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) && message.message != WM_QUIT)
        {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    // The messages of this frame, then the driver's update.
    void Frame()
    {
        Pump();
        driver->UpdateDriver();
    }

    Uint32 WindowId() const { return SDL_GetWindowID(__GetSDLWindow(window)); }

    // The modifier state belongs to this one event and is not remembered, so a caller passes it
    // again for each key pressed under Ctrl, Alt or Shift.
    void Key(SDL_Scancode scancode, bool down, Uint16 mod = KMOD_NONE)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = WindowId();
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // Both changes are queued with no frame between them, so press and release show in two
    // successive frames.
    void Tap(SDL_Scancode scancode, Uint16 mod = KMOD_NONE)
    {
        Key(scancode, true, mod);
        Key(scancode, false, mod);
    }

    void Text(const char* text)
    {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        event.text.windowID = WindowId();
        // SDL's text field has a fixed size; longer text is cut off and still ends in a null.
        snprintf(event.text.text, sizeof(event.text.text), "%s", text);
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // The relative step comes first in the parameters, but SDL's structure wants the absolute
    // position before it.
    void Motion(Uint32 mouse, int dx, int dy, int x = 0, int y = 0)
    {
        SDL_Event event{};
        event.motion = SDL_MouseMotionEvent{SDL_MOUSEMOTION, 0, WindowId(), mouse, 0, x, y, dx, dy};
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    void Button(Uint32 mouse, Uint8 button, bool down)
    {
        SDL_Event event{};
        const Uint32 type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button = SDL_MouseButtonEvent{type, 0, WindowId(), mouse, button, static_cast<Uint8>(down), 1, 0, 0, 0};
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // Positive notches turn the wheel up, negative ones down.
    void Wheel(Uint32 mouse, int notches)
    {
        SDL_Event event{};
        event.wheel = SDL_MouseWheelEvent{SDL_MOUSEWHEEL, 0, WindowId(), mouse, 0, notches, SDL_MOUSEWHEEL_NORMAL,
                                          0.0f, static_cast<float>(notches), 0, 0};
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // Value and Flags use the result without a check, so a name must be in the driver's table.
    TInput* Find(const char* name) { return g_InputManager->FindInput(TName(name)); }
    float Value(const char* name) { return Find(name)->GetValue(); }
    // Masks out the other bits, such as FlagMotion, so that tests can compare with the edges
    // alone.
    uint32_t Flags(const char* name) { return *Find(name)->GetFlags() & (TInput::FlagPressed | TInput::FlagReleased); }

    TWindowDeviceManager device;
    HWND window = nullptr;
    std::unique_ptr<TWinInputDriver> driver;
    TInputRecorder recorder;

private:
    TInputManager* previousInput = nullptr;
    TDeviceManager* previousDevice = nullptr;
};
