// Raw-input records, registrations and the device list.
#include "platform/window/RawInput.h"

#include "platform/window/RawInputState.h"
#include "platform/window/Window.h"
#include "platform/window/WindowState.h"

#include <cstring>
#include <deque>
#include <map>
#include <vector>

namespace {

// Upper limit on the queued handles, so messages that nobody reads cannot make the store grow
// without end.
constexpr size_t MaxRecords = 1024;
constexpr uintptr_t KeyboardHandle = 0x10001;
// A mouse's handle is this base plus its SDL id; the keyboard has one fixed handle for every key
// event.
constexpr uintptr_t FirstMouseHandle = 0x20000;
constexpr USHORT GenericDesktop = 1;
constexpr USHORT UsageMouse = 2;
constexpr USHORT UsageKeyboard = 6;

// A null target means whichever window is active when the event arrives.
struct TRegistration
{
    bool registered = false;
    DWORD flags = 0;
    HWND target = nullptr;
};

struct TRawInputState
{
    TRegistration keyboard;
    TRegistration mouse;
    // SDL mouse ids in the order their first event came.
    std::vector<Uint32> mice;
    // Records are looked up by handle, while order keeps the handles by age for dropping the
    // oldest. A handle may remain in order after its record is gone.
    std::map<uint32_t, RAWINPUT> records;
    std::deque<uint32_t> order;
    uint32_t nextHandle = 1;
    // Keys down, by scancode, with their codes.
    std::map<SDL_Scancode, TKeyCode> held;
};

TRawInputState& State()
{
    static TRawInputState state;
    return state;
}

// Also notes a mouse seen for the first time, which is how it enters the device list.
HANDLE MouseHandle(Uint32 mouseId)
{
    TRawInputState& state = State();
    size_t index = 0;
    while (index < state.mice.size() && state.mice[index] != mouseId)
        ++index;
    if (index == state.mice.size())
        state.mice.push_back(mouseId);
    return reinterpret_cast<HANDLE>(FirstMouseHandle + mouseId);
}

// Keeps the record under a new handle and posts WM_INPUT for it.
void Post(HWND target, WPARAM kind, RAWINPUT record)
{
    TRawInputState& state = State();
    const uint32_t handle = state.nextHandle;
    // Wraps back to 1, so 0 is not given out as a handle.
    state.nextHandle = state.nextHandle >= 0x7FFFFFFFu ? 1 : state.nextHandle + 1;
    record.header.wParam = kind;
    state.records[handle] = record;
    state.order.push_back(handle);
    // The 1025th handle pushes out the oldest, and a later GetRawInputData for that one fails.
    // Erasing a record already forgotten does nothing.
    while (state.order.size() > MaxRecords)
    {
        state.records.erase(state.order.front());
        state.order.pop_front();
    }
    // Posted after the record is stored, so the handle in the message can be looked up.
    PostMessageW(target, WM_INPUT, kind, static_cast<LPARAM>(handle));
}

// Posts the record to the registered window: RIM_INPUT while it is active,
// RIM_INPUTSINK when it listens in the background.
void Deliver(const TRegistration& registration, RAWINPUT record)
{
    if (!registration.registered)
        return;
    // With a null target the window is the active one by definition, so the background branch
    // below applies only to an explicit target.
    HWND target = registration.target ? registration.target : __WindowState().active;
    if (!target || !__FindWindow(target))
        return;
    WPARAM kind = RIM_INPUT;
    if (__WindowState().active != target)
    {
        if (!(registration.flags & RIDEV_INPUTSINK))
            return;
        kind = RIM_INPUTSINK;
    }
    Post(target, kind, record);
}

// Null means the device is not supported; RegisterRawInputDevices relies on that to refuse it.
TRegistration* RegistrationOf(const RAWINPUTDEVICE& device)
{
    if (device.usUsagePage != GenericDesktop)
        return nullptr;
    if (device.usUsage == UsageKeyboard)
        return &State().keyboard;
    if (device.usUsage == UsageMouse)
        return &State().mouse;
    return nullptr;
}

} // namespace

void __RawKeyboardEvent(SDL_Scancode scancode, const TKeyCode& code, bool up, UINT message)
{
    // Held keys are tracked before delivery and whether or not anyone is registered, so
    // __RawReleaseHeldKeys knows them all. Repeats just overwrite the same entry.
    TRawInputState& state = State();
    if (up)
        state.held.erase(scancode);
    else
        state.held[scancode] = code;
    RAWINPUT record{};
    record.header.dwType = RIM_TYPEKEYBOARD;
    record.header.dwSize = sizeof(RAWINPUT);
    record.header.hDevice = reinterpret_cast<HANDLE>(KeyboardHandle);
    record.data.keyboard.MakeCode = code.makeCode;
    record.data.keyboard.Flags = static_cast<USHORT>((up ? RI_KEY_BREAK : RI_KEY_MAKE) | (code.extended ? RI_KEY_E0 : 0));
    record.data.keyboard.VKey = code.virtualKey;
    record.data.keyboard.Message = message;
    Deliver(state.keyboard, record);
}

void __RawMouseEvent(Uint32 mouseId, USHORT buttonFlags, int16_t buttonData, LONG dx, LONG dy)
{
    RAWINPUT record{};
    record.header.dwType = RIM_TYPEMOUSE;
    record.header.dwSize = sizeof(RAWINPUT);
    // Runs even with no mouse registration, so the mouse is listed from its first event.
    record.header.hDevice = MouseHandle(mouseId);
    record.data.mouse.usFlags = MOUSE_MOVE_RELATIVE;
    record.data.mouse.usButtonFlags = buttonFlags;
    // The sign survives as a bit pattern: -120 is stored as 65416 and reads back as -120 through a
    // signed 16-bit cast.
    record.data.mouse.usButtonData = static_cast<USHORT>(buttonData);
    record.data.mouse.lLastX = dx;
    record.data.mouse.lLastY = dy;
    Deliver(State().mouse, record);
}

