// The keyboard and mouse driver's window messages: raw records become key
// changes, motion, buttons and wheel sums; key, character and button
// messages become input events.
#include "directx/input/TWinInputDriver.h"

#include "core/system/TSystemLog.h"
#include "engine/input/TInputBind.h"
#include "engine/input/TInputManager.h"
#include "platform/window/VirtualKeys.h"

namespace {

constexpr uint32_t ModifierShift = 1;
constexpr uint32_t ModifierAlt = 2;
constexpr uint32_t ModifierCtrl = 4;
constexpr uint32_t ModifierBit25 = 8;
// Added to the scan code, this keeps extended keys apart from their plain twins: Right Ctrl, scan
// code 29, gets id 99. The table index of the same key is 290, so the two numberings must not be
// mixed.
constexpr int32_t ExtendedKeyOffset = 70;
// Ids 1000 to 1002 are the left, right and middle button, 1003 and 1004 the wheel up and down. Key
// ids end at 255 + 70 = 325, so the ranges cannot meet.
constexpr int32_t FirstBufferedId = 1000;

// The result 0 means "no modifier": key-down handling tests for it, and key-up handling can clear
// its bits without a test, since clearing 0 changes nothing.
uint32_t ModifierOf(int32_t virtualKey)
{
    switch (virtualKey)
    {
    case VK_SHIFT:
        return ModifierShift;
    case VK_MENU:
        return ModifierAlt;
    case VK_CONTROL:
        return ModifierCtrl;
    default:
        return 0;
    }
}

// The key event id: the scan code, plus 70 for an extended key.
int32_t KeyId(int32_t lparam)
{
    return ((lparam >> 16) & 0xFF) + ((lparam & (1 << 24)) ? ExtendedKeyOffset : 0);
}

// These keys produce no WM_CHAR, so their event has to come from the key-down message.
bool SendsOnKeyDown(int32_t virtualKey)
{
    return virtualKey == VK_CLEAR || (virtualKey >= VK_PRIOR && virtualKey <= VK_DOWN) || virtualKey == VK_INSERT ||
           virtualKey == VK_DELETE || (virtualKey >= VK_F1 && virtualKey <= VK_F12) || virtualKey == VK_NUMLOCK;
}

// Notes a press or a release in a key's or button's changes.
template <class T>
void NoteChange(T& change, bool down)
{
    // The two arrival bits stay set until the update uses them, while ChangeDown follows the
    // latest state. A quick tap goes from 0 to 3 and then to 6: pressed and released, now up.
    // NextValue spreads that over two frames.
    const int changed = down ? (change | TWinInputDriver::ChangeDown | TWinInputDriver::ChangePressed)
                             : ((change & ~TWinInputDriver::ChangeDown) | TWinInputDriver::ChangeReleased);
    change = static_cast<T>(changed);
}

struct TButtonFlags
{
    USHORT down;
    USHORT up;
};

// The order is that of the positions LeftButton to Button5 and of the rows of mouseButtons; one
// index serves all three.
constexpr TButtonFlags ButtonFlags[5] = {
    {RI_MOUSE_LEFT_BUTTON_DOWN, RI_MOUSE_LEFT_BUTTON_UP},     {RI_MOUSE_RIGHT_BUTTON_DOWN, RI_MOUSE_RIGHT_BUTTON_UP},
    {RI_MOUSE_MIDDLE_BUTTON_DOWN, RI_MOUSE_MIDDLE_BUTTON_UP}, {RI_MOUSE_BUTTON_4_DOWN, RI_MOUSE_BUTTON_4_UP},
    {RI_MOUSE_BUTTON_5_DOWN, RI_MOUSE_BUTTON_5_UP},
};

} // namespace

