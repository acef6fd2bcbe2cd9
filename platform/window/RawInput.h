#pragma once
// Raw input as the engine's input driver reads it: the keyboards and mice a
// window registers for, the devices attached, and WM_INPUT's records. The
// window system's key, button, motion and wheel events become records for
// the window registered for their device class: with wParam RIM_INPUT while
// that window is the active one, RIM_INPUTSINK otherwise (only when it was
// registered with RIDEV_INPUTSINK; else the record is dropped). Keys still
// held when the window loses the focus are released with RIM_INPUTSINK
// records. A record lives until its message was dispatched (at most the last
// 1,024 records are kept). Main thread only.
//
// The keyboard is one device; every mouse the window system reports (by its
// mouse id) is one more, listed from the moment its first event arrives.

#include "platform/window/WindowMessages.h"
#include "platform/win32/WinTypes.h"

using USHORT = uint16_t;
using PUINT = UINT*;
QUELLARY_DECLARE_HANDLE(HRAWINPUT);

constexpr WPARAM RIM_INPUT = 0;
constexpr WPARAM RIM_INPUTSINK = 1;

// Device and record types.
constexpr DWORD RIM_TYPEMOUSE = 0;
constexpr DWORD RIM_TYPEKEYBOARD = 1;
constexpr DWORD RIM_TYPEHID = 2;

// GetRawInputData's commands.
constexpr UINT RID_INPUT = 0x10000003;
constexpr UINT RID_HEADER = 0x10000005;

// RegisterRawInputDevices' flags.
constexpr DWORD RIDEV_REMOVE = 0x00000001;
constexpr DWORD RIDEV_INPUTSINK = 0x00000100;
constexpr DWORD RIDEV_NOHOTKEYS = 0x00000200;

// Keyboard record flags.
constexpr USHORT RI_KEY_MAKE = 0;
constexpr USHORT RI_KEY_BREAK = 1;
constexpr USHORT RI_KEY_E0 = 2;
constexpr USHORT RI_KEY_E1 = 4;

// Mouse record flags and button flags.
constexpr USHORT MOUSE_MOVE_RELATIVE = 0;
constexpr USHORT MOUSE_MOVE_ABSOLUTE = 1;
constexpr USHORT RI_MOUSE_LEFT_BUTTON_DOWN = 0x0001;
constexpr USHORT RI_MOUSE_LEFT_BUTTON_UP = 0x0002;
constexpr USHORT RI_MOUSE_RIGHT_BUTTON_DOWN = 0x0004;
constexpr USHORT RI_MOUSE_RIGHT_BUTTON_UP = 0x0008;
constexpr USHORT RI_MOUSE_MIDDLE_BUTTON_DOWN = 0x0010;
constexpr USHORT RI_MOUSE_MIDDLE_BUTTON_UP = 0x0020;
constexpr USHORT RI_MOUSE_BUTTON_4_DOWN = 0x0040;
constexpr USHORT RI_MOUSE_BUTTON_4_UP = 0x0080;
constexpr USHORT RI_MOUSE_BUTTON_5_DOWN = 0x0100;
constexpr USHORT RI_MOUSE_BUTTON_5_UP = 0x0200;
constexpr USHORT RI_MOUSE_WHEEL = 0x0400;
// One notch of the wheel.
constexpr int WHEEL_DELTA = 120;

struct RAWINPUTHEADER
{
    DWORD dwType;
    DWORD dwSize;
    HANDLE hDevice;
    WPARAM wParam;
};

struct RAWMOUSE
{
    USHORT usFlags;
    USHORT usButtonFlags;
    // A wheel record's distance: a signed 16-bit number in this word.
    USHORT usButtonData;
    ULONG ulRawButtons;
    LONG lLastX;
    LONG lLastY;
    ULONG ulExtraInformation;
};

struct RAWKEYBOARD
{
    USHORT MakeCode;
    USHORT Flags;
    USHORT Reserved;
    USHORT VKey;
    UINT Message;
    ULONG ExtraInformation;
};

struct RAWINPUT
{
    RAWINPUTHEADER header;
    union
    {
        RAWMOUSE mouse;
        RAWKEYBOARD keyboard;
    } data;
};
using PRAWINPUT = RAWINPUT*;

struct RAWINPUTDEVICE
{
    USHORT usUsagePage;
    USHORT usUsage;
    DWORD dwFlags;
    HWND hwndTarget;
};

struct RAWINPUTDEVICELIST
{
    HANDLE hDevice;
    DWORD dwType;
};

// RID_INPUT copies the whole record, RID_HEADER its header. With data null
// the size needed is written to *size and 0 returned; otherwise the bytes
// copied, or (UINT)-1 for an unknown handle, a wrong header size or a buffer
// smaller than the record.
UINT GetRawInputData(HRAWINPUT input, UINT command, LPVOID data, PUINT size, UINT headerSize);
// Registers (or with RIDEV_REMOVE and no window, removes) the device
// classes: keyboards are usage page 1, usage 6; mice page 1, usage 2. FALSE
// for a wrong record size, RIDEV_INPUTSINK without a window, or a class not
// offered here.
BOOL RegisterRawInputDevices(const RAWINPUTDEVICE* devices, UINT count, UINT size);
// With list null, the device count into *count and 0. Otherwise the number
// of devices listed, or (UINT)-1 (and the count needed in *count) when the
// list is too short.
UINT GetRawInputDeviceList(RAWINPUTDEVICELIST* list, PUINT count, UINT size);
// The default handling of records read: nothing to do; 0, or (LRESULT)-1
// for a wrong header size.
LRESULT DefRawInputProc(PRAWINPUT* records, INT count, UINT headerSize);
