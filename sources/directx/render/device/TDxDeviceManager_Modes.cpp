// Display modes, monitors and the full-screen window.
#include "directx/render/device/TDxDeviceManager.h"

#include "core/system/TSystemLog.h"
#include "directx/render/device/DeviceVariables.h"
#include "directx/render/device/DxState.h"
#include "platform/window/Monitor.h"

#include <cstdlib>
#include <vector>

namespace {

using namespace DeviceVariables;

// Modes up to this width are left out, so 640 is the narrowest that can be listed.
constexpr UINT NarrowestModeSkipped = 639;

// Every X8R8G8B8 mode of the adapter, progressive scan under Ex.
std::vector<D3DDISPLAYMODE> AdapterModes(UINT adapter)
{
    std::vector<D3DDISPLAYMODE> modes;
    if (!g_Dx.direct3D)
        return modes;
    if (g_Dx.ex)
    {
        // The first field is the structure's own size in bytes, three fields of 4, which Direct3D
        // expects to be filled in.
        const D3DDISPLAYMODEFILTER filter = {12, D3DFMT_X8R8G8B8, D3DSCANLINEORDERING_PROGRESSIVE};
        const UINT count = g_Dx.Direct3DEx()->GetAdapterModeCountEx(adapter, &filter);
        for (UINT i = 0; i < count; ++i)
        {
            D3DDISPLAYMODEEX mode{};
            mode.Size = sizeof(mode);
            // A mode that cannot be read is left out, so the list may be shorter than the count.
            if (SUCCEEDED(g_Dx.Direct3DEx()->EnumAdapterModesEx(adapter, &filter, i, &mode)))
                modes.push_back({mode.Width, mode.Height, mode.RefreshRate, mode.Format});
        }
        return modes;
    }
    const UINT count = g_Dx.direct3D->GetAdapterModeCount(adapter, D3DFMT_X8R8G8B8);
    for (UINT i = 0; i < count; ++i)
    {
        D3DDISPLAYMODE mode{};
        if (SUCCEEDED(g_Dx.direct3D->EnumAdapterModes(adapter, D3DFMT_X8R8G8B8, i, &mode)))
            modes.push_back(mode);
    }
    return modes;
}

} // namespace

// Fills displayModes with the distinct sizes of the adapter. Direct3D lists a size once for each
// refresh rate, so 1920 x 1080 at 60 and at 144 Hz becomes one entry.
void TDxDeviceManager::_EnumerateDisplayModes(UINT adapter)
{
    displayModeCount = 0;
    for (const D3DDISPLAYMODE& mode : AdapterModes(adapter))
    {
        if (mode.Width <= NarrowestModeSkipped)
            continue;
        bool known = false;
        for (int i = 0; i < displayModeCount && !known; ++i)
            known = displayModes[i].width == static_cast<float>(mode.Width) &&
                    displayModes[i].height == static_cast<float>(mode.Height);
        if (known)
            continue;
        displayModes[displayModeCount++] = {static_cast<float>(mode.Width), static_cast<float>(mode.Height), 0.0f,
                                            1.0f};
        // Tested right after each write, so the array is never overrun. Modes beyond the limit are
        // dropped before the sort, whatever their size.
        if (displayModeCount >= MaxDisplayModes)
            break;
    }
    // Smallest width first, equal widths by height.
    for (int place = 0; place < displayModeCount; ++place)
    {
        // Picks the smallest of the remaining entries for each place: 1280 x 1024, 1280 x 720, 800
        // x 600 becomes 800 x 600, 1280 x 720, 1280 x 1024.
        int smallest = place;
        for (int i = place + 1; i < displayModeCount; ++i)
        {
            const TDisplayMode& a = displayModes[i];
            const TDisplayMode& b = displayModes[smallest];
            if (a.width < b.width || (a.width == b.width && a.height < b.height))
                smallest = i;
        }
        std::swap(displayModes[place], displayModes[smallest]);
    }
}