int TWinInputDriver::OnDeviceMessage(int32_t message, int32_t wparam, int32_t lparam)
{
    // While the driver is not ready key-up messages go by unseen, so the modifiers are forgotten
    // rather than left set.
    if (!ready)
    {
        modifiers = 0;
        return NotHandled;
    }
    switch (static_cast<UINT>(message))
    {
    case WM_INPUT:
        _OnRawInput(wparam, lparam);
        break;
    case WM_KEYDOWN:
        // A modifier key only changes the modifier word and sends no event. Other keys need scan
        // code 0x3B (F1) or above, or Alt or Ctrl held: Delete, scan code 83, is sent on its own.
        if (const uint32_t modifier = ModifierOf(wparam))
            modifiers |= modifier;
        else if (SendsOnKeyDown(wparam) &&
                 (((lparam >> 16) & 0xFF) >= 0x3B || (modifiers & (ModifierAlt | ModifierCtrl))))
            _SendKeyEvent(wparam, lparam);
        break;
    case WM_SYSKEYDOWN:
        // Keys pressed with Alt arrive here, and WM_CHAR mostly holds back characters typed with
        // Alt, so every key but a modifier is sent.
        if (const uint32_t modifier = ModifierOf(wparam))
            modifiers |= modifier;
        else
            _SendKeyEvent(wparam, lparam);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        modifiers &= ~ModifierOf(wparam);
        break;
    case WM_CHAR:
        // The event carries the character as its value and has no key flag. With Alt held only "@"
        // (0x40) passes.
        if ((!(modifiers & ModifierAlt) || wparam == 0x40) && !(lparam & (1 << 25)))
            _SendEvent(modifiers, KeyId(lparam), wparam);
        break;
    case WM_MOUSEMOVE:
        // The casts keep the sign: a low word of 0xFFFF is x = -1, which a pointer left of the
        // window's client area can give.
        if (g_InputManager)
            g_InputManager->SetCursorPosition(static_cast<int16_t>(lparam & 0xFFFF),
                                              static_cast<int16_t>((lparam >> 16) & 0xFFFF));
        break;
    case WM_LBUTTONUP:
        _SendEvent(modifiers | TInputBind::FlagBuffered, FirstBufferedId, 0);
        break;
    case WM_RBUTTONUP:
        _SendEvent(modifiers | TInputBind::FlagBuffered, FirstBufferedId + 1, 0);
        break;
    case WM_MBUTTONUP:
        _SendEvent(modifiers | TInputBind::FlagBuffered, FirstBufferedId + 2, 0);
        break;
    default:
        break;
    }
    // Every path answers NotHandled, so the driver only listens and does not claim a message.
    return NotHandled;
}

void TWinInputDriver::_SendKeyEvent(int32_t wparam, int32_t lparam)
{
    // Bit 25 is taken anew from each key message sent, and the stored result also goes with later
    // character, button and wheel events until the next one.
    modifiers = (modifiers & ~ModifierBit25) | ((lparam & (1 << 25)) ? ModifierBit25 : 0);
    _SendEvent(modifiers | TInputBind::FlagKey, KeyId(lparam), wparam);
}

void TWinInputDriver::_SendEvent(uint32_t flags, int32_t id, int32_t value)
{
    if (g_InputManager)
        g_InputManager->OnInputEvent(TInputBind{flags, id, value});
}

void TWinInputDriver::_OnRawInput(int32_t wparam, int32_t lparam)
{
    // The low byte tells whether the record came in the foreground (RIM_INPUT) or in the
    // background (RIM_INPUTSINK).
    const WPARAM kind = static_cast<WPARAM>(wparam) & 0xFF;
    if (kind != RIM_INPUT && kind != RIM_INPUTSINK)
        return;
    // The step through uint32_t stops a handle with its top bit set from being sign-extended when
    // pointers have 64 bits.
    const HRAWINPUT handle = reinterpret_cast<HRAWINPUT>(static_cast<uintptr_t>(static_cast<uint32_t>(lparam)));
    UINT size = 0;
    if (GetRawInputData(handle, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)) == static_cast<UINT>(-1))
        return;
    // The buffer holds one keyboard or mouse record; nothing larger is read.
    RAWINPUT record;
    if (size > sizeof(record))
    {
        LOG_ERROR("TWinInputDriver::OnDeviceMessage(): error: ", "incorrect data size");
        return;
    }
    const UINT read = GetRawInputData(handle, RID_INPUT, &record, &size, sizeof(RAWINPUTHEADER));
    // A failed read returns the largest UINT, which differs from size too, so this one test covers
    // failure and a short record.
    if (read != size)
    {
        LOG_ERROR("TWinInputDriver::OnDeviceMessage(): error: ", "incorrect data size");
        return;
    }
    if (record.header.dwType == RIM_TYPEKEYBOARD)
        OnKeyRecord(record.data.keyboard, kind == RIM_INPUT);
    else if (record.header.dwType == RIM_TYPEMOUSE)
        _OnRawMouse(record);
    else
        LOG_ERROR("TWinInputDriver::OnDeviceMessage(): error: ", "unknown raw input data type");
    PRAWINPUT records = &record;
    DefRawInputProc(&records, 1, sizeof(RAWINPUTHEADER));
}

void TWinInputDriver::OnKeyRecord(const RAWKEYBOARD& keyboard, bool foreground)
{
    const int32_t index = (keyboard.Flags & RI_KEY_E0) ? keyboard.MakeCode * 10 : keyboard.MakeCode;
    // Codes past the table (an E0 make code above 204) name no input.
    if (index >= TableSize)
        return;
    const bool down = !(keyboard.Flags & RI_KEY_BREAK);
    // Background presses are dropped, but releases go on, so a key held while the focus moves away
    // does not stay down.
    if (down && !foreground)
        return;
    // One entry per key gathers all its changes until the update. Insert is followed by a second
    // Find because the entry's position is needed.
    int found = keyChanges.Find(index);
    if (found < 0)
    {
        keyChanges.Insert({index, 0});
        found = keyChanges.Find(index);
    }
    // Auto-repeat records land here as further presses. They do no harm: NextValue ignores a press
    // while the value is already 1.
    NoteChange(keyChanges[found].value, down);
    if (down && capture && g_InputManager)
        g_InputManager->OnInputPressed(&table[index]);
}

