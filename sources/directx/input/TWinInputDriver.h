#pragma once
// TWinInputDriver: the keyboard and mouse driver, the plug-in
// ("TInputDriver", "TWinInputDriver"). It reads the game window's raw-input
// records and its key, character and mouse messages, which the device
// manager offers its listeners, and turns them into input values once per
// frame and into input events as they come.
//
// The input table holds 2,048 inputs: entry k is the key of make code k, or
// of make code k / 10 after the E0 prefix (Right Ctrl, 29 with E0, is 290);
// the 5 x 13 mouse inputs follow at 831 to 895: group 0 for all mice
// together, groups 1 to 4 for mice 0 to 3 (names with "_0" to "_3"). Named
// entries are registered with the input manager at construction. Key indexes
// outside the table are ignored.
//
// A key or button changes its value once a frame: a press and its release
// that both arrive between two updates show as pressed in the next frame and
// released in the one after, so no quick tap is lost.
//
// Events (flags, id, value) carry the modifier word (1 shift, 2 alt, 4 ctrl,
// 8 bit 25 of the key message) plus 0x20 for keys or 0x40 for mouse
// buttons and wheel; key ids are the scan code plus 70 for extended keys.
//
// Main thread only.

#include "core/system/TName.h"
#include "core/system/templates/SArray.h"
#include "core/system/templates/SSet.h"
#include "core/system/templates/TMapKey.h"
#include "directx/input/TWinInput.h"
#include "engine/input/TInputDriver.h"
#include "engine/renderinterfaces/TDeviceMethods.h"
#include "engine/system/resources/TResourceMethods.h"
#include "platform/window/RawInput.h"

#include <cstdint>

class TWinInputDriver : public TInputDriver, public TDeviceMethods, public TResourceMethods
{
public:
    static constexpr int TableSize = 2048;
    static constexpr int FirstMouseInput = 831;
    static constexpr int MouseGroupSize = 13;
    static constexpr int MaxMice = 8;
    // Mice that have their own inputs (groups 1 to 4).
    static constexpr int NamedMice = 4;
    static constexpr int RingSize = 4;
    // What arrived for a key or button since the last update: the state it
    // is in now, and whether a press and a release came.
    enum : uint8_t
    {
        ChangeDown = 1,
        ChangePressed = 2,
        ChangeReleased = 4,
    };
    // Positions inside a mouse group.
    enum
    {
        LeftButton,
        RightButton,
        MiddleButton,
        Button4,
        Button5,
        MouseLeft,
        MouseRight,
        MouseForward,
        MouseBackward,
        WheelUp,
        WheelDown,
        WheelLeft,
        WheelRight
    };

    // Fills and registers the input table.
    TWinInputDriver();
    ~TWinInputDriver() override;

    const TName* GetDriverName() override { return &driverName; }
    int IsEnabled() override { return 1; }
    void Enable() override {}
    void Disable() override {}
    // Registers with the device manager, then Initialize; 0.
    int InitializeDriver() override;
    void FinalizeDriver() override { ready = 0; }
    int UpdateDriver() override;
    // Forgets the modifiers and absolute positions and drops the waiting
    // key and mouse messages.
    void ProcessMessages() override;

    void OnDeviceActivate() override { ready = 1; }
    void OnDeviceDeactivate() override { ready = 0; }
    void OnDeviceCreated() override { Initialize(); }
    int OnDeviceMessage(int32_t message, int32_t wparam, int32_t lparam) override;

    // Registers for the window's raw input and lists the mice.
    void Initialize();

    TWinInput* GetInput(int index) { return &table[index]; }
    // The input of a mouse group (0 all mice, 1 to 4 mice 0 to 3).
    TWinInput* GetMouseInput(int group, int position)
    {
        return &table[FirstMouseInput + group * MouseGroupSize + position];
    }
    uint32_t GetModifiers() const { return modifiers; }
    // One keyboard record: the key's change for this frame (presses only in
    // the foreground).
    void OnKeyRecord(const RAWKEYBOARD& keyboard, bool foreground);
    bool IsReady() const { return ready != 0; }

private:
    void _OnRawInput(int32_t wparam, int32_t lparam);
    void _OnRawMouse(const RAWINPUT& record);
    void _Capture(const RAWMOUSE& mouse);
    void _SendKeyEvent(int32_t wparam, int32_t lparam);
    void _SendEvent(uint32_t flags, int32_t id, int32_t value);
    void _UpdateMouseGroup(int group, float x, float y, uint8_t* const* changes, int32_t up, int32_t down);
    int _MouseNumber(HANDLE device) const;

    TName driverName;
    float motionX = 0.0f;
    float motionY = 0.0f;
    float mouseMotionX[MaxMice] = {};
    float mouseMotionY[MaxMice] = {};
    HANDLE lastMouse = nullptr;
    HANDLE mouseHandles[MaxMice] = {};
    float ringX[RingSize] = {};
    float ringY[RingSize] = {};
    int32_t ringIndexX = 0;
    int32_t ringIndexY = 0;
    // Button changes (ChangeDown, ChangePressed, ChangeReleased).
    uint8_t buttons[5] = {};
    int32_t wheelUp = 0;
    int32_t wheelDown = 0;
    uint8_t mouseButtons[5][MaxMice] = {};
    int32_t mouseWheelUp[MaxMice] = {};
    int32_t mouseWheelDown[MaxMice] = {};
    SArray<TWinInput, TableSize, 1> table;
    // Key changes since the last update, and those a frame still has to
    // show: every index the table can hold.
    SSet<TMapKey<int32_t, int32_t>, TableSize, int32_t, 0> keyChanges;
    // Keys whose edges the last update set.
    SArray<TWinInput*, TableSize, 0> changedKeys;
    int32_t ready = 1;
    RAWINPUTDEVICE mouseDevice{1, 2, 0, nullptr};
    uint32_t modifiers = 0;
    int32_t lastX = 0;
    int32_t lastY = 0;
    int32_t mouseLastX[MaxMice] = {};
    int32_t mouseLastY[MaxMice] = {};
    float captureX = 0.0f;
    float captureY = 0.0f;
};
