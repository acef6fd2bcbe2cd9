#pragma once
// Monitors, their display modes, full screen and gamma ramps. A monitor is
// one of the window system's displays: display n (from 0) is the monitor
// with handle n + 1 and the device "\\.\DISPLAY<n + 1>"; display 0 is the
// primary one. Main thread only; without the window system there are none.

#include "platform/win32/WinTypes.h"

constexpr DWORD MONITOR_DEFAULTTONULL = 0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 2;
constexpr DWORD MONITORINFOF_PRIMARY = 1;
constexpr int CCHDEVICENAME = 32;

struct MONITORINFO
{
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};

struct MONITORINFOEXA : MONITORINFO
{
    char szDevice[CCHDEVICENAME];
};

struct MONITORINFOEXW : MONITORINFO
{
    WCHAR szDevice[CCHDEVICENAME];
};

HMONITOR MonitorFromWindow(HWND window, DWORD flags);
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
// cbSize says which record is passed: MONITORINFO, or the EX form that also
// receives the device name.
BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info);
BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info);

int __GetMonitorCount();
// The monitor of a display, and the display of a monitor (-1 for none).
HMONITOR __GetMonitorOfDisplay(int display);
int __GetDisplayOfMonitor(HMONITOR monitor);
// The rectangle holding every monitor.
RECT __VirtualScreenRect();

// Display modes.
constexpr DWORD DM_POSITION = 0x00000020;
constexpr DWORD DM_BITSPERPEL = 0x00040000;
constexpr DWORD DM_PELSWIDTH = 0x00080000;
constexpr DWORD DM_PELSHEIGHT = 0x00100000;
constexpr DWORD DM_DISPLAYFLAGS = 0x00200000;
constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;
constexpr DWORD ENUM_CURRENT_SETTINGS = static_cast<DWORD>(-1);
constexpr DWORD ENUM_REGISTRY_SETTINGS = static_cast<DWORD>(-2);
constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
constexpr LONG DISP_CHANGE_FAILED = -1;
constexpr LONG DISP_CHANGE_BADMODE = -2;

// The display fields of the system's mode record, in its order.
struct DEVMODEW
{
    WCHAR dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    POINT dmPosition;
    DWORD dmDisplayOrientation;
    DWORD dmDisplayFixedOutput;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
};

// Mode number modeNumber of the device (null: the primary display), or with
// ENUM_CURRENT_SETTINGS / ENUM_REGISTRY_SETTINGS the mode it shows now and
// its desktop mode. Modes come largest first; a driver that does not know
// a mode's refresh rate reports 60 Hz, the rate the engine assumes. FALSE
// past the last mode or for an unknown device.
BOOL EnumDisplaySettingsW(LPCWSTR deviceName, DWORD modeNumber, DEVMODEW* mode);
// The same by display number.
BOOL __EnumDisplayModes(int display, DWORD modeNumber, DEVMODEW* mode);
int __GetDisplayModeCount(int display);

// Shows the window full screen on its display in the display mode nearest
// to the mode's width, height and (when nonzero) refresh rate; null returns
// it to its window and the display to its desktop mode. The client area is
// the mode's size and WM_SIZE is sent before it returns.
LONG __SetFullScreenMode(HWND window, const DEVMODEW* mode);
bool __IsFullScreen(HWND window);

// Gamma: each window keeps a ramp of 3 x 256 16-bit entries (red, green,
// blue), the identity at first. Setting it asks the desktop to apply it;
// where the desktop cannot (the headless driver, most Wayland desktops) the
// presenter of the window's pixels applies it itself.
struct TGammaRamp
{
    WORD red[256];
    WORD green[256];
    WORD blue[256];
};

// A drawing context stands for its window here; GetDC(null) stands for the
// whole desktop, and its ramp goes to every window. A window's context draws
// GDI into a copy of the client area, remade black when the size changed
// (Gdi.h).
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC context);
BOOL SetDeviceGammaRamp(HDC context, LPVOID ramp);
BOOL GetDeviceGammaRamp(HDC context, LPVOID ramp);
// The window's ramp; returns whether the desktop applies it.
bool __GetWindowGammaRamp(HWND window, TGammaRamp* ramp);
