// The window's size, place, mode and cursor, and the change requests that
// the loop applies at its next activated pass.
#include "directx/render/device/TDxDeviceManager.h"

#include "directx/render/device/DeviceVariables.h"
#include "directx/render/device/DxState.h"
#include "platform/window/Cursor.h"

#include <string>

namespace {

using namespace DeviceVariables;

} // namespace

// The first request starts from the settings in force; later ones edit the same copy, so a
// vertical sync change and a full-screen change made before the loop's pass both survive. Callers
// write their changes into the returned reference. The recreate flag is only ever raised here, so
// a later request with 0 does not cancel it.
TDxDeviceSettings& TDxDeviceManager::_BeginChangeRequest(int recreate)
{
    if (pendingChangeCount == 0)
        pendingSettings = currentSettings;
    ++pendingChangeCount;
    if (recreate)
        recreateFlag = 1;
    return pendingSettings;
}

int TDxDeviceManager::RequestFullScreen()
{
    SetFullScreen();
    return 0;
}

void TDxDeviceManager::SetWindowTitle(TName title)
{
    if (!window)
        return;
    std::u16string wide;
    // Each byte becomes one UTF-16 unit. The unsigned cast keeps byte 0xE9 as U+00E9 rather than
    // sign-extending it to 0xFFE9.
    for (const char* c = title.asChar(); c && *c; ++c)
        wide.push_back(static_cast<unsigned char>(*c));
    SetWindowTextW(window, wide.c_str());
}

// Reads the stored variable, not the window; a value that is not a name gives a default TName.
TName TDxDeviceManager::GetWindowTitle()
{
    const TVariableValue& value = windowTitle.GetValue();
    return value.type == TVariableValue::TypeName ? value.name : TName();
}

// This is the restored position, so a minimized or maximized window still reports where it will
// return to.
void TDxDeviceManager::GetWindowPosition(int* left, int* top)
{
    WINDOWPLACEMENT placement{};
    // GetWindowPlacement requires the length to be set before the call.
    placement.length = sizeof(placement);
    GetWindowPlacement(window, &placement);
    *left = placement.rcNormalPosition.left;
    *top = placement.rcNormalPosition.top;
}

void TDxDeviceManager::SetWindowPosition(int left, int top)
{
    // The clamp may change left and top, so the stored place and the move below both use the
    // adjusted values. The place is stored even while the window is not ready.
    if (ClampWindowToMonitor(&left, &top, currentSettings.adapter))
        Store(position, TVariableValue::Float4(static_cast<float>(left), static_cast<float>(top), 0.0f, 1.0f));
    if (windowReady)
        SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// In windowed mode the window itself is resized at once; in full screen only a change of the back
// buffer is requested, without asking for a new device.
void TDxDeviceManager::ResizeWindow(int width, int height)
{
    if (!windowReady)
        return;
    if (currentSettings.present.Windowed)
    {
        // The size message that follows resets the device.
        RECT outer = {0, 0, width, height};
        // The given size is the client area's. The frame is added around it, which makes left and
        // top negative: a frame of 8 at the sides and bottom and 31 at the top turns 800 x 600
        // into 816 x 639.
        AdjustWindowRect(&outer, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE);
        SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                     SWP_NOMOVE | SWP_NOZORDER);
        return;
    }
    TDxDeviceSettings& pending = _BeginChangeRequest(0);
    pending.present.BackBufferWidth = static_cast<UINT>(width);
    pending.present.BackBufferHeight = static_cast<UINT>(height);
    if (g_Dx.ex)
        PickNearestDisplayMode(pending);
}

int TDxDeviceManager::SetVideoMode(int width, int height, int fullScreen)
{
    if (currentSettings.present.Windowed)
    {
        if (fullScreen)
        {
            // The size must be stored first, because SetFullScreen reads its back buffer size from
            // this variable.
            Store(size, TVariableValue::Size(static_cast<float>(width), static_cast<float>(height)));
            return SetFullScreen();
        }
        ResizeWindow(width, height);
        return 0;
    }
    if (fullScreen == 1)
    {
        ResizeWindow(width, height);
        return 0;
    }
    // device_size holds the client size everywhere: the window made from it
    // adds its frame itself.
    Store(size, TVariableValue::Size(static_cast<float>(width), static_cast<float>(height)));
    return SetWindowed();
}

// The test looks at the settings in force, not at pending ones, so a repeat before the loop's pass
// is counted as another request with the same values.
int TDxDeviceManager::SetWindowed()
{
    if (currentSettings.present.Windowed)
        return 0;
    StoreChanged(windowed, TVariableValue::Int(1));
    TDxDeviceSettings& pending = _BeginChangeRequest(1);
    pending.present.Windowed = TRUE;
    // For a windowed device, zero sizes make Direct3D take the client area, an unknown format
    // takes the desktop's, and the refresh rate must be 0.
    pending.present.BackBufferWidth = 0;
    pending.present.BackBufferHeight = 0;
    pending.present.BackBufferFormat = D3DFMT_UNKNOWN;
    pending.present.FullScreen_RefreshRateInHz = 0;
    return 0;
}