// Scores each mode by its distance from the wanted one and takes the lowest score. For 1900 x 1080
// at 60 Hz, 1920 x 1080 at 144 Hz scores 20 * 1000 + 84 = 20084, and 1600 x 900 at 60 Hz scores
// 480 * 1000 = 480000. One pixel thus outweighs any refresh difference below 1000 Hz.
void TDxDeviceManager::PickNearestDisplayMode(TDxDeviceSettings& settings)
{
    const std::vector<D3DDISPLAYMODE> modes = AdapterModes(settings.adapter);
    // Without a list the settings stay as they were requested.
    if (modes.empty())
        return;
    const D3DDISPLAYMODE* best = nullptr;
    long long bestScore = 0;
    for (const D3DDISPLAYMODE& mode : modes)
    {
        const long long score =
            (std::llabs(static_cast<long long>(mode.Width) - settings.present.BackBufferWidth) +
             std::llabs(static_cast<long long>(mode.Height) - settings.present.BackBufferHeight)) *
                1000 +
            std::llabs(static_cast<long long>(mode.RefreshRate) - settings.present.FullScreen_RefreshRateInHz);
        // On equal scores the mode listed first stays.
        if (!best || score < bestScore)
        {
            best = &mode;
            bestScore = score;
        }
    }
    if (g_Dx.ex)
        settings.displayMode = {sizeof(D3DDISPLAYMODEEX), best->Width, best->Height, best->RefreshRate,
                                best->Format, D3DSCANLINEORDERING_PROGRESSIVE};
    // Full screen needs a mode the adapter really has. A window keeps its requested size, even 0 x
    // 0, and under Ex only its displayMode was filled in.
    if (!settings.present.Windowed)
    {
        settings.present.BackBufferWidth = best->Width;
        settings.present.BackBufferHeight = best->Height;
        settings.present.FullScreen_RefreshRateInHz = best->RefreshRate;
    }
}

// Returns -1 when no adapter drives the monitor or Direct3D is not there, so callers test the sign
// before using the result as an adapter number.
int TDxDeviceManager::FindAdapterForMonitor(HMONITOR monitor)
{
    const UINT count = g_Dx.direct3D ? g_Dx.direct3D->GetAdapterCount() : 0;
    for (UINT adapter = 0; adapter < count; ++adapter)
    {
        if (g_Dx.direct3D->GetAdapterMonitor(adapter) == monitor)
            return static_cast<int>(adapter);
    }
    return -1;
}

void TDxDeviceManager::GetAdapterMonitorRect(UINT adapter, int* left, int* top, int* width, int* height)
{
    MONITORINFO info{};
    // GetMonitorInfo needs the size set beforehand. The rectangle is in desktop coordinates: a
    // second monitor from 1920 to 3840 has left 1920 and width 1920.
    info.cbSize = sizeof(info);
    HMONITOR monitor = g_Dx.direct3D ? g_Dx.direct3D->GetAdapterMonitor(adapter) : nullptr;
    GetMonitorInfoA(monitor, &info);
    *left = info.rcMonitor.left;
    *top = info.rcMonitor.top;
    *width = info.rcMonitor.right - info.rcMonitor.left;
    *height = info.rcMonitor.bottom - info.rcMonitor.top;
}

// Moves the position by the least amount that brings the window back inside and returns 1 if it
// changed. On a 1920 wide monitor at 0, a window 800 wide at 1500 would end at 2300, so its left
// becomes 1120.
int TDxDeviceManager::ClampWindowToMonitor(int* left, int* top, UINT adapter)
{
    int monitorLeft = 0, monitorTop = 0, monitorWidth = 0, monitorHeight = 0;
    GetAdapterMonitorRect(adapter, &monitorLeft, &monitorTop, &monitorWidth, &monitorHeight);
    const int width = static_cast<int>(ReadX(size));
    const int height = static_cast<int>(ReadY(size));
    int moved = 0;
    if (*left < monitorLeft)
        *left = monitorLeft, moved = 1;
    else if (*left + width > monitorLeft + monitorWidth)
        *left = monitorLeft + monitorWidth - width, moved = 1;
    if (*top < monitorTop)
        *top = monitorTop, moved = 1;
    else if (*top + height > monitorTop + monitorHeight)
        *top = monitorTop + monitorHeight - height, moved = 1;
    return moved;
}

void TDxDeviceManager::_SetFullScreenWindowStyle()
{
    int left = 0, top = 0, width = 0, height = 0;
    GetAdapterMonitorRect(currentSettings.adapter, &left, &top, &width, &height);
    // Style 0 removes the frame and title, so the client area covers the whole monitor.
    // _PlaceWindowForWindowedDevice puts the overlapped style back.
    SetWindowLongA(window, GWL_STYLE, 0);
    SetWindowPos(window, HWND_TOPMOST, left, top, width, height, SWP_SHOWWINDOW | SWP_NOREDRAW);
}

// Compares the monitor under the window with the one _UpdateDeviceState recorded. A different
// adapter rules out the reset path in _CreateDeviceInt, so applying this request makes a new
// device.
void TDxDeviceManager::_CheckWindowChangingMonitors()
{
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
    if (monitor == currentSettings.monitor)
        return;
    const int found = FindAdapterForMonitor(monitor);
    // Has to be ruled out before the cast below, where -1 would turn into a huge adapter number.
    if (found < 0)
    {
        LOG_ERROR("TDxDeviceManager::_CheckWindowChangingMonitors(): error: ", "unable to find adapter monitor");
        return;
    }
    _BeginChangeRequest(0).adapter = static_cast<UINT>(found);
}