int TWinInputDriver::_MouseNumber(HANDLE device) const
{
    // Empty slots are skipped so that a record with a null device does not match one. A device not
    // found among the first NamedMice handles counts as mouse 0.
    for (int i = 0; i < NamedMice; ++i)
        if (mouseHandles[i] && mouseHandles[i] == device)
            return i;
    return 0;
}

void TWinInputDriver::_OnRawMouse(const RAWINPUT& record)
{
    const RAWMOUSE& mouse = record.data.mouse;
    lastMouse = record.header.hDevice;
    const int number = _MouseNumber(lastMouse);
    // MOUSE_MOVE_RELATIVE is 0, so it can only be compared, not tested as a bit. A move of 25
    // counts adds 2.5 to the sums, which the update reads and empties.
    if (mouse.usFlags == MOUSE_MOVE_RELATIVE)
    {
        motionX += mouse.lLastX * 0.1f;
        motionY += mouse.lLastY * 0.1f;
        mouseMotionX[number] += mouse.lLastX * 0.1f;
        mouseMotionY[number] += mouse.lLastY * 0.1f;
    }
    else if (mouse.usFlags & MOUSE_MOVE_ABSOLUTE)
    {
        // Absolute records give positions, so the motion is the unscaled difference from the
        // previous one. The common sum uses the last position of any mouse, the per-mouse sum that
        // of the same mouse.
        motionX += static_cast<float>(mouse.lLastX - lastX);
        motionY += static_cast<float>(mouse.lLastY - lastY);
        mouseMotionX[number] += static_cast<float>(mouse.lLastX - mouseLastX[number]);
        mouseMotionY[number] += static_cast<float>(mouse.lLastY - mouseLastY[number]);
        lastX = mouseLastX[number] = mouse.lLastX;
        lastY = mouseLastY[number] = mouse.lLastY;
    }
    for (int button = 0; button < 5; ++button)
    {
        // The press is noted before the release, so a record that holds both counts as a tap.
        for (const bool down : {true, false})
            if (mouse.usButtonFlags & (down ? ButtonFlags[button].down : ButtonFlags[button].up))
            {
                NoteChange(buttons[button], down);
                NoteChange(mouseButtons[button][number], down);
            }
    }
    if (mouse.usButtonFlags & RI_MOUSE_WHEEL)
    {
        // usButtonData is unsigned: a notch back arrives as 65416 and becomes -120. Subtracting it
        // below makes wheelDown grow by 120, which the update turns into one notch.
        const int16_t data = static_cast<int16_t>(mouse.usButtonData);
        if (data > 0)
        {
            wheelUp += data;
            mouseWheelUp[number] += data;
            _SendEvent(modifiers | TInputBind::FlagBuffered, FirstBufferedId + 3, 0);
        }
        else
        {
            wheelDown -= data;
            mouseWheelDown[number] -= data;
            _SendEvent(modifiers | TInputBind::FlagBuffered, FirstBufferedId + 4, 0);
        }
    }
    if (capture)
        _Capture(mouse);
    else
        captureX = captureY = 0.0f;
}

void TWinInputDriver::_Capture(const RAWMOUSE& mouse)
{
    if (!g_InputManager)
        return;
    captureX += motionX;
    captureY += motionY;
    TWinInput* reported[MouseGroupSize] = {};
    int count = 0;
    // Reports each input at most once per record; the array has room for every position of the
    // group.
    const auto report = [&](int position) {
        TWinInput* input = GetMouseInput(0, position);
        for (int i = 0; i < count; ++i)
            if (reported[i] == input)
                return;
        reported[count++] = input;
        g_InputManager->OnInputPressed(input);
    };
    // The axes are tested separately, so a diagonal move can report two directions. Exactly 50
    // reports nothing.
    if (captureX < -50.0f)
        report(MouseLeft);
    else if (captureX > 50.0f)
        report(MouseRight);
    if (captureY < -50.0f)
        report(MouseForward);
    else if (captureY > 50.0f)
        report(MouseBackward);
    for (int button = 0; button < 5; ++button)
        if (mouse.usButtonFlags & ButtonFlags[button].down)
            report(LeftButton + button);
    if (mouse.usButtonFlags & RI_MOUSE_WHEEL)
        report(static_cast<int16_t>(mouse.usButtonData) > 0 ? WheelUp : WheelDown);
}