// The variable changes at once, while the device follows when the pending settings are applied.
int TDxDeviceManager::SetFullScreen()
{
    if (!currentSettings.present.Windowed)
        return 0;
    StoreChanged(windowed, TVariableValue::Int(0));
    TDxDeviceSettings& pending = _BeginChangeRequest(1);
    pending.present.Windowed = FALSE;
    pending.present.BackBufferWidth = static_cast<UINT>(ReadX(size));
    pending.present.BackBufferHeight = static_cast<UINT>(ReadY(size));
    // Full screen needs a definite format, so the unknown one used for windows is replaced.
    pending.present.BackBufferFormat = D3DFMT_X8R8G8B8;
    pending.present.FullScreen_RefreshRateInHz = static_cast<UINT>(ReadInt(refreshRate));
    return 0;
}

// The size comes from the device variable, not from the window or the back buffer, with the
// fraction dropped.
int TDxDeviceManager::GetWidth()
{
    return static_cast<int>(ReadX(size));
}

int TDxDeviceManager::GetHeight()
{
    return static_cast<int>(ReadY(size));
}

int TDxDeviceManager::ShowCursor(int flag)
{
    Store(cursorShow, TVariableValue::Int(flag));
    if (flag)
    {
        // The platform keeps a count and shows the cursor while it is 0 or more. From 0, showing
        // takes two calls to reach 2; from 2, hiding takes three to reach -1. The leading :: is
        // needed, or the method would call itself.
        while (::ShowCursor(TRUE) < 2)
        {
        }
    }
    else
    {
        while (::ShowCursor(FALSE) >= 0)
        {
        }
    }
    return 0;
}

// Answers 0 on success and 1 when the platform refuses; the variable holds the wish in either
// case.
int TDxDeviceManager::ClipCursor(int flag)
{
    Store(cursorClip, TVariableValue::Int(flag));
    if (!flag)
        return ::ClipCursor(nullptr) ? 0 : 1;
    RECT rect{};
    if (currentSettings.present.Windowed)
    {
        GetClientRect(window, &rect);
        // GetClientRect answers in client coordinates and ::ClipCursor wants screen ones, so both
        // corners are converted.
        POINT topLeft = {rect.left, rect.top};
        POINT bottomRight = {rect.right, rect.bottom};
        ClientToScreen(window, &topLeft);
        ClientToScreen(window, &bottomRight);
        rect = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    }
    else
    {
        int left = 0, top = 0, width = 0, height = 0;
        GetAdapterMonitorRect(currentSettings.adapter, &left, &top, &width, &height);
        rect = {left, top, left + width, top + height};
    }
    return ::ClipCursor(&rect) ? 0 : 1;
}

void TDxDeviceManager::RequestAdapter(int newAdapter)
{
    // This reads the variable, which SetFullScreen changes at once, so an adapter can be chosen
    // between a full-screen request and its application.
    if (ReadInt(windowed) != 0)
        return;
    StoreChanged(adapter, TVariableValue::Int(newAdapter));
    TDxDeviceSettings& pending = _BeginChangeRequest(1);
    pending.adapter = static_cast<UINT>(newAdapter);
    PickNearestDisplayMode(pending);
}

void TDxDeviceManager::RequestVerticalSync(int enabled)
{
    // Any interval other than ONE counts as unsynchronized, and any nonzero argument as a wish for
    // synchronization.
    const bool synced = currentSettings.present.PresentationInterval == D3DPRESENT_INTERVAL_ONE;
    if (synced == (enabled != 0))
        return;
    StoreChanged(verticalSync, TVariableValue::Int(enabled));
    _BeginChangeRequest(1).present.PresentationInterval =
        enabled ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
}

void TDxDeviceManager::RequestRefreshRate(int rate)
{
    if (static_cast<UINT>(rate) == currentSettings.present.FullScreen_RefreshRateInHz)
        return;
    StoreChanged(refreshRate, TVariableValue::Int(rate));
    // In windowed mode the rate is only stored; SetFullScreen reads it later.
    if (currentSettings.present.Windowed)
        return;
    TDxDeviceSettings& pending = _BeginChangeRequest(1);
    pending.present.FullScreen_RefreshRateInHz = static_cast<UINT>(rate);
    // The rate is held both in the present parameters and in the display mode used by the Ex
    // interfaces, so the two are changed together.
    pending.displayMode.RefreshRate = static_cast<UINT>(rate);
}