// Makes up a key release for each key still down. Only a registration with RIDEV_INPUTSINK and a
// target receives them; in other cases the keys are forgotten without a message. Clearing the set
// first means a second call posts nothing.
void __RawReleaseHeldKeys()
{
    TRawInputState& state = State();
    const std::map<SDL_Scancode, TKeyCode> held = state.held;
    state.held.clear();
    for (const auto& [scancode, code] : held)
    {
        RAWINPUT record{};
        record.header.dwType = RIM_TYPEKEYBOARD;
        record.header.dwSize = sizeof(RAWINPUT);
        record.header.hDevice = reinterpret_cast<HANDLE>(KeyboardHandle);
        record.data.keyboard.MakeCode = code.makeCode;
        record.data.keyboard.Flags = static_cast<USHORT>(RI_KEY_BREAK | (code.extended ? RI_KEY_E0 : 0));
        record.data.keyboard.VKey = code.virtualKey;
        record.data.keyboard.Message = WM_KEYUP;
        // The window is still the active one while it hears of the loss;
        // the releases come as background input.
        const TRegistration& registration = state.keyboard;
        if (!registration.registered || !(registration.flags & RIDEV_INPUTSINK) || !registration.target)
            continue;
        if (__FindWindow(registration.target))
            Post(registration.target, RIM_INPUTSINK, record);
    }
}

// Only the record goes. Its handle stays in order, and counts towards MaxRecords, until it is the
// oldest and gets trimmed.
void __ForgetRawRecord(LPARAM handle)
{
    State().records.erase(static_cast<uint32_t>(handle));
}

// Drops registrations, known mice, records and held keys together, and handles start again from 1.
void __ResetRawInput()
{
    State() = TRawInputState();
}

// Null data asks for the size and returns 0; too small a buffer also gets the size but returns -1.
// Reading leaves the record in place, so a caller can ask for the size, then fetch the data with
// the same handle.
UINT GetRawInputData(HRAWINPUT input, UINT command, LPVOID data, PUINT size, UINT headerSize)
{
    constexpr UINT Failed = static_cast<UINT>(-1);
    if (!size || headerSize != sizeof(RAWINPUTHEADER) || (command != RID_INPUT && command != RID_HEADER))
        return Failed;
    const auto found = State().records.find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(input)));
    if (found == State().records.end())
        return Failed;
    const UINT needed = command == RID_INPUT ? sizeof(RAWINPUT) : sizeof(RAWINPUTHEADER);
    if (!data)
    {
        *size = needed;
        return 0;
    }
    if (*size < needed)
    {
        *size = needed;
        return Failed;
    }
    // The header comes first in the record, so copying fewer bytes yields just the header.
    memcpy(data, &found->second, needed);
    return needed;
}

BOOL RegisterRawInputDevices(const RAWINPUTDEVICE* devices, UINT count, UINT size)
{
    if (!devices || count == 0 || size != sizeof(RAWINPUTDEVICE))
        return FALSE;
    // Every entry is checked before one is applied, so a bad entry leaves the registrations
    // unchanged.
    for (UINT i = 0; i < count; ++i)
    {
        if (!RegistrationOf(devices[i]))
            return FALSE;
        // Background input needs a named window, as following the active one would make it
        // meaningless.
        if ((devices[i].dwFlags & RIDEV_INPUTSINK) && !devices[i].hwndTarget)
            return FALSE;
        if ((devices[i].dwFlags & RIDEV_REMOVE) && devices[i].hwndTarget)
            return FALSE;
    }
    for (UINT i = 0; i < count; ++i)
    {
        // When one call names a device twice, the later entry wins.
        TRegistration* registration = RegistrationOf(devices[i]);
        if (devices[i].dwFlags & RIDEV_REMOVE)
            *registration = TRegistration();
        else
            *registration = TRegistration{true, devices[i].dwFlags, devices[i].hwndTarget};
    }
    return TRUE;
}

UINT GetRawInputDeviceList(RAWINPUTDEVICELIST* list, PUINT count, UINT size)
{
    constexpr UINT Failed = static_cast<UINT>(-1);
    if (!count || size != sizeof(RAWINPUTDEVICELIST))
        return Failed;
    const std::vector<Uint32>& mice = State().mice;
    // The keyboard is always counted, plus the mice that have sent an event: two mice make three
    // entries, with the keyboard at index 0.
    const UINT devices = static_cast<UINT>(1 + mice.size());
    if (!list)
    {
        *count = devices;
        return 0;
    }
    if (*count < devices)
    {
        *count = devices;
        return Failed;
    }
    list[0] = RAWINPUTDEVICELIST{reinterpret_cast<HANDLE>(KeyboardHandle), RIM_TYPEKEYBOARD};
    for (size_t i = 0; i < mice.size(); ++i)
        list[i + 1] = RAWINPUTDEVICELIST{reinterpret_cast<HANDLE>(FirstMouseHandle + mice[i]), RIM_TYPEMOUSE};
    return devices;
}

// Only checks its arguments; the records themselves are not looked at.
LRESULT DefRawInputProc(PRAWINPUT* records, INT count, UINT headerSize)
{
    if (headerSize != sizeof(RAWINPUTHEADER) || count < 0 || (count > 0 && !records))
        return -1;
    return 0;
}
